#pragma once
// A finished MP4's movie box moved in front of its media data, so that a
// player or a browser can start it before it has read the whole file.
#include <string>

namespace corvane {

// Moves the last box, the movie box, to just after the file type box and
// adds its size to every chunk offset. A file laid out otherwise, or whose
// offsets would outgrow their 32 bits, is left as it is. 0 or a negative
// error.
int move_movie_to_front(const std::string& path);

}  // namespace corvane
