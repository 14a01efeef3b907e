#pragma once
// Media files are local files only: a name is never read as a protocol
// ("10:30.mp4", "pipe:0.mp4") or a pattern ("shot%d.png"), nothing but a
// regular file is opened, and nothing it names besides itself.
#include <string>

#include "engine/av_ptr.h"
#include "engine/run/reason.h"

namespace corvane {

// What is at path when it is not a readable regular file: Missing or NoAccess
// with the system's error, Folder, Fifo, a device, Socket or SpecialFile.
// Reason::None for a regular file that can be read. Nothing is read from it.
Refusal check_local_file(const std::string& path);

// avformat_open_input on a regular local file, with no other protocol
// reachable from inside it and no other file: kErrorNotRegularFile for
// anything but a regular file, kErrorPlaylist for a file whose demuxer reads
// the files it names (a playlist, an edit list), and any later attempt of a
// demuxer to open a file besides its input fails with kErrorPlaylist. Track
// titles the demuxer leaves unread are added (track_titles.h).
int open_local_input(const std::string& path, av::InputContextPtr& input);

// avio_open for writing a local file.
int open_local_output(const std::string& path, AVIOContext** pb);

}  // namespace corvane
