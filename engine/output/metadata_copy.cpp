/*
 * Fills an output's metadata from the input's before the container is written. A table maps each
 * output tag to the input names it may come from, and find_tag picks the first that has text. File
 * tags go first, then the copied creation_time is checked against what an MP4 can hold and may be
 * taken out again. Track tags, timecode and maker mark are separate steps that touch only their
 * own keys. The dictionaries copy what they are given, so no string has to outlive a call.
 */
#include "engine/output/metadata_copy.h"

#include <array>
#include <cstring>

#include "corvane_version.h"
#include "engine/output/capture_date.h"

namespace corvane {
namespace {

struct TagName {
  const char* output;
  // The location row fills all three places and has no null; the range loop then ends with the
  // array.
  std::array<const char*, 3> input;  // first found wins; null ends the list
};

// Phones write some of these under Apple's names; Matroska writes them in
// capitals (the look-up ignores case).
constexpr TagName kContentTags[] = {
    {"creation_time", {"creation_time", "com.apple.quicktime.creationdate", nullptr}},
    {"location", {"location", "com.apple.quicktime.location.ISO6709", "location-eng"}},
    {"make", {"make", "com.apple.quicktime.make", nullptr}},
    {"model", {"model", "com.apple.quicktime.model", nullptr}},
    {"title", {"title", "com.apple.quicktime.title", nullptr}},
    {"artist", {"artist", "com.apple.quicktime.artist", nullptr}},
    {"album", {"album", nullptr, nullptr}},
    {"comment", {"comment", "com.apple.quicktime.comment", nullptr}},
    {"date", {"date", nullptr, nullptr}},
    {"genre", {"genre", "com.apple.quicktime.genre", nullptr}},
};

// The marks taken over from the input. The default mark is not among them, so copy_track_tags
// leaves the caller's choice alone.
constexpr int kTrackMarks = AV_DISPOSITION_COMMENT | AV_DISPOSITION_HEARING_IMPAIRED |
                            AV_DISPOSITION_VISUAL_IMPAIRED | AV_DISPOSITION_FORCED |
                            AV_DISPOSITION_DESCRIPTIONS | AV_DISPOSITION_DUB | AV_DISPOSITION_ORIGINAL;

// An entry with empty text counts as missing, so the next name is tried. The returned text belongs
// to the dictionary and lasts only until that entry is changed or removed.
const char* find_tag(const AVDictionary* tags, const TagName& name) {
  for (const char* key : name.input) {
    if (!key) break;
    const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
    if (entry && entry->value[0] != '\0') return entry->value;
  }
  return nullptr;
}

}  // namespace

void copy_file_tags(const AVFormatContext* input, AVFormatContext* output, std::vector<std::string>& notes) {
  for (const TagName& name : kContentTags) {
    if (const char* value = find_tag(input->metadata, name)) av_dict_set(&output->metadata, name.output, value, 0);
  }
  // Looked up in the output, where the loop has already brought Apple's name for the date under
  // creation_time.
  const AVDictionaryEntry* date = av_dict_get(output->metadata, "creation_time", nullptr, 0);
  const bool mp4 = std::strcmp(output->oformat->name, "mp4") == 0 || std::strcmp(output->oformat->name, "mov") == 0;
  if (!mp4 || !date) return;
  const DateRoom room = mp4_date(date->value).room;
  if (room == DateRoom::Short) return;
  // Copied because removing the entry below frees the text that date points to.
  const std::string value = date->value;
  // The writer would wrap it round: a later date goes into the 64-bit fields
  // once the file is written (wide_dates.h), an earlier one fits none.
  av_dict_set(&output->metadata, "creation_time", nullptr, 0);
  // No note here, since the date is not lost: capture_date_of reads it from the input, which still
  // has it.
  if (room == DateRoom::Wide) return;
  const std::string said = "the capture date " + value + " is before 1904, which an MP4's date fields cannot hold";
  // The loop above has already copied the input's own date text, so finding one here means it
  // takes precedence over the capture date.
  if (!av_dict_get(output->metadata, "date", nullptr, 0)) {
    av_dict_set(&output->metadata, "date", value.c_str(), 0);
    notes.push_back(said + ": kept as its date text");
  } else {
    notes.push_back(said + ": left out");
  }
}

// Relies on creation_time being the first row of kContentTags; another row put before it would
// change what this returns.
const char* capture_date_of(const AVFormatContext* input) { return find_tag(input->metadata, kContentTags[0]); }

void copy_track_tags(const AVStream* input, AVStream* output) {
  const AVDictionaryEntry* language = av_dict_get(input->metadata, "language", nullptr, 0);
  if (language && language->value[0] != '\0') av_dict_set(&output->metadata, "language", language->value, 0);
  const AVDictionaryEntry* title = av_dict_get(input->metadata, "title", nullptr, 0);
  if (title && title->value[0] != '\0') {
    av_dict_set(&output->metadata, "title", title->value, 0);
    // Players show an MP4 track's handler name as its title.
    av_dict_set(&output->metadata, "handler_name", title->value, 0);
  }
  // Marks outside kTrackMarks stay as the output has them, those inside are replaced by the
  // input's. An output marked default and dub with a forced input ends up default and forced.
  output->disposition = (output->disposition & ~kTrackMarks) | (input->disposition & kTrackMarks);
}

void copy_timecode(const AVFormatContext* input, int video_index, AVStream* output, AVRational rate) {
  const auto timecode = [](const AVDictionary* tags) {
    const AVDictionaryEntry* entry = av_dict_get(tags, "timecode", nullptr, 0);
    return entry && entry->value[0] != '\0' ? entry->value : nullptr;
  };
  // A negative video_index means there is no picture stream to ask, and the search starts with the
  // data streams.
  const char* found = video_index >= 0 ? timecode(input->streams[video_index]->metadata) : nullptr;
  for (unsigned i = 0; !found && i < input->nb_streams; ++i) {
    if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_DATA) found = timecode(input->streams[i]->metadata);
  }
  if (!found) found = timecode(input->metadata);
  // Frames cannot be counted without a positive rate: at 25/1, 01:00:00:00 is frame 3600 * 25 =
  // 90000.
  if (!found || rate.num <= 0 || rate.den <= 0) return;
  av_dict_set(&output->metadata, "timecode", found, 0);
  // A rate the caller has already set is kept.
  if (output->avg_frame_rate.num == 0) output->avg_frame_rate = rate;
}

void mark_output_maker(AVFormatContext* output) {
  av_dict_set(&output->metadata, "encoding_tool", "Corvane " CORVANE_VERSION, 0);
}

}  // namespace corvane
