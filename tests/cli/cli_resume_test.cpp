// A batch kept in a state file (--state), killed outright in the middle of a
// file and run again with --resume: the interrupted file continues from its
// last whole fragment and plays as if it had never stopped.
#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "cli_test.h"
#include "support/media_probe.h"

namespace corvane::test {
namespace {

constexpr double kSeconds = 40;
constexpr int kRate = 25;
constexpr double kAacFrame = 1024.0 / 44100;

// 40 s at 640x360: a test picture with a white flash at 5 s of every ten,
// the left channel a steady tone, the right one a beep at 1.5 s of every two.
const std::string& fixture_clip() {
  static const ScratchFolder folder;
  static const std::string path = folder.file("flashes_beeps.mp4");
  static const bool made =
      run_program(
          "ffmpeg",
          {"-nostdin", "-v",
           "error",    "-y",
           "-f",       "lavfi",
           "-i",       "testsrc2=size=640x360:rate=25,drawbox=color=white:t=fill:enable='between(mod(t,10),5,5.12)'",
           "-f",       "lavfi",
           "-i",       "aevalsrc='0.3*sin(2*PI*440*t)|if(lt(mod(t,2),1.5),0,0.5*sin(2*PI*1000*t))':s=44100:d=40",
           "-t",       "40",
           "-c:v",     "libx264",
           "-preset",  "ultrafast",
           "-pix_fmt", "yuv420p",
           "-c:a",     "aac",
           "-b:a",     "96k",
           path})
          .exit_code == 0;
  static const std::string none;
  return made ? path : none;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The resumable part in folder, or "".
std::string part_in(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
    if (item.path().filename().string().rfind(".corvane-resume-", 0) == 0) return item.path().string();
  }
  return {};
}

// Whole fragments the part holds so far: each ends with its seal.
int sealed_fragments(const std::string& part) {
  const std::string text = file_text(part);
  int count = 0;
  for (size_t at = text.find("corvane-seal"); at != std::string::npos; at = text.find("corvane-seal", at + 1)) ++count;
  return count;
}

// One line per decoded picture: its pts and the picture's hash.
std::vector<std::string> picture_hashes(const std::string& path) {
  std::vector<std::string> hashes;
  for (const std::string& line : lines_of(
           run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-f", "framemd5", "-"}).out)) {
    if (!line.empty() && line[0] != '#') hashes.push_back(line);
  }
  return hashes;
}

std::string pts_of(const std::string& hash_line) { return hash_line.substr(0, hash_line.rfind(',')); }

// Onsets of the beeps on the right channel.
std::vector<double> beep_onsets(const std::string& path) {
  const std::string err = run_program("ffmpeg", {"-nostdin", "-i", path, "-vn", "-af",
                                                 "pan=mono|c0=c1,silencedetect=noise=-30dB:d=0.1", "-f", "null", "-"})
                              .err;
  std::vector<double> onsets;
  for (size_t at = err.find("silence_end: "); at != std::string::npos; at = err.find("silence_end: ", at + 1))
    onsets.push_back(std::atof(err.c_str() + at + 13));
  return onsets;
}

struct Level {
  double rms_db = 0;
  double peak_db = 0;
};

// The left channel's level over [from, from + length) seconds.
Level tone_level(const std::string& path, double from, double length) {
  const std::string filter = "pan=mono|c0=c0,atrim=start=" + std::to_string(from) +
                             ":duration=" + std::to_string(length) + ",astats=metadata=0:reset=0";
  const std::string err = run_program("ffmpeg", {"-nostdin", "-i", path, "-vn", "-af", filter, "-f", "null", "-"}).err;
  Level level;
  std::smatch found;
  if (std::regex_search(err, found, std::regex("RMS level dB: (-?[0-9.]+)"))) level.rms_db = std::stod(found[1]);
  if (std::regex_search(err, found, std::regex("Peak level dB: (-?[0-9.]+)"))) level.peak_db = std::stod(found[1]);
  return level;
}

// True when the file's movie box comes before its media data.
bool movie_in_front(const std::string& path) {
  const std::string text = file_text(path);
  for (size_t at = 0; at + 8 <= text.size();) {
    const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(text[at + i])); };
    const uint64_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const std::string type = text.substr(at + 4, 4);
    if (type == "moov") return true;
    if (type == "mdat" || size < 8) return false;
    at += size;
  }
  return false;
}

class CliResumeTest : public CliTest {
 protected:
  // The batch's options: one file at a time, on one processor, so that it
  // is slow enough to be killed in the middle and its encoding the same in
  // every run.
  std::vector<std::string> batch_args(const std::string& input) const {
    return {"--jobs", "1", "--cores", "1", "--state", state(), "-o", out_dir().string(), input};
  }
  std::string state() const { return (dir_ / "batch.state").string(); }

  // Runs the batch and kills it outright once its part holds two whole fragments.
  void convert_and_kill(const std::string& input) {
    RunningProgram run(cli_path(), batch_args(input));
    ASSERT_TRUE(run.wait_until([&] {
      const std::string part = part_in(out_dir());
      return !part.empty() && sealed_fragments(part) >= 2;
    })) << "the part never held two fragments";
    ::kill(run.pid(), SIGKILL);
    run.wait();
    ASSERT_FALSE(part_in(out_dir()).empty());
    ASSERT_FALSE(std::filesystem::exists(out("clip.mp4")));
  }

  std::string reference() {
    const std::filesystem::path folder = dir_ / "reference";
    std::filesystem::create_directories(folder);
    const ProgramResult made = run_cli({"--jobs", "1", "--cores", "1", "-o", folder.string(), in("clip.mp4")});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return (folder / "clip.mp4").string();
  }
};

TEST_F(CliResumeTest, KilledFileContinuesFromItsLastWholeFragmentAndPlaysAsIfUninterrupted) {
  ASSERT_FALSE(fixture_clip().empty());
  const std::string input = copy_of(fixture_clip(), "clip.mp4");
  convert_and_kill(input);
  EXPECT_NE(file_text(state()).find("state converting"), std::string::npos) << file_text(state());
  // Another conversion into the folder sweeps what killed runs left there, but not the part.
  ASSERT_EQ(run_cli({"-o", out_dir().string(), kShortClip}).exit_code, 0);
  ASSERT_FALSE(part_in(out_dir()).empty());

  const ProgramResult resumed = run_cli({"--resume", state()});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.out << resumed.err;
  const std::string output = out("clip.mp4");
  EXPECT_TRUE(part_in(out_dir()).empty()) << "the part is removed once the file is whole";
  EXPECT_NE(file_text(state()).find("batch ended"), std::string::npos);
  EXPECT_NE(file_text(state()).find("state done"), std::string::npos);

  // Every picture once, at its time: the pictures before the join are the
  // uninterrupted conversion's own, those after it are encoded again.
  const std::string uninterrupted = reference();
  const std::vector<std::string> pictures = picture_hashes(output);
  const std::vector<std::string> expected = picture_hashes(uninterrupted);
  ASSERT_EQ(pictures.size(), static_cast<size_t>(kSeconds * kRate));
  ASSERT_EQ(pictures.size(), expected.size());
  size_t join = 0;
  while (join < pictures.size() && pictures[join] == expected[join]) ++join;
  EXPECT_GE(join, static_cast<size_t>(2 * 8 * kRate)) << "two whole fragments are kept";
  EXPECT_LT(join, pictures.size()) << "the rest is converted in the second run";
  for (size_t i = 0; i < pictures.size(); ++i) ASSERT_EQ(pts_of(pictures[i]), pts_of(expected[i])) << "picture " << i;
  for (double after : {0.0, 10.0, 20.0, 30.0})
    EXPECT_NEAR(flash_seconds(output, after), flash_seconds(uninterrupted, after), 0.5 / kRate);

  // The sound continues across the join: the beeps where they were, the
  // tone at its level around the join, without a gap or a click.
  const std::vector<double> beeps = beep_onsets(output);
  const std::vector<double> source_beeps = beep_onsets(input);
  ASSERT_EQ(beeps.size(), source_beeps.size());
  for (size_t i = 0; i < beeps.size(); ++i) EXPECT_NEAR(beeps[i], source_beeps[i], kAacFrame) << "beep " << i;
  const double join_seconds = static_cast<double>(join) / kRate;
  const Level around = tone_level(output, join_seconds - 0.1, 0.2);
  const Level expected_level = tone_level(uninterrupted, join_seconds - 0.1, 0.2);
  EXPECT_NEAR(around.rms_db, expected_level.rms_db, 0.3) << "a gap lowers the level";
  EXPECT_NEAR(around.peak_db, expected_level.peak_db, 0.5) << "a click raises the peak";

  EXPECT_NEAR(duration_seconds(output), duration_seconds(uninterrupted), 0.001);
  EXPECT_EQ(audio_sample_count(output), audio_sample_count(uninterrupted));
  EXPECT_EQ(decode_errors(output), "");
  EXPECT_TRUE(movie_in_front(output));
}

TEST_F(CliResumeTest, ChangedSourceIsConvertedAgainFromItsStart) {
  ASSERT_FALSE(fixture_clip().empty());
  const std::string input = copy_of(fixture_clip(), "clip.mp4");
  convert_and_kill(input);
  // Touched: the same bytes, a new time.
  struct stat info {};
  ASSERT_EQ(::stat(input.c_str(), &info), 0);
  const utimbuf later{info.st_atime, info.st_mtime + 60};
  ASSERT_EQ(::utime(input.c_str(), &later), 0);

  const ProgramResult resumed = run_cli({"--resume", state()});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.out << resumed.err;
  // Encoded from the first picture on, as one uninterrupted run encodes it.
  EXPECT_EQ(picture_hashes(out("clip.mp4")), picture_hashes(reference()));
  EXPECT_TRUE(part_in(out_dir()).empty());
}

}  // namespace
}  // namespace corvane::test
