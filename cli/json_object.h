#pragma once
// One JSON object on one line, built field by field, for the --json output.
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::cli {

class JsonObject {
 public:
  JsonObject& add(const char* name, const std::string& text);
  // Not the bool overload, which a literal would otherwise take.
  JsonObject& add(const char* name, const char* text) { return add(name, std::string(text)); }
  JsonObject& add(const char* name, int64_t number);
  JsonObject& add(const char* name, int number) { return add(name, static_cast<int64_t>(number)); }
  // A number with a fixed count of decimals.
  JsonObject& add(const char* name, double number, int decimals);
  JsonObject& add(const char* name, bool flag);
  // An array of objects.
  JsonObject& add(const char* name, const std::vector<JsonObject>& objects);
  // A file's path as text; one that is not UTF-8 (shown with U+FFFD) also as
  // its bytes in hexadecimal, in the field name + "_bytes", to open it again.
  JsonObject& add_path(const char* name, const std::string& path);

  // The object, without a line end.
  std::string text() const { return body_ + "}"; }

 private:
  void begin_field(const char* name);
  std::string body_ = "{";
};

// text as a JSON string; bytes that are not UTF-8 become U+FFFD.
std::string json_quoted(const std::string& text);

// True when text is UTF-8 throughout.
bool valid_utf8(const std::string& text);

}  // namespace corvane::cli
