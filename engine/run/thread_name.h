#pragma once
// Threads named by the stage they run, as `top -H`, ps and profilers show
// them. Threads that a library starts take the name of the thread that starts
// them, so a stage's name is put on while its library object is opened.
#include <string>

namespace corvane {

// At most 15 bytes are kept (the system's limit); the rest is cut.
void name_this_thread(const std::string& name);

// The calling thread carries name for this scope, then its name before.
class ThreadNameScope {
 public:
  explicit ThreadNameScope(const std::string& name);
  ~ThreadNameScope();
  ThreadNameScope(const ThreadNameScope&) = delete;
  ThreadNameScope& operator=(const ThreadNameScope&) = delete;

 private:
  char before_[16] = {};
};

// The stages' names.
inline constexpr char kReadingThread[] = "reading";
inline constexpr char kDecoderThread[] = "decoder";
inline constexpr char kPictureThread[] = "picture";
inline constexpr char kVideoEncoderThread[] = "video encoder";
inline constexpr char kSoundThread[] = "sound";
inline constexpr char kProbeThread[] = "probe";

}  // namespace corvane
