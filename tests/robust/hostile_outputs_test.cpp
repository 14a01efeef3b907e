// Inputs that try to make an output show its subtitles wrong, last for hours
// or carry a wrong date: lines shown at the same time, a flood of
// overlapping lines, a cue too long for an MP4, a chapter and a subtitle at
// 10 hours in a 2-second file, capture dates of 1900 and 2100. Each fixture
// is made by the ffmpeg program, converted by corvane-cli --all-tracks and
// read back by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "robust_support.h"

namespace {

using namespace robust;

struct Cue {
  double start;
  double end;
  std::string text;
};

// The output's first subtitle track as the ffmpeg program reads it.
std::vector<Cue> cues_of(const std::string& path) {
  const std::string srt = run_program("ffmpeg", {"-v", "error", "-i", path, "-map", "0:s:0", "-f", "srt", "-"}).out;
  std::vector<Cue> cues;
  std::istringstream in(srt);
  std::string line;
  const auto seconds = [](const std::string& t) {
    return std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2)) +
           std::stoi(t.substr(9, 3)) / 1000.0;
  };
  while (std::getline(in, line)) {
    if (line.size() < 29 || line.find(" --> ") != 12) continue;
    Cue cue{seconds(line.substr(0, 12)), seconds(line.substr(17, 12)), ""};
    while (std::getline(in, line) && line != "\r" && !line.empty()) {
      if (line.back() == '\r') line.pop_back();
      cue.text += (cue.text.empty() ? "" : "|") + line;
    }
    cues.push_back(cue);
  }
  return cues;
}

// The lines shown at a time, joined by "|" (cues that overlap by "+"); empty
// when none is. Without their style tags unless asked.
std::string shown_at(const std::vector<Cue>& cues, double at, bool styled = false) {
  std::string shown;
  for (const Cue& cue : cues) {
    if (cue.start <= at && at < cue.end) shown += (shown.empty() ? "" : "+") + cue.text;
  }
  if (styled) return shown;
  std::string plain;
  bool in_tag = false;
  for (const char c : shown) {
    if (c == '<') in_tag = true;
    if (!in_tag) plain += c;
    if (c == '>') in_tag = false;
  }
  return plain;
}

std::string tags(const std::string& path) {
  return probe_value({"-show_entries", "format_tags=creation_time,date"}, path);
}

struct Attack {
  const char* name;
  // Writes the files beside the clip that ffmpeg muxes into the input:
  // the subtitle file (or "") and ffmetadata (or "").
  std::function<void(ScratchFolder&, std::string& subtitles, std::string& metadata)> make;
  std::vector<std::string> mux_options;  // for ffmpeg, after the inputs
  std::function<void(const std::string& output, const std::string& said)> check;
  // Converted beside a copy of itself, each in a child of its own, which
  // tells its notes to the parent.
  bool side_by_side = false;
};

void PrintTo(const Attack& attack, std::ostream* os) { *os << attack.name; }

void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string srt_time(long ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld,%03ld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return text;
}

std::string srt(const std::vector<std::tuple<long, long, std::string>>& lines) {
  std::string text;
  int number = 0;
  for (const auto& [start, end, line] : lines) {
    text += std::to_string(++number) + "\n" + srt_time(start) + " --> " + srt_time(end) + "\n" + line + "\n\n";
  }
  return text;
}

constexpr double kTwoSeconds = 2.2;  // the clip's length and the sound's last frame

const Attack kAttacks[] = {
    {"ThreeSubRipLinesAtOnce",
     [](ScratchFolder& s, std::string& subtitles, std::string&) {
       subtitles = s.file("three.srt");
       write_file(subtitles, srt({{200, 1500, "Line A"}, {500, 1200, "Line B"}, {800, 1800, "Line C"}}));
     },
     {},
     [](const std::string& out, const std::string&) {
       const std::vector<Cue> cues = cues_of(out);
       // Every piece shows each line live in it, in the order they started; none overlaps.
       EXPECT_EQ(shown_at(cues, 0.1), "");
       EXPECT_EQ(shown_at(cues, 0.35), "Line A");
       EXPECT_EQ(shown_at(cues, 0.65), "Line A|Line B");
       EXPECT_EQ(shown_at(cues, 1.0), "Line A|Line B|Line C");
       EXPECT_EQ(shown_at(cues, 1.35), "Line A|Line C");
       EXPECT_EQ(shown_at(cues, 1.65), "Line C");
       EXPECT_EQ(shown_at(cues, 1.95), "");
       EXPECT_LT(duration_seconds(out), kTwoSeconds);
       // Pieces follow one another without empty samples of no length between them.
       const std::string lengths = probe_value({"-select_streams", "s:0", "-show_entries", "packet=duration"}, out);
       EXPECT_EQ(lengths.find("N/A"), std::string::npos) << lengths;
     }},
    {"ThreeSubRipLinesOfTheSameTime",
     [](ScratchFolder& s, std::string& subtitles, std::string&) {
       subtitles = s.file("same.srt");
       write_file(subtitles, srt({{500, 1500, "Top"}, {500, 1500, "Middle"}, {500, 1500, "Bottom"}}));
     },
     {},
     [](const std::string& out, const std::string&) {
       const std::vector<Cue> cues = cues_of(out);
       ASSERT_EQ(cues.size(), 1u);
       EXPECT_EQ(cues[0].text, "Top|Middle|Bottom");
       EXPECT_NEAR(cues[0].end - cues[0].start, 1.0, 0.002);
     }},
    {"ThreeAssLinesInTheirOwnStyles",
     [](ScratchFolder& s, std::string& subtitles, std::string&) {
       subtitles = s.file("three.ass");
       write_file(subtitles,
                  "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
                  "Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic\n"
                  "Style: Default,Arial,20,&H00FFFFFF,0,0\nStyle: Sign,Arial,20,&H0000FFFF,0,1\n\n"
                  "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                  "Dialogue: 0,0:00:00.50,0:00:01.50,Default,,0,0,0,,First\n"
                  "Dialogue: 0,0:00:00.50,0:00:01.00,Sign,,0,0,0,,{\\b1}Second\n"
                  "Dialogue: 0,0:00:00.80,0:00:01.50,Default,,0,0,0,,Third\n");
     },
     {},
     [](const std::string& out, const std::string&) {
       const std::vector<Cue> cues = cues_of(out);
       EXPECT_EQ(shown_at(cues, 0.65), "First|Second");
       // Each line keeps its style: the sign's italic and its own bold, not the others.
       const std::string styled = shown_at(cues, 0.65, true);
       EXPECT_NE(styled.find("<b><i>"), std::string::npos) << styled;
       EXPECT_LT(styled.find("First"), styled.find("<i>")) << styled;
       EXPECT_EQ(shown_at(cues, 0.9), "First|Second|Third");
       EXPECT_EQ(shown_at(cues, 1.25), "First|Third");
       EXPECT_EQ(shown_at(cues, 1.6), "");
     }},
    {"AHundredThousandOverlappingLines",
     [](ScratchFolder& s, std::string& subtitles, std::string&) {
       subtitles = s.file("many.srt");
       std::ofstream file(subtitles);
       constexpr long kLines = 100000;
       for (long i = 0; i < kLines; ++i) {
         const long start = i * 1900 / kLines;
         file << i + 1 << "\n" << srt_time(start) << " --> " << srt_time(start + 1500) << "\nL" << i << "\n\n";
       }
     },
     {},
     [](const std::string& out, const std::string& said) {
       EXPECT_LT(duration_seconds(out), kTwoSeconds);
       const std::vector<Cue> cues = cues_of(out);
       ASSERT_FALSE(cues.empty());
       EXPECT_EQ(shown_at(cues, 0.1).rfind("L0|L1|", 0), 0u) << shown_at(cues, 0.1).substr(0, 100);
       EXPECT_NE(said.find("lines shown at the same time as 64 others are left out"), std::string::npos) << said;
     }},
    {"ACueOfAHundredKilobytes",
     [](ScratchFolder& s, std::string& subtitles, std::string&) {
       subtitles = s.file("long.srt");
       std::string text;
       for (int i = 0; text.size() < 100000; ++i) text += "word" + std::to_string(i) + " ";
       write_file(subtitles, srt({{500, 1500, text}}));
     },
     {},
     [](const std::string& out, const std::string& said) {
       const std::string shown = shown_at(cues_of(out), 1.0);
       EXPECT_EQ(shown.rfind("word0 word1 word2 ", 0), 0u) << shown.substr(0, 40);
       EXPECT_GT(shown.size(), 60000u);
       EXPECT_LT(shown.size(), 65536u);
       EXPECT_NE(said.find("subtitle track 1: a cue longer than an MP4 text sample holds (64 KB) is cut to fit"),
                 std::string::npos)
           << said;
     },
     true},
    {"AChapterAtTenHours",
     [](ScratchFolder& s, std::string&, std::string& metadata) {
       metadata = s.file("chapters.txt");
       write_file(metadata,
                  ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
                  "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=3000\ntitle=Two\n"
                  "[CHAPTER]\nTIMEBASE=1/1000\nSTART=36000000\nEND=36001000\ntitle=Late\n");
     },
     {},
     [](const std::string& out, const std::string&) {
       EXPECT_LT(duration_seconds(out), kTwoSeconds);
       // The one past the end is dropped, the one across it ends there.
       const std::string chapters = probe_value({"-show_entries", "chapter=start_time:chapter_tags=title"}, out);
       EXPECT_EQ(chapters, "0.000000,One\n1.000000,Two");
       const std::string last_end = probe_value({"-show_entries", "chapter=end_time"}, out);
       EXPECT_LT(std::stod(last_end.substr(last_end.rfind('\n') + 1)), kTwoSeconds);
     }},
    {"ASubtitleAtTenHours",
     [](ScratchFolder& s, std::string& subtitles, std::string&) {
       subtitles = s.file("late.srt");
       write_file(subtitles, srt({{500, 1000, "Early"}, {1800, 9000, "Across"}, {36000000, 36002000, "Late"}}));
     },
     {},
     [](const std::string& out, const std::string&) {
       EXPECT_LT(duration_seconds(out), kTwoSeconds);
       const std::vector<Cue> cues = cues_of(out);
       ASSERT_EQ(cues.size(), 2u);
       EXPECT_EQ(cues[0].text, "Early");
       EXPECT_EQ(cues[1].text, "Across");
       EXPECT_LT(cues[1].end, kTwoSeconds);
     }},
    {"ACaptureDateOf1900",
     [](ScratchFolder&, std::string&, std::string&) {},
     {"-metadata", "creation_time=1900-01-01T00:00:00Z"},
     [](const std::string& out, const std::string& said) {
       // Not 2036-02-07: the date fields cannot hold it, the date text does.
       EXPECT_EQ(tags(out), "1900-01-01T00:00:00.000000Z");
       EXPECT_NE(said.find("the capture date 1900-01-01T00:00:00.000000Z is before 1904, which an MP4's date fields "
                           "cannot hold: kept as its date text"),
                 std::string::npos)
           << said;
     },
     true},
    {"ACaptureDateOf1900BesideADate",
     [](ScratchFolder&, std::string&, std::string&) {},
     {"-metadata", "creation_time=1900-01-01T00:00:00Z", "-metadata", "date=1900"},
     [](const std::string& out, const std::string& said) {
       EXPECT_EQ(tags(out), "1900");
       EXPECT_NE(said.find("cannot hold: left out"), std::string::npos) << said;
     }},
    {"ACaptureDateOf2100",
     [](ScratchFolder&, std::string&, std::string&) {},
     {"-metadata", "creation_time=2100-06-01T12:34:56Z", "-metadata", "location=+50.8278-000.1413/"},
     [](const std::string& out, const std::string& said) {
       // Not 2030-04-25: kept exactly, in the header boxes' 64-bit form, beside the place.
       EXPECT_EQ(tags(out), "2100-06-01T12:34:56.000000Z");
       EXPECT_EQ(probe_value({"-show_entries", "format_tags=location"}, out), "+50.8278-000.1413/");
       EXPECT_EQ(said.find("capture date"), std::string::npos) << said;
       EXPECT_EQ(decode_errors(out), "");
       EXPECT_NEAR(duration_seconds(out), 2.0, 0.1);
     }},
};

class HostileOutputs : public ::testing::TestWithParam<Attack> {
 protected:
  ScratchFolder scratch_;
};

TEST_P(HostileOutputs, NeverLastLongerOrShowOtherwiseThanTheInputMeans) {
  const Attack& attack = GetParam();
  const std::string clip = scratch_.file("clip.mp4");
  ASSERT_TRUE(make_clip(clip, 2, "320x240", 25));
  std::string subtitles;
  std::string metadata;
  attack.make(scratch_, subtitles, metadata);
  const std::string input = scratch_.file("input.mkv");
  std::vector<std::string> mux = {"-v", "error", "-y", "-i", clip};
  if (!subtitles.empty()) mux.insert(mux.end(), {"-i", subtitles});
  if (!metadata.empty()) mux.insert(mux.end(), {"-i", metadata, "-map_chapters", "1"});
  mux.insert(mux.end(), {"-map", "0"});
  if (!subtitles.empty()) mux.insert(mux.end(), {"-map", "1"});
  mux.insert(mux.end(), {"-c", "copy"});
  mux.insert(mux.end(), attack.mux_options.begin(), attack.mux_options.end());
  mux.push_back(input);
  const ProgramResult made = run_program("ffmpeg", mux);
  ASSERT_EQ(made.exit_code, 0) << made.err;

  const std::string folder = scratch_.file("out");
  fs::create_directory(folder);
  std::vector<std::string> args = {"--all-tracks", "-o", folder, input};
  if (attack.side_by_side) {
    const std::string copy = scratch_.file("copy.mkv");
    fs::copy_file(input, copy);
    args.insert(args.end(), {"--jobs", "2", copy});
  }
  const ProgramResult converted = run_cli(args);
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  attack.check(folder + "/input.mp4", converted.err);
}

INSTANTIATE_TEST_SUITE_P(Attacks, HostileOutputs, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<Attack>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Points the first cue of an MP4's second track (its mov_text track) at only
// its 2-byte length field, which the decoder refuses. False when the file has
// no such table of sample sizes.
bool break_first_cue(const std::string& path) {
  std::string bytes = corvane::test::read_bytes(path);
  const size_t first = bytes.find("stsz");
  const size_t stsz = first == std::string::npos ? first : bytes.find("stsz", first + 4);
  if (stsz == std::string::npos || stsz + 16 > bytes.size()) return false;
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]) << 24 |
                                 static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                 static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
  };
  if (word(stsz + 8) != 0) return false;  // one size for every sample
  const uint32_t count = word(stsz + 12);
  for (uint32_t i = 0; i < count && stsz + 20 + 4 * i <= bytes.size(); ++i) {
    const size_t entry = stsz + 16 + 4 * i;
    if (word(entry) <= 2) continue;  // an empty sample between cues
    bytes.replace(entry, 4, std::string("\0\0\0\2", 4));
    return corvane::test::write_bytes(path, bytes);
  }
  return false;
}

// A cue the decoder refuses is left out with a word; the others stay.
TEST(HostileOutputsCues, ACueThatCannotBeReadIsLeftOutAndSaid) {
  ScratchFolder scratch;
  const std::string clip = scratch.file("clip.mp4");
  ASSERT_TRUE(make_clip(clip, 2, "320x240", 25));
  const std::string subtitles = scratch.file("two.srt");
  write_file(subtitles, srt({{200, 700, "Broken"}, {1000, 1600, "Kept"}}));
  const std::string input = scratch.file("input.mp4");
  const ProgramResult made = run_program("ffmpeg", {"-v", "error", "-y", "-i", clip, "-i", subtitles, "-map", "0:v",
                                                    "-map", "1", "-c:v", "copy", "-c:s", "mov_text", input});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ASSERT_TRUE(break_first_cue(input));

  const std::string folder = scratch.file("out");
  fs::create_directory(folder);
  const ProgramResult converted = run_cli({"--all-tracks", "-o", folder, input});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_NE(converted.err.find("subtitle track 1: a cue that cannot be read is left out"), std::string::npos)
      << converted.err;
  const std::vector<Cue> cues = cues_of(folder + "/input.mp4");
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].text, "Kept");
}

}  // namespace
