#pragma once
// A tag of our own in a finished MP4: an iTunes freeform tag ("----" with its
// mean, name and data) in the movie's metadata list, which FFmpeg reads back
// under its name and players pass over. Read back from the box headers
// alone, with the movie's length, without opening the file as media.
#include <optional>
#include <string>

namespace corvane {

// Adds the tag to the finished MP4 at path; the movie box must be the file's
// last (as FFmpeg writes it without fast start) and hold the metadata list
// FFmpeg writes. Nothing changes for a file laid out otherwise. 0, or a
// negative error.
int add_freeform_tag(const std::string& path, const std::string& name, const std::string& value);

// What the box headers of an MP4 say.
struct Mp4Summary {
  // Its boxes fill the file exactly, with a movie (and its header) and media data.
  bool whole = false;
  double seconds = 0;              // the movie's length
  std::optional<std::string> tag;  // the freeform tag asked for
};

// Reads only the boxes' headers, the movie header and its user data.
Mp4Summary read_mp4_summary(const std::string& path, const std::string& tag_name);

}  // namespace corvane
