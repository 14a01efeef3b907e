#pragma once
// Helpers of the robustness tests: damaged copies of the clips, programs run
// without a shell (names may hold quotes and dashes), checksums, batches run
// under a watchdog.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/job_record.h"
#include "engine/worker.h"

namespace robust {

namespace fs = std::filesystem;

inline std::string fixture(const std::string& name) { return std::string(CORVANE_FIXTURE_DIR) + "/" + name; }

// The clips of every source kind the fixtures hold.
inline const std::vector<std::string>& clip_kinds() {
  static const std::vector<std::string> kinds = {"h264_aac.mp4", "mpeg2.ts", "mpeg4.avi",
                                                 "vp9.webm",     "hevc.mkv", "theora.ogg"};
  return kinds;
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(fs::u8path(path), std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh folder under the temporary folder, removed at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "corvane-robust-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!std::getenv("KEEP_OUT")) fs::remove_all(fs::u8path(path_), ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string folder(const std::string& name) const {
    fs::create_directories(fs::u8path(file(name)));
    return file(name);
  }

 private:
  std::string path_;
};

// Standard output of a program run with these arguments; standard error too
// when asked. No shell is involved.
inline std::string run_program(const std::vector<std::string>& args, bool with_errors = false) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    if (with_errors) {
      ::dup2(out[1], STDERR_FILENO);
    } else {
      std::freopen("/dev/null", "w", stderr);
    }
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = ::read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

inline std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// What the ffmpeg program reports while decoding the whole file; empty when clean.
inline std::string decode_errors(const std::string& path) {
  return trimmed(run_program({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}, true));
}

// Codec names of the file's streams of one type, as ffprobe sees them.
inline std::vector<std::string> stream_codecs(const std::string& path, const std::string& type) {
  const std::string out = run_program({"ffprobe", "-v", "error", "-select_streams", type == "video" ? "v" : "a",
                                       "-show_entries", "stream=codec_name", "-of", "csv=p=0", path});
  std::vector<std::string> codecs;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    if (end > start) codecs.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return codecs;
}

inline double media_duration(const std::string& path) {
  return std::atof(
      run_program({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path}).c_str());
}

// SHA-256 of a file's bytes, by the sha256sum program.
inline std::string sha256_of(const std::string& path) {
  const std::string out = run_program({"sha256sum", "--", path});
  return out.substr(0, out.find(' '));
}

// Ends the test program when a step does not finish within the limit: a hang
// fails the test instead of stalling the whole run.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }
  // Starts the limit again for the next step, named in the failure message.
  void step(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
    started_ = std::chrono::steady_clock::now();
    woken_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    started_ = std::chrono::steady_clock::now();
    while (!done_) {
      if (woken_.wait_until(lock, started_ + limit_) == std::cv_status::timeout && !done_ &&
          std::chrono::steady_clock::now() >= started_ + limit_) {
        std::fprintf(stderr, "Watchdog: \"%s\" did not end within %lld s\n", name_.c_str(),
                     static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::string name_ = "start";
  std::chrono::steady_clock::time_point started_;
  bool done_ = false;
  std::thread thread_;
};

// Generous: a small clip takes well under a second, also under the sanitizers.
inline constexpr std::chrono::seconds kEntryLimit{120};

struct Entry {
  std::string input;
  std::string output;
  double duration_seconds = 2;
};

// Fills the record as the Start command does, with a small target picture.
inline void fill_job(const std::vector<Entry>& entries) {
  corvane::JobRecord& job = corvane::job_record();
  job.percent = -1;
  job.file_count = job.total_files = static_cast<int>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    job.input_paths[i] = entries[i].input;
    job.output_paths[i] = entries[i].output;
    job.duration_seconds[i] = entries[i].duration_seconds;
    job.file_status[i] = corvane::kFileUntouched;
  }
  job.keep_source_size = false;
  job.video_codec_id = AV_CODEC_ID_H264;
  job.audio_codec_id = AV_CODEC_ID_AAC;
  job.video_width = 160;
  job.video_height = 120;
  job.video_bit_rate = 300000;
  job.frame_rate = 0;
  job.audio_sample_rate = 44100;
  job.audio_bit_rate = 64000;
  job.audio_channels = 2;
  job.current_file = -1;
  job.cancel_requested = false;
  job.percent = 0;
}

// Runs the filled batch to its end; each entry must end within kEntryLimit.
// on_tick runs on this thread every few milliseconds while the batch runs.
template <typename Tick>
void run_batch(Tick on_tick) {
  corvane::JobRecord& job = corvane::job_record();
  Watchdog watchdog(kEntryLimit);
  if (!corvane::start_worker(job)) {
    std::fprintf(stderr, "the worker refused the batch\n");
    return;
  }
  int seen = -2;
  while (corvane::worker_running()) {
    const int current = job.current_file.load();
    if (current != seen) {
      seen = current;
      const std::string name = current >= 0 && current < job.file_count ? job.input_paths[current] : "batch";
      watchdog.step("entry " + std::to_string(current) + ": " + name);
    }
    on_tick(current);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  corvane::wait_worker();
}

inline void run_batch() {
  run_batch([](int) {});
}

inline int status_of(int entry) { return corvane::job_record().file_status[entry].load(); }

}  // namespace robust
