// Restarting time stamps: each stream reads restarts from its own stamps,
// and the streams share each restart's shift.
#include <gtest/gtest.h>

#include <vector>

#include "engine/timing/stamp_continuity.h"

namespace {

// An input of two streams (0: 1/1000, 1: 1/1000) in no particular format.
struct Input {
  AVFormatContext* format = avformat_alloc_context();
  Input() {
    for (int i = 0; i < 2; ++i) avformat_new_stream(format, nullptr)->time_base = {1, 1000};
  }
  ~Input() { avformat_free_context(format); }
};

struct Stamp {
  int stream;
  int64_t pts;
  int64_t dts;
  int64_t duration;
  int64_t expected_pts;  // after the adjustment
};

void expect_adjusted(const std::vector<Stamp>& stamps) {
  Input input;
  corvane::StampContinuity continuity(input.format);
  corvane::av::PacketPtr packet = corvane::av::make_packet();
  for (size_t i = 0; i < stamps.size(); ++i) {
    const Stamp& s = stamps[i];
    packet->stream_index = s.stream;
    packet->pts = s.pts;
    packet->dts = s.dts;
    packet->duration = s.duration;
    continuity.adjust(packet.get(), input.format->streams[s.stream]);
    EXPECT_EQ(packet->pts, s.expected_pts) << "packet " << i;
  }
}

constexpr int64_t kNone = AV_NOPTS_VALUE;

TEST(StampContinuity, EachStreamJoinsItsRestartWhereTheFirstLeftOff) {
  // Picture 40 ms, sound 20 ms; both start again at 0 after 2240 ms, the
  // picture first, while sound of before the restart still follows.
  expect_adjusted({{0, 2200, 2200, 40, 2200},
                   {1, 2200, 2200, 20, 2200},
                   {0, 0, 0, 40, 2240},       // the picture restarts: shifted by 2240
                   {1, 2220, 2220, 20, 2220},  // the sound's last before its restart stays
                   {1, 0, 0, 20, 2240},        // its restart takes the same shift
                   {0, 40, 40, 40, 2280},
                   {1, 20, 20, 20, 2260}});
}

TEST(StampContinuity, AStreamStartingAfterARestartTakesItsShift) {
  // Sound whose first packets were stamped from 0 though they came before
  // the rest (an Ogg page the demuxer could not stamp); the picture's first
  // packet follows, numbered like the sound after its restart.
  expect_adjusted({{1, 0, 0, 500, 0},
                   {1, 500, 500, 500, 500},
                   {1, -1000, -1000, 500, 1000},  // restart: shifted by 2000
                   {0, 0, 0, 40, 2000},           // the picture's first takes it
                   {1, -500, -500, 500, 1500},
                   {0, 40, 40, 40, 2040}});
}

TEST(StampContinuity, SoundBackBeforeTimeZeroShiftsThePictureAtOnce) {
  // As above, but the picture began within the sound's unstamped page: it
  // takes the shift from its next packet on, never going back itself.
  expect_adjusted({{1, 0, 0, 500, 0},
                   {1, 500, 500, 500, 500},
                   {0, 0, 0, 40, 0},
                   {1, -400, -400, 500, 1000},  // restart: shifted by 1400
                   {0, 40, 40, 40, 1440},
                   {1, 100, 100, 500, 1500}});
}

TEST(StampContinuity, ReorderedAndMixedStampsAreNoRestart) {
  // Presentation stamps only (B-frames reordered), then decoding stamps that
  // lag behind them; a gap ahead in a file without restarts stays a gap.
  expect_adjusted({{0, 0, kNone, 40, 0},
                   {0, 160, kNone, 40, 160},
                   {0, 80, kNone, 40, 80},
                   {0, 40, 0, 40, 40},
                   {0, 120, 40, 40, 120},
                   {0, 5200, 5200, 40, 5200}});
}

}  // namespace
