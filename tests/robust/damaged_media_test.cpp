// Damaged copies of every kind of clip, made at test time: the probe and the
// worker survive each one in bounded time, and the good files of the same
// batch are all converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "engine/probe.h"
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

struct Sample {
  std::string path;
  std::string source;  // the good clip it was made from; empty for the good clips themselves
};

class DamagedMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_QUIET);
    for (const std::string& kind : source_kinds()) {
      const std::string good = fixture(kind);
      const std::string bytes = read_bytes(good);
      ASSERT_FALSE(bytes.empty()) << good;
      samples_.push_back({good, ""});
      for (const Damage& damage : kDamages) {
        const std::string path = inputs_.file(std::string(damage.name) + "-" + kind);
        write_bytes(path, damage.apply(bytes));
        samples_.push_back({path, good});
      }
    }
    const std::string text = inputs_.file("notes.mp4");
    write_bytes(text, "Shopping list\n- milk\n- bread\n");
    samples_.push_back({text, fixture("h264_aac.mp4")});
  }

  ScratchFolder inputs_;
  ScratchFolder outputs_;
  std::vector<Sample> samples_;
};

TEST_F(DamagedMedia, ProbeEndsOnEveryFileAndAcceptsTheGoodOnes) {
  Watchdog watchdog(kEntryLimit);
  corvane::JobRecord& job = corvane::job_record();
  for (const Sample& sample : samples_) {
    watchdog.step("probe " + sample.path);
    job.probe_path = sample.path;
    const int result = corvane::probe_media(job);
    EXPECT_LE(result, 0) << sample.path;
    if (sample.source.empty()) {
      EXPECT_EQ(result, 0) << sample.path;
    }
  }
  for (const char* name : {"empty-h264_aac.mp4", "notes.mp4"}) {
    job.probe_path = inputs_.file(name);
    EXPECT_EQ(corvane::probe_media(job), corvane::kProbeNoVideo) << name;
  }
}

TEST_F(DamagedMedia, BatchEndsEveryEntryAndConvertsTheGoodFiles) {
  std::vector<BatchEntry> entries;
  for (size_t i = 0; i < samples_.size(); ++i) {
    const std::string name = fs::u8path(samples_[i].path).stem().string() + "-" + std::to_string(i) + ".mp4";
    entries.push_back({samples_[i].path, outputs_.file(name), 2});
  }
  fill_job(entries);
  run_batch();

  corvane::JobRecord& job = corvane::job_record();
  EXPECT_EQ(job.current_file.load(), job.file_count);
  std::map<std::string, double> source_durations;
  for (size_t i = 0; i < samples_.size(); ++i) {
    const Sample& sample = samples_[i];
    const std::string& out = entries[i].output_path;
    const int status = status_of(static_cast<int>(i));
    SCOPED_TRACE(sample.path);
    if (sample.source.empty()) {
      EXPECT_EQ(status, corvane::kFileDone);
    } else {
      EXPECT_TRUE(status == corvane::kFileDone || status == corvane::kFileFailed) << status;
    }
    if (status != corvane::kFileDone) continue;
    // Done means a whole, playable file that decodes without an error, no
    // longer than the clip it came from, with a picture whenever the input's
    // video can be decoded at all (a stream damaged out of recognition has
    // no decoder and is left out by rule).
    EXPECT_EQ(decode_errors(out), "");
    const std::vector<std::string> source_video = stream_codecs(sample.path, "video");
    if (!source_video.empty() && source_video.back() != "unknown") {
      EXPECT_EQ(stream_codecs(out, "video"), std::vector<std::string>{"h264"});
    }
    if (!sample.source.empty()) {
      auto known = source_durations.find(sample.source);
      if (known == source_durations.end()) {
        known = source_durations.emplace(sample.source, duration_seconds(sample.source)).first;
      }
      EXPECT_LE(duration_seconds(out), known->second + 0.25);
    }
  }
}

}  // namespace
