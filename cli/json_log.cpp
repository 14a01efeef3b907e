/*
 * Gathers FFmpeg's log pieces until a line is complete, then writes that line to standard error as
 * one JSON object, under a lock so that lines from different threads do not mix.
 */
#include "cli/json_log.h"

#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "cli/json_object.h"

namespace corvane::cli {
namespace {

std::mutex g_write_mutex;

void log_as_json(void* object, int level, const char* format, va_list args) {
  if (level > av_log_get_level()) return;
  // A line may come in parts; each thread gathers its own.
  thread_local std::string pending;
  // Kept between calls: FFmpeg notes here whether the next part begins a line and so needs a
  // prefix.
  thread_local int print_prefix = 1;
  char part[1024];
  av_log_format_line2(object, level, format, args, part, sizeof part, &print_prefix);
  pending += part;
  // Text after the last line end stays in pending for the next call.
  for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
    const std::string line = JsonObject().add("event", "message").add("text", pending.substr(0, end)).text();
    std::lock_guard<std::mutex> lock(g_write_mutex);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
}

}  // namespace

void send_ffmpeg_log_as_json() { av_log_set_callback(log_as_json); }

}  // namespace corvane::cli
