#pragma once
// The entry's output written into its resumable part (part_file.h): the
// muxer writes fragments, each begun at a picture's key frame about every
// 10 s of media and flushed to the disk with its seal, so that a kill or a
// power loss keeps every fragment before the one being written. A later run
// continues the part after its last whole fragment: what comes before the
// join is dropped, what comes after is appended. At the end the fragments
// are copied into a plain MP4 under a claimed temporary, as any output.
//
// One part at a time per process (the worker's current entry); the packet
// hook runs under the output's lock, the picture hook on the picture's
// encoding stage.
#include <cstdint>
#include <string>

#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// The join of a continued part did not come out as the part ended: the entry
// is converted again from its start.
inline constexpr int kErrorPartJoin = FFERRTAG('C', 'V', 'P', 'J');

// Seconds of media between the starts of two fragments, about: a fragment
// ends at the first key frame at least kShortestFragmentSeconds after its
// start, and a picture kFragmentSeconds after the last key frame is made one.
inline constexpr int kFragmentSeconds = 10;
inline constexpr int kShortestFragmentSeconds = 8;

// Opens the entry's part as the output's file (set up to be written in
// fragments): continued when the record asks for it and the part belongs to
// this input at these settings, else made afresh. 1 when no part can be had
// here (one held by a live process, an output with subtitles): the output
// then takes an ordinary temporary. 0 or a negative error.
int open_part_output(JobRecord& job, EngineGlobals& globals, int entry);

// True while the current output goes into a part.
bool part_output_active();

// True when the current part is continued from its last whole fragment.
bool part_continued();

// After the header: a continued part keeps its own and appends from here.
int part_header_written(EngineGlobals& globals);

// Where the continued part ended, for the reading side, in AV_TIME_BASE units
// on the output's timeline: the first picture wanted and the first sample
// of each sound track (its output stream's index and its sample).
struct PartJoinPoint {
  int64_t video = INT64_MIN;  // INT64_MIN: no picture stream
  struct Sound {
    int out_index;
    int64_t sample;  // the first sample after the part, in the track's samples
  };
  std::vector<Sound> sounds;
};
PartJoinPoint part_join_point(EngineGlobals& globals);

// For each packet about to be written, under the output's lock: 1 to write
// it (its stamps moved into the part's), 0 to drop it (before the join),
// negative when the join does not match. Before a key frame of the picture
// that comes a fragment's length after the last cut, the fragment so far is
// written and flushed to the disk.
int part_take_packet(AVFormatContext* output, AVPacket* packet);

// A picture (pts in the encoder's ticks) is encoded only past the join: 1
// to encode, 0 to drop, kErrorPartJoin when the first one past it is not
// the one the part ended before. A picture long after the last key frame is
// made a key frame (on the picture's encoding stage, which also writes its
// packets).
int part_keep_picture(AVFrame* picture, AVRational encoder_base);

// Pictures the part held before this run continued it.
int64_t part_kept_pictures();

// What a stop (cancel_requested) does to the part being written: kept for a
// later run to continue (the command line's batches with a state file), or,
// as for any output and by default, its fragments made a shorter file.
// Process-wide; set before the worker starts.
void keep_parts_when_stopped(bool keep);

// At the end of the entry: writes the last fragment. Stopped by the user with
// parts kept, the part waits for a later run (kErrorStoppedEmpty); otherwise
// its fragments become a plain MP4 under a claimed temporary (temp_path).
int finish_part_output(JobRecord& job, EngineGlobals& globals, int entry, std::string& temp_path);

// The part's end once the output is claimed: the file goes.
void remove_finished_part();

// Lets the output go without its file (done before the output context is
// freed); the part stays on the disk.
void close_part_output(AVFormatContext* output);

}  // namespace corvane
