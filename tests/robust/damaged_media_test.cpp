// Damaged copies of every kind of clip, made at test time: the probe and the
// worker survive each one in bounded time, and the good file of the same
// batch is converted. One case for each kind of clip, so they run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/input/probe.h"
#include "robust_support.h"

namespace {

using namespace robust;

struct Damage {
  const char* name;
  std::string (*apply)(const std::string& bytes);
};

std::string cut_at(const std::string& bytes, int percent) { return bytes.substr(0, bytes.size() * percent / 100); }

// A fixed seed, so every run damages the same bytes.
std::string noise_in_middle(const std::string& bytes) {
  std::string damaged = bytes;
  std::mt19937 random(20261220);
  const size_t span = std::max<size_t>(bytes.size() / 8, 1);
  const size_t first = bytes.size() / 2 - std::min(bytes.size() / 2, span / 2);
  for (size_t i = first; i < std::min(bytes.size(), first + span); ++i) damaged[i] = static_cast<char>(random());
  return damaged;
}

std::string header_zeroed(const std::string& bytes) {
  std::string damaged = bytes;
  std::fill_n(damaged.begin(), std::min<size_t>(damaged.size(), 1024), '\0');
  return damaged;
}

const Damage kDamages[] = {
    {"cut10", [](const std::string& b) { return cut_at(b, 10); }},
    {"cut50", [](const std::string& b) { return cut_at(b, 50); }},
    {"cut90", [](const std::string& b) { return cut_at(b, 90); }},
    {"noise", noise_in_middle},
    {"header", header_zeroed},
    {"empty", [](const std::string&) { return std::string(); }},
};

// The good clip of one kind, then its damaged copies.
class DamagedMedia : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_QUIET);
    const std::string bytes = read_bytes(good_);
    ASSERT_FALSE(bytes.empty()) << good_;
    inputs_.push_back(good_);
    for (const Damage& damage : kDamages) {
      inputs_.push_back(scratch_.file(std::string(damage.name) + "-" + GetParam()));
      ASSERT_TRUE(write_bytes(inputs_.back(), damage.apply(bytes)));
    }
  }

  const std::string good_ = fixture(GetParam());
  ScratchFolder scratch_;
  std::vector<std::string> inputs_;
};

TEST_P(DamagedMedia, ProbeEndsOnEveryFileAndAcceptsTheGoodOne) {
  Watchdog watchdog(kEntryLimit);
  corvane::JobRecord& job = corvane::job_record();
  for (const std::string& input : inputs_) {
    watchdog.step("probe " + input);
    job.probe_path = input;
    const int result = corvane::probe_media(job);
    EXPECT_LE(result, 0) << input;
    if (input == good_) {
      EXPECT_EQ(result, 0) << input;
    }
  }
  job.probe_path = scratch_.file("empty-" + GetParam());
  EXPECT_EQ(corvane::probe_media(job), corvane::kProbeNoVideo);
}

TEST_P(DamagedMedia, BatchEndsEveryEntryAndConvertsTheGoodFile) {
  std::vector<BatchEntry> entries;
  for (size_t i = 0; i < inputs_.size(); ++i) {
    entries.push_back({inputs_[i], scratch_.file(std::to_string(i) + ".mp4"), 2});
  }
  fill_job(entries);
  run_batch();

  corvane::JobRecord& job = corvane::job_record();
  EXPECT_EQ(job.current_file.load(), job.file_count);
  const double good_seconds = duration_seconds(good_);
  for (size_t i = 0; i < inputs_.size(); ++i) {
    const std::string& out = entries[i].output_path;
    const int status = status_of(static_cast<int>(i));
    SCOPED_TRACE(inputs_[i]);
    if (inputs_[i] == good_) {
      EXPECT_EQ(status, corvane::kFileDone);
    } else {
      EXPECT_TRUE(status == corvane::kFileDone || status == corvane::kFileFailed) << status;
    }
    if (status != corvane::kFileDone) continue;
    // Done means a whole, playable file that decodes without an error, no
    // longer than the clip it came from, with a picture of the batch's size
    // whenever the input's video can be decoded at all (a stream damaged out
    // of recognition has no decoder and is left out by rule).
    EXPECT_EQ(decode_errors(out), "");
    const std::vector<std::string> source_video = stream_codecs(inputs_[i], "video");
    if (!source_video.empty() && source_video.back() != "unknown") {
      const std::vector<StreamFields> video = streams_of_type(out, "video");
      ASSERT_EQ(video.size(), 1u);
      EXPECT_EQ(video[0].at("codec_name"), "h264");
      EXPECT_EQ(video[0].at("width") + "x" + video[0].at("height"), "160x120");
    }
    EXPECT_LE(duration_seconds(out), good_seconds + 0.25);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedMedia, ::testing::ValuesIn(source_kinds()), [](const auto& param_info) {
  std::string name = param_info.param;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

// A text file named like a video is refused by the probe and fails in a
// batch, and the good file beside it is converted.
TEST(DamagedMediaText, TextNamedLikeAVideoIsRefusedAndFails) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  const std::string text = scratch.write("notes.mp4", "Shopping list\n- milk\n- bread\n");
  corvane::JobRecord& job = corvane::job_record();
  job.probe_path = text;
  EXPECT_EQ(corvane::probe_media(job), corvane::kProbeNoVideo);

  fill_job({{text, scratch.file("notes-out.mp4"), 2}, {fixture("h264_aac.mp4"), scratch.file("good.mp4"), 2}});
  run_batch();
  EXPECT_EQ(status_of(0), corvane::kFileFailed);
  EXPECT_EQ(status_of(1), corvane::kFileDone);
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"good.mp4", "notes.mp4"}));
}

}  // namespace
