#pragma once
// Media files are local files only: a name is never read as a protocol
// ("10:30.mp4", "pipe:0.mp4"), and nothing but a regular file is opened.
#include <string>

#include "engine/av_ptr.h"

namespace corvane {

// Empty for a regular file (or one that cannot be looked at: opening it then
// says why); else what it is, e.g. "it is a FIFO, not a regular file", or
// "Is a directory".
std::string not_regular_file(const std::string& path);

// avformat_open_input on a regular local file, with no other protocol
// reachable from inside it. kErrorNotRegularFile for anything else.
int open_local_input(const std::string& path, av::InputContextPtr& input);

// avio_open for writing a local file.
int open_local_output(const std::string& path, AVIOContext** pb);

}  // namespace corvane
