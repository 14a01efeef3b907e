#pragma once
// FFmpeg's log for --json: each line it writes becomes a "message" object on
// standard error, so that every line there is one JSON object.
namespace corvane::cli {

void send_ffmpeg_log_as_json();

}  // namespace corvane::cli
