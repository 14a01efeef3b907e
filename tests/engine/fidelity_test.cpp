// A converted file looks and sounds like its source: one row per kind of
// source users bring, each made at test time by the ffmpeg program and
// checked as a viewer would see it (display shape, colours, colour tags, the
// main track's pitch, level and length, flash and beep times), never by the
// code under test.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "engine/run/worker.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "worker_job.h"

namespace {

using namespace corvane::test;
using Args = std::vector<std::string>;

// Sources: a grey picture with a patch of RGB 200,60,40 in its middle, black
// with a flash (white) and a beep (1 kHz), tones.
std::string patch(const std::string& size, const std::string& sar = "1") {
  // The patch spans 3/8 to 5/8 of both sides. At 320x240 it covers x 120 to 200 and y 90 to 150,
  // so the 16x16 square that patch_rgb reads in the middle lies well inside it. setsar changes the
  // pixel shape and leaves the pixels alone.
  return "color=c=gray:size=" + size +
         ":rate=25:duration=1,drawbox=x=iw*3/8:y=ih*3/8:w=iw/4:h=ih/4:color=0xC83C28:t=fill,setsar=" + sar;
}
// The same patch coded as an HD picture is: by BT.709.
std::string hd_patch(const std::string& size) {
  // The box is drawn in RGB, so the one step to YUV is the scale filter's, where the matrix is
  // named.
  return "color=c=gray:size=" + size +
         ":rate=25:duration=1,format=rgb24,drawbox=x=iw*3/8:y=ih*3/8:w=iw/4:h=ih/4:color=0xC83C28:t=fill,"
         "scale=out_color_matrix=bt709:flags=accurate_rnd,format=yuv420p";
}
std::string flash(const std::string& size, double seconds, double at) {
  // Pictures are 0.04 s apart, so a flash at 1 s lasts from 1.00 to 1.16, five pictures. A time
  // past the end, such as 9 in a clip of 2.24 s, gives a clip with no flash. The quotes keep the
  // commas of between() from ending the filter.
  return "color=c=black:size=" + size + ":rate=25:duration=" + std::to_string(seconds) +
         ",drawbox=color=white:t=fill:enable='between(t," + std::to_string(at) + "," + std::to_string(at + 0.19) + ")'";
}
std::string beep(double seconds, double at) {
  // Like flash(), silent throughout when the time lies past the end. Half of full scale leaves
  // room for the lossy sound codecs some rows use.
  return "aevalsrc='if(between(t," + std::to_string(at) + "," + std::to_string(at + 0.2) +
         "),0.5*sin(2*PI*1000*t),0)':s=44100:d=" + std::to_string(seconds);
}
// Every channel a sine of 0.7 in phase: mixed into two they pass full scale.
std::string loud(int channels, const std::string& layout) {
  // One expression for each channel, parted by bars. Their number has to match the layout: 6 for
  // 5.1, 8 for 7.1.
  std::string expr;
  for (int i = 0; i < channels; ++i) expr += std::string(i ? "|" : "") + "0.7*sin(2*PI*300*t)";
  return "aevalsrc=" + expr + ":s=48000:d=4:c=" + layout;
}
// These go after the inputs and before the output name, because ffmpeg applies options to the next
// file on its command line.
const Args kH264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

Args concat(std::initializer_list<Args> parts) {
  // Keeps the order of the parts, which matters to ffmpeg, and lets a row put kH264 between its
  // own inputs and output.
  Args all;
  for (const Args& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// ---- What a viewer sees and hears, by ffprobe and the ffmpeg program ----

std::string video_field(const std::string& path, const std::string& field) {
  return probe_value({"-select_streams", "v:0", "-show_entries", "stream=" + field}, path);
}

AVRational pixel_aspect(const std::string& path) {
  // A shape that is absent, not a ratio or zero on either side counts as square pixels, so callers
  // can multiply by the result without a check.
  const std::string sar = video_field(path, "sample_aspect_ratio");
  const size_t colon = sar.find(':');
  const int num = colon == std::string::npos ? 0 : std::atoi(sar.c_str());
  const int den = colon == std::string::npos ? 0 : std::atoi(sar.c_str() + colon + 1);
  return num > 0 && den > 0 ? AVRational{num, den} : AVRational{1, 1};
}

// Width over height as shown: of the whole frame, or of the picture inside
// the black bars (found by cropdetect).
double display_aspect(const std::string& path) {
  // For a wide DVD this is 720 / 576 * 64 / 45 = 16/9. The coded size alone would give 1.25.
  return std::atof(video_field(path, "width").c_str()) * av_q2d(pixel_aspect(path)) /
         std::atof(video_field(path, "height").c_str());
}
double picture_aspect(const std::string& path) {
  // cropdetect writes its findings to the error stream at ffmpeg's normal log level, so this run
  // must not be made quieter. The limit of 24 lies above the 16 of limited-range black, so the
  // bars count as black even with slight coding noise.
  const std::string err =
      run_program("ffmpeg", {"-nostdin", "-i", path, "-frames:v", "5", "-vf", "cropdetect=limit=24:round=2:reset=0",
                             "-f", "null", "-"})
          .err;
  // The last report counts: with reset=0 the area only grows from picture to picture, so it holds
  // what all the pictures seen have shown. No report gives 0, which fails the shape checks.
  const size_t at = err.rfind("crop=");
  if (at == std::string::npos) return 0;
  int width = 0;
  int height = 0;
  std::sscanf(err.c_str() + at, "crop=%d:%d", &width, &height);
  return height > 0 ? width * av_q2d(pixel_aspect(path)) / height : 0;
}

// The first picture's luma as ffmpeg shows it (turned upright where the
// file says so), with its size.
struct Luma {
  // Rows from top to bottom, one byte a pixel. at() checks no bounds, so callers keep to width and
  // height; both are 0 when the picture could not be read.
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Luma shown_luma(const std::string& path) {
  // Raw output carries no size, so a second run asks showinfo for it. ffmpeg turns the picture
  // upright before the filters in both runs, so the size and the pixels agree.
  const std::string out = run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-vf",
                                                 "extractplanes=y", "-f", "rawvideo", "-"})
                              .out;
  Luma luma;
  luma.pixels.assign(out.begin(), out.end());
  const std::string info =
      run_program("ffmpeg", {"-nostdin", "-i", path, "-frames:v", "1", "-vf", "showinfo", "-f", "null", "-"}).err;
  const size_t at = info.find(" s:");
  if (at != std::string::npos) std::sscanf(info.c_str() + at, " s:%dx%d", &luma.width, &luma.height);
  // A size that does not fit the number of bytes would make at() read the wrong pixels or past the
  // end, so the result is then emptied.
  if (static_cast<size_t>(luma.width) * luma.height != luma.pixels.size()) luma = Luma{};
  return luma;
}

// Mean luma of the picture's outermost rows and columns.
std::array<double, 4> edge_luma(const Luma& luma) {
  // The share of the mean is added pixel by pixel. An empty picture runs neither loop and gives
  // four zeros, with no division by zero.
  std::array<double, 4> edges{};  // top, bottom, left, right
  for (int x = 0; x < luma.width; ++x) {
    edges[0] += luma.at(x, 0) / static_cast<double>(luma.width);
    edges[1] += luma.at(x, luma.height - 1) / static_cast<double>(luma.width);
  }
  for (int y = 0; y < luma.height; ++y) {
    edges[2] += luma.at(0, y) / static_cast<double>(luma.height);
    edges[3] += luma.at(luma.width - 1, y) / static_cast<double>(luma.height);
  }
  return edges;
}

// Where the bright marker is: its centre as a share of the width and height.
std::array<double, 2> bright_centre(const Luma& luma) {
  double x_sum = 0;
  double y_sum = 0;
  double count = 0;
  for (int y = 0; y < luma.height; ++y) {
    for (int x = 0; x < luma.width; ++x) {
      // Limited-range white is 235 and the grey around the marker about 126, so 200 parts them
      // with room for coding errors on both sides.
      if (luma.at(x, y) > 200) {
        x_sum += x;
        y_sum += y;
        ++count;
      }
    }
  }
  // No bright pixel gives -1, which no real position can be, so a caller can tell it from a marker
  // in the top left corner.
  if (count == 0) return {-1, -1};
  return {x_sum / count / luma.width, y_sum / count / luma.height};
}

// Spread of the luma in a square of half the height around the middle.
double middle_luma_spread(const Luma& luma) {
  // The spread is the standard deviation, the root of the mean square less the squared mean. A
  // flat picture gives 0, so a picture whose detail was lost scores low. At 1280x720 the square is
  // 360 wide, from x 460 to 820.
  const int side = luma.height / 2;
  double sum = 0;
  double squares = 0;
  for (int y = (luma.height - side) / 2; y < (luma.height + side) / 2; ++y) {
    for (int x = (luma.width - side) / 2; x < (luma.width + side) / 2; ++x) {
      sum += luma.at(x, y);
      squares += static_cast<double>(luma.at(x, y)) * luma.at(x, y);
    }
  }
  const double n = static_cast<double>(side) * side;
  // On a flat picture rounding can leave the difference a little below 0, and its root would not
  // be a number; the lower bound of 0 prevents that.
  return n > 0 ? std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n))) : 0;
}

// primaries/transfer/matrix/range as ffprobe names them.
std::string colour_tags(const std::string& path) {
  // Tags in one fixed order, so a row can compare them all at once, as with bt709/bt709/bt709/tv.
  return video_field(path, "color_primaries") + "/" + video_field(path, "color_transfer") + "/" +
         video_field(path, "color_space") + "/" + video_field(path, "color_range");
}

// Mean RGB of the patch in the middle of the first picture, read as a player
// does: by the file's matrix and range, or, untagged, BT.709 from 720 lines
// up and BT.601 below.
std::array<int, 3> patch_rgb(const std::string& path) {
  // ffprobe's names are turned into those the scale filter is given here: smpte170m and bt470bg
  // use the same BT.601 weights. The height decides just when the file names no matrix.
  std::string matrix = video_field(path, "color_space");
  const int height = std::atoi(video_field(path, "height").c_str());
  if (matrix == "unknown" || matrix.empty()) matrix = height >= 720 ? "bt709" : "bt601";
  if (matrix == "smpte170m" || matrix == "bt470bg") matrix = "bt601";
  const std::string range = video_field(path, "color_range") == "pc" ? "full" : "tv";
  // The colours are converted before the crop, so the square is cut from finished RGB pixels. It
  // is centred in the picture and 16 wide, away from the patch's edges where chroma blends with
  // the grey.
  const std::string filter = "scale=in_color_matrix=" + matrix + ":in_range=" + range +
                             ":flags=accurate_rnd+full_chroma_int,format=rgb24,crop=16:16:iw/2-8:ih/2-8";
  const std::string raw =
      run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-vf", filter, "-f",
                             "rawvideo", "-"})
          .out;
  std::array<long, 3> sum{};
  for (size_t i = 0; i + 2 < raw.size(); i += 3) {
    for (int c = 0; c < 3; ++c) sum[c] += static_cast<unsigned char>(raw[i + c]);
  }
  const long pixels = static_cast<long>(raw.size() / 3);
  // A file that gave no picture returns -1 for each colour, far enough from the patch to fail the
  // check, and the division below is not reached.
  if (pixels == 0) return {-1, -1, -1};
  return {static_cast<int>(sum[0] / pixels), static_cast<int>(sum[1] / pixels), static_cast<int>(sum[2] / pixels)};
}

// The first sound track decoded as 16-bit samples of `channels` channels.
std::vector<int16_t> sound_samples(const std::string& path, int channels) {
  const std::string raw = run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-vn", "-ac",
                                                 std::to_string(channels), "-f", "s16le", "-"})
                              .out;
  // A lone last byte is dropped by the division. The bytes are copied into real int16_t storage,
  // since the text buffer is not one that may be read as such.
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  return samples;
}

struct Level {
  // The starting values describe silence: with no samples, or zeros alone, rms_db stays at -200
  // and the logarithm of 0 is never taken.
  double peak = 0;   // of full scale
  long clipped = 0;  // samples at full scale
  double rms_db = -200;
};
// Both channels go into one mean. A sine of 0.5 in the centre alone, mixed into each side at
// 0.707, has an RMS of 0.5 * 0.707 / 1.414 = 0.25, which is -12 dB; the surround centre row
// expects that.
Level sound_level(const std::string& path) {
  const std::vector<int16_t> samples = sound_samples(path, 2);
  Level level;
  double energy = 0;
  for (const int16_t s : samples) {
    level.peak = std::max(level.peak, std::abs(s) / 32768.0);
    // Needed beside the peak: 32767 / 32768 is still below 1.0, so sound cut off at the positive
    // end would pass a check of the peak alone.
    if (s >= 32767 || s <= -32767) ++level.clipped;
    energy += static_cast<double>(s) * s;
  }
  if (!samples.empty() && energy > 0)
    level.rms_db = 20 * std::log10(std::sqrt(energy / static_cast<double>(samples.size())) / 32768);
  return level;
}

// The main track's pitch, from its zero crossings.
double sound_frequency(const std::string& path) {
  const std::vector<int16_t> samples = sound_samples(path, 1);
  long crossings = 0;
  // A sine changes sign twice a period. 440 Hz over 2 s crosses about 1760 times, and 1760 / 2 / 2
  // is 440 again. Zero counts as positive, so a sample of exactly 0 does not add a crossing of its
  // own.
  for (size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  // The samples were decoded without a change of rate, so the file's own rate turns their number
  // into seconds.
  const double seconds =
      static_cast<double>(samples.size()) /
      std::atof(probe_value({"-select_streams", "a:0", "-show_entries", "stream=sample_rate"}, path).c_str());
  return seconds > 0 ? static_cast<double>(crossings) / 2.0 / seconds : 0;
}

double sound_seconds(const std::string& path) {
  // Length by decoded samples, not by what the container claims. The narrowband row allows 1024
  // samples at 44100, about 0.023 s, which is one AAC frame.
  return static_cast<double>(audio_sample_count(path)) /
         std::atof(probe_value({"-select_streams", "a:0", "-show_entries", "stream=sample_rate"}, path).c_str());
}

// Pictures the idet filter takes for interlaced, of all it saw.
double interlaced_share(const std::string& path) {
  const std::string err =
      run_program("ffmpeg", {"-nostdin", "-i", path, "-an", "-vf", "idet", "-f", "null", "-"}).err;
  // idet prints its totals when the run ends, on the error stream, and the last such line is the
  // one read.
  const size_t at = err.rfind("Multi frame detection:");
  if (at == std::string::npos) return -1;
  int tff = 0, bff = 0, progressive = 0, undetermined = 0;
  std::sscanf(err.c_str() + at, "Multi frame detection: TFF: %d BFF: %d Progressive: %d Undetermined: %d", &tff,
              &bff, &progressive, &undetermined);
  // Undetermined pictures count in the total, so they lower the share: 48 interlaced and 2
  // undetermined of 50 give 0.96.
  const int all = tff + bff + progressive + undetermined;
  return all > 0 ? static_cast<double>(tff + bff) / all : -1;
}

void expect_patch_colour(const std::string& output, int tolerance = 4) {
  // A tolerance of 4 still tells the matrices apart: the patch coded by BT.601 but read by BT.709
  // would come out near 212, 72, 37.
  const std::array<int, 3> rgb = patch_rgb(output);
  EXPECT_NEAR(rgb[0], 200, tolerance);
  EXPECT_NEAR(rgb[1], 60, tolerance);
  EXPECT_NEAR(rgb[2], 40, tolerance);
}

void expect_tagged(const std::string& output) {
  // The four tags are searched as one text, so a single unknown among them fails the row, and the
  // message shows them all.
  const std::string tags = colour_tags(output);
  EXPECT_EQ(tags.find("unknown"), std::string::npos) << tags;
}

// HLG greys: bands of these signal levels across the picture.
constexpr std::array<double, 5> kHlgBands = {0.05, 0.15, 0.3, 0.5, 0.75};
std::string hlg_bands() {
  // Built from the last band inwards: the first test that holds wins.
  std::string nested = std::to_string(kHlgBands.back());
  // The index is unsigned, so it is tested before it is lowered: with five bands it runs 3, 2, 1,
  // 0 and stops without wrapping. Band 0 ends up outermost, and at a width of 320 its test holds
  // for X below 64.
  for (size_t i = kHlgBands.size() - 1; i-- > 0;) {
    nested = "if(lt(X," + std::to_string(i + 1) + "*W/5)," + std::to_string(kHlgBands[i]) + "," + nested + ")";
  }
  // In 10-bit limited range black is 64 and white 940, so a signal of 0.5 is coded as 502. Chroma
  // at 512 is neutral and keeps the bands grey.
  return "nullsrc=size=320x240:rate=25:duration=1,format=yuv420p10le,geq=lum='64+876*" + nested + "':cb=512:cr=512";
}

// What an SDR screen should show for an HLG grey, by the BT.2100 formulas:
// the signal to scene light, the HLG display (system gamma 1.2) with SDR
// white at 1/3 of its scene peak, mobius above 0.3, then BT.709 (BT.1886).
double hlg_reference(double signal) {
  // With b and c derived from a, the two branches meet at a signal of 0.5: 0.25 / 3 and (4a + b) /
  // 12 are both 1/12.
  const double a = 0.17883277;
  const double b = 1 - 4 * a;
  const double c = 0.5 - a * std::log(4 * a);
  const double scene = signal <= 0.5 ? signal * signal / 3 : (std::exp((signal - c) / a) + b) / 12;
  // Scaled so that a scene light of 1/3 gives 1, the SDR white. Full signal then gives 3 to the
  // power of 1.2, about 3.74, which is the peak below.
  double light = std::pow(3 * scene, 1.2);
  const double peak = std::pow(3.0, 1.2);
  const double j = 0.3;
  if (light > j) {
    // The two terms shape a curve that leaves 0.3 at 0.3 and brings the peak of about 3.74 down to
    // 1, so highlights are squeezed into the range above the knee and darker greys stay untouched.
    const double ma = -j * j * (peak - 1) / (j * j - 2 * j + peak);
    const double mb = (j * j - 2 * j * peak + peak) / (peak - 1);
    light = (mb * mb + 2 * mb * j + j * j) / (mb - ma) * (light + ma) / (light + mb);
  }
  // For a signal of 0.5 the light is 0.25 to the power of 1.2, about 0.19 and below the knee. Its
  // 2.4th root is 0.5, so the expected grey is 127.5.
  return 255 * std::pow(light, 1 / 2.4);
}

// Each band's grey in the output (8-bit limited range, as RGB) against the
// reference for the signal the source really holds (10-bit limited range).
void expect_hlg_greys(const std::string& in, const std::string& out) {
  // Reads the first picture's luma and averages a block of 16 by 40 pixels in every band. The
  // bytes argument has to match the format: 2 for gray10le, 1 for gray.
  const auto band_means = [](const std::string& path, const std::string& format, int bytes) {
    const std::string raw = run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-vf",
                                                   "extractplanes=y,format=" + format, "-f", "rawvideo", "-"})
                                .out;
    std::vector<double> means;
    const int width = 320;
    for (size_t band = 0; band < kHlgBands.size(); ++band) {
      double sum = 0;
      int count = 0;
      // At 320 wide the centres are 32, 96, 160, 224 and 288. Each block stays 24 pixels clear of
      // the band's edges, where scaling and compression mix neighbours.
      const int centre = static_cast<int>((2 * band + 1) * width / (2 * kHlgBands.size()));
      for (int y = 100; y < 140; ++y) {
        for (int x = centre - 8; x < centre + 8; ++x) {
          const size_t at = (static_cast<size_t>(y) * width + x) * bytes;
          // Too little data gives an empty list, which the size assertions below turn into a
          // failure instead of a read past the end.
          if (at + bytes > raw.size()) return std::vector<double>{};
          // The 10-bit samples come as two bytes, the low one first.
          sum += bytes == 2 ? (static_cast<unsigned char>(raw[at]) | static_cast<unsigned char>(raw[at + 1]) << 8)
                            : static_cast<unsigned char>(raw[at]);
          ++count;
        }
      }
      means.push_back(sum / count);
    }
    return means;
  };
  // The source is measured too, so rounding or loss in making it does not count against the
  // conversion.
  const std::vector<double> source = band_means(in, "gray10le", 2);
  const std::vector<double> output = band_means(out, "gray", 1);
  ASSERT_EQ(source.size(), kHlgBands.size());
  ASSERT_EQ(output.size(), kHlgBands.size());
  for (size_t band = 0; band < kHlgBands.size(); ++band) {
    // A source value of 502 gives a signal of 0.5. The output's 16 to 235 is stretched to 0 to 255
    // before it meets the reference, so 126 reads as about 128.
    const double signal = (source[band] - 64) / 876;
    EXPECT_NEAR((output[band] - 16) * 255 / 219, hlg_reference(signal), 3) << "HLG signal " << signal;
  }
}

// 2 s of moving pictures, 25 interlaced frames a second, this field first.
std::string interlaced(const std::string& first) {
  // Two pictures of a 50 per second clip are woven into one frame, so its odd and even lines show
  // different moments and moving edges comb. The name has to be top or bottom, as it completes the
  // filter's mode, and setfield marks the frames to match.
  return "testsrc2=size=720x576:rate=50:duration=2,tinterlace=mode=interleave_" + first + ",setfield=" +
         (first == "top" ? "tff" : "bff");
}

// Combed source, progressive output: every picture kept at its time.
void expect_deinterlaced(const std::string& in, const std::string& out) {
  // Checked first, because a source that was not combed would let the output pass without any
  // deinterlacing.
  ASSERT_GT(interlaced_share(in), 0.9);
  EXPECT_LT(interlaced_share(out), 0.1);
  // One picture for each frame, not one for each field, which would double the number. The 5 ms
  // allowed for the length is far less than the 40 ms of a picture.
  EXPECT_EQ(video_frame_count(out), video_frame_count(in));
  EXPECT_NEAR(duration_seconds(out), duration_seconds(in), 0.005);
}

// Flash and beep of the source's second part (from `after` on) together.
void expect_together(const std::string& output, double flash_at, double after) {
  // The flash may be off by one picture at 25 a second. The beep is compared with the flash found,
  // not with the time expected, so a shift common to both does not count as lost sync.
  const double flash = flash_seconds(output, after);
  const double beep = beep_seconds(output, after);
  EXPECT_NEAR(flash, flash_at, 0.041);
  EXPECT_NEAR(beep - flash, 0, 0.07) << "flash " << flash << " beep " << beep;
  EXPECT_EQ(decode_errors(output), "");
}

// Two Matroska files written as live streams joined into one: the second's
// clusters follow the first's in one segment, their stamps starting at 0 again.
bool join_clusters(const std::string& first, const std::string& second, const std::string& joined) {
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string a = read(first);
  const std::string b = read(second);
  // Everything before the second file's first cluster, its header included, is left out. The first
  // file is taken whole, so its header describes the joined stream.
  const size_t cluster = b.find("\x1F\x43\xB6\x75");
  // Without this a missing first file or a second one with no cluster would go on to substr, which
  // throws for a position past the end.
  if (a.empty() || cluster == std::string::npos) return false;
  std::ofstream out(joined, std::ios::binary);
  out << a << b.substr(cluster);
  return static_cast<bool>(out);
}

// One line of the table. Rows fill it by position, so a new field belongs after those the rows
// give or needs a value in each row. The source has to be the name the last make step writes.
struct Row {
  const char* kind;
  const char* source;             // made in the scratch folder by `make`
  std::vector<Args> make;         // ffmpeg runs; "@" starts a name in the folder
  int width = 320;                // 0: the source's size
  int height = 240;
  int video_kbps = 400;           // 0: the same as the source
  std::function<void(const std::string& source, const std::string& output)> check;
};

// googletest finds this by the type of its argument, so it has to stay in the namespace of Row.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.kind; }

const std::vector<Row>& rows() {
  // Built on the first call and kept for the whole run, so the reference stays valid. Building it
  // makes no files; the make steps run inside the test of their row.
  static const std::vector<Row> table = {
      {"WideDvdAtChosenSize", "dvd_wide.mpg", {{"-f", "lavfi", "-i", patch("720x576", "64/45"), "-c:v", "mpeg2video", "-q:v", "2", "@dvd_wide.mpg"}},
       1280, 720, 2000,
       [](const std::string&, const std::string& out) {
         // Source and target are both 16:9, so the picture must fill the frame: the shape is
         // checked with and without bars, and both have to agree.
         EXPECT_NEAR(display_aspect(out), 16.0 / 9, 0.01);
         EXPECT_NEAR(picture_aspect(out), 16.0 / 9, 0.02);
       }},
      {"NarrowDvdAtChosenSize", "dvd_43.mpg", {{"-f", "lavfi", "-i", patch("720x576", "16/15"), "-c:v", "mpeg2video", "-q:v", "2", "@dvd_43.mpg"}},
       1280, 720, 2000,
       [](const std::string&, const std::string& out) {
         // 720 / 576 * 16 / 15 is 4/3, so the frame is 16:9 but the picture inside it is not: at
         // 1280x720 it is 960 wide between two bars.
         EXPECT_NEAR(display_aspect(out), 16.0 / 9, 0.01);
         EXPECT_NEAR(picture_aspect(out), 4.0 / 3, 0.02);
       }},
      {"HdvAtChosenSize", "hdv.mkv", {concat({{"-f", "lavfi", "-i", patch("1440x1080", "4/3")}, kH264, {"@hdv.mkv"}})},
       1280, 720, 2000,
       [](const std::string&, const std::string& out) {
         // 1440 / 1080 * 4 / 3 is 16/9. Taken for square pixels, the picture would be 4:3 and get
         // bars.
         EXPECT_NEAR(display_aspect(out), 16.0 / 9, 0.01);
         EXPECT_NEAR(picture_aspect(out), 16.0 / 9, 0.02);
       }},
      {"DvdKeepsItsShapeAtItsSize", "dvd_wide_kept.mpg", {{"-f", "lavfi", "-i", patch("720x576", "64/45"), "-c:v", "mpeg2video", "-q:v", "2", "@dvd_wide_kept.mpg"}},
       0, 0, 2000,
       [](const std::string&, const std::string& out) { EXPECT_NEAR(display_aspect(out), 16.0 / 9, 0.01); }},
      {"MovPixelShapeAtItsSize", "pasp.mov", {{"-f", "lavfi", "-i", patch("480x360", "4/3"), "-c:v", "prores_ks", "@pasp.mov"}},
       0, 0, 2000,
       [](const std::string& in, const std::string& out) {
         // First makes sure that the container kept the pixel shape, as otherwise the source would
         // be plain 4:3.
         ASSERT_NEAR(display_aspect(in), 16.0 / 9, 0.01);
         EXPECT_NEAR(display_aspect(out), 16.0 / 9, 0.01);
       }},
      {"MatroskaDisplaySizeOverTheCodecs", "display_size.mkv",
       {concat({{"-f", "lavfi", "-i", patch("720x576")}, kH264, {"@square.mp4"}}),
        {"-i", "@square.mp4", "-c", "copy", "-aspect", "16:9", "@display_size.mkv"}},
       0, 0, 2000,
       [](const std::string& in, const std::string& out) {
         // The copied H.264 stream still says square pixels, which makes 1.25; the 16:9 was set on
         // the container alone. This confirms that the source is shown by the container's shape.
         ASSERT_NEAR(display_aspect(in), 16.0 / 9, 0.01);
         EXPECT_NEAR(display_aspect(out), 16.0 / 9, 0.01);
       }},
      {"OddSizeFillsItsFrame", "odd.mkv",
       {{"-f", "lavfi", "-i", "color=c=gray:size=322x242:rate=25:duration=1,scale=321:241,setsar=1", "-pix_fmt", "yuv420p", "-c:v", "ffv1", "@odd.mkv"}},
       0, 0, 2000,
       [](const std::string& in, const std::string& out) {
         // The expected grey of 126 is 128 in limited range, 16 + 128 * 219 / 255. A padded row or
         // column would be near 16 and fall far outside the 6 allowed.
         const Luma luma = shown_luma(out);
         EXPECT_EQ(luma.width, 322);
         EXPECT_EQ(luma.height, 242);
         for (const double edge : edge_luma(luma)) EXPECT_NEAR(edge, 126, 6);  // grey, no black line
         // 321 / 241 is 1.3320 and 322 / 242 is 1.3306, so rounding both sides up stays within
         // 0.002.
         EXPECT_NEAR(display_aspect(out), display_aspect(in), 0.002);
       }},
      {"RotatedClipAtChosenSize", "turned.mp4",
       {concat({{"-f", "lavfi", "-i", "color=c=gray:size=320x180:rate=25:duration=1,drawbox=x=0:y=0:w=40:h=40:color=white:t=fill"}, kH264, {"@upright.mp4"}}),
        {"-i", "@upright.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90", "@turned.mp4"}},
       320, 240, 400,
       [](const std::string& in, const std::string& out) {
         // The source must carry a rotation for the row to mean anything. The output must carry
         // none: its pictures are already upright, and a player would turn them a second time.
         ASSERT_NE(video_rotation(in), "");
         EXPECT_EQ(video_rotation(out), "");
         EXPECT_NEAR(display_aspect(out), 4.0 / 3, 0.01);
         EXPECT_NEAR(picture_aspect(out), 180.0 / 320, 0.03);  // the portrait picture, pillarboxed
         // The marker where the source shows it, in the same quarter of the picture.
         const std::array<double, 2> shown = bright_centre(shown_luma(in));
         const std::array<double, 2> turned = bright_centre(shown_luma(out));
         // A negative centre means that no marker was found in the source, and the comparison of
         // quarters below would then mean nothing.
         ASSERT_GE(shown[0], 0);
         EXPECT_EQ(turned[0] > 0.5, shown[0] > 0.5);
         EXPECT_EQ(turned[1] > 0.5, shown[1] > 0.5);
       }},
      {"StandardColourScaledToHd", "sd.mp4", {concat({{"-f", "lavfi", "-i", patch("720x576")}, kH264, {"@sd.mp4"}})},
       1280, 720, 2000,
       [](const std::string&, const std::string& out) {
         // The untagged source has 576 lines and is read by BT.601, while an untagged output of
         // 720 lines would be read by BT.709. The tags have to be there, and the pixels have to
         // match them.
         expect_tagged(out);
         expect_patch_colour(out);
       }},
      {"HdColourScaledToSd", "hd.mp4",
       {concat({{"-f", "lavfi", "-i", hd_patch("1280x720")}, kH264, {"@hd.mp4"}})},
       640, 360, 2000,
       [](const std::string&, const std::string& out) {
         // The opposite crossing: 720 untagged lines are read by BT.709, 360 by BT.601.
         expect_tagged(out);
         expect_patch_colour(out);
       }},
      {"FullRangeRawVideo", "full.y4m", {{"-f", "lavfi", "-i", patch("320x240") + ",scale=out_range=full,format=yuv420p", "-color_range", "pc", "-strict", "-1", "@full.y4m"}},
       0, 0, 2000,
       [](const std::string&, const std::string& out) {
         // Full-range values taken for limited ones would stretch the colours and bring the
         // patch's red to about 212, past the tolerance.
         expect_tagged(out);
         expect_patch_colour(out);
       }},
      {"HdrToneMapped", "hdr.mp4",
       {concat({{"-f", "lavfi", "-i", patch("640x360") + ",format=gbrpf32le,zscale=tin=bt709:t=smpte2084:pin=bt709:p=bt2020:min=bt709:m=bt2020nc:npl=100:rin=full:r=tv,format=yuv420p10le"},
                {"-c:v", "libx264", "-preset", "ultrafast", "-color_primaries", "bt2020", "-color_trc", "smpte2084", "-colorspace", "bt2020nc", "@hdr.mp4"}})},
       640, 360, 2000,
       [](const std::string&, const std::string& out) {
         // The exact tags are compared here: HDR tags left on a picture already mapped would make
         // a player map it again.
         EXPECT_EQ(colour_tags(out), "bt709/bt709/bt709/tv");
         // Tone mapping leaves what SDR can show nearly as it was.
         expect_patch_colour(out, 15);
       }},
      {"HlgGreysAsTheReference", "hlg.mp4",
       {{"-f", "lavfi", "-i", hlg_bands(), "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-color_primaries", "bt2020",
         "-color_trc", "arib-std-b67", "-colorspace", "bt2020nc", "@hlg.mp4"}},
       320, 240, 2000, expect_hlg_greys},
      {"LowRateSlideAtTheSourceRate", "slide.mp4", {concat({{"-f", "lavfi", "-i", patch("720x576")}, kH264, {"@slide.mp4"}})},
       0, 0, 0,
       [](const std::string&, const std::string& out) { expect_patch_colour(out); }},
      {"TinyLowRateEnlarged", "tiny.mp4",
       {concat({{"-f", "lavfi", "-i", "testsrc2=size=16x16:rate=25:duration=2"}, kH264, {"-b:v", "3k", "@tiny.mp4"}})},
       1280, 720, 0,
       [](const std::string&, const std::string& out) { EXPECT_GT(middle_luma_spread(shown_luma(out)), 20); }},
      {"InterlacedMpeg2", "interlaced.mpg",
       {{"-f", "lavfi", "-i", interlaced("top"), "-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "1", "-b:v", "8M", "@interlaced.mpg"}},
       0, 0, 4000, expect_deinterlaced},
      {"InterlacedH264Mbaff", "mbaff.mkv",
       {concat({{"-f", "lavfi", "-i", interlaced("top")}, kH264, {"-flags", "+ildct+ilme", "-x264-params", "tff=1", "@mbaff.mkv"}})},
       0, 0, 4000, expect_deinterlaced},
      {"InterlacedDv", "dv.dv", {{"-f", "lavfi", "-i", interlaced("bottom"), "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "@dv.dv"}},
       0, 0, 4000, expect_deinterlaced},
      {"DefaultTrackAfterACommentary", "tracks.mkv",
       {concat({{"-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=2", "-f", "lavfi", "-i", "sine=frequency=880:duration=2",
                 "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-map", "0", "-map", "1", "-map", "2"}, kH264,
                {"-c:a", "aac", "-disposition:a:0", "comment", "-disposition:a:1", "default", "@tracks.mkv"}})},
       160, 120, 400,
       [](const std::string&, const std::string& out) { EXPECT_NEAR(sound_frequency(out), 440, 10); }},
      {"LoudSurroundFlac", "flac51.mkv", {concat({{"-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=4", "-f", "lavfi", "-i", loud(6, "5.1")}, kH264, {"-c:a", "flac", "@flac51.mkv"}})},
       160, 120, 400,
       [](const std::string&, const std::string& out) {
         // Three limits together: nothing at full scale, a peak below it, and a floor of -7 dB so
         // that turning the sound far down does not pass. A full-scale sine would be at -3 dB.
         const Level level = sound_level(out);
         EXPECT_EQ(level.clipped, 0);
         EXPECT_LT(level.peak, 1.0);
         EXPECT_GT(level.rms_db, -7);
       }},
      {"LoudSevenOnePcm", "pcm71.mkv", {concat({{"-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=4", "-f", "lavfi", "-i", loud(8, "7.1")}, kH264, {"-c:a", "pcm_s16le", "@pcm71.mkv"}})},
       160, 120, 400,
       [](const std::string&, const std::string& out) {
         // Eight channels add up to more than six, which asks more of the mix; the samples come in
         // as 16-bit integers.
         const Level level = sound_level(out);
         EXPECT_EQ(level.clipped, 0);
         EXPECT_LT(level.peak, 1.0);
       }},
      {"LoudSevenOneAac", "aac71.mp4", {concat({{"-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=4", "-f", "lavfi", "-i", loud(8, "7.1")}, kH264, {"-c:a", "aac", "-b:a", "384k", "@aac71.mp4"}})},
       160, 120, 400,
       [](const std::string&, const std::string& out) {
         // The same mix from AAC, which ffmpeg's own decoder gives as floating point samples, so
         // the mix starts from another sample format.
         const Level level = sound_level(out);
         EXPECT_EQ(level.clipped, 0);
         EXPECT_LT(level.peak, 1.0);
       }},
      {"SurroundCentreKeepsItsLevel", "centre51.mkv",
       {concat({{"-f", "lavfi", "-i", "color=c=gray:size=160x120:rate=25:duration=4", "-f", "lavfi", "-i", "aevalsrc=0|0|0.5*sin(2*PI*300*t)|0|0|0:s=48000:d=4:c=5.1"}, kH264, {"-c:a", "flac", "@centre51.mkv"}})},
       160, 120, 400,
       [](const std::string&, const std::string& out) { EXPECT_NEAR(sound_level(out).rms_db, -12, 0.5); }},
      {"MonoNarrowbandSoundLength", "mono8k.mp4",
       {concat({{"-f", "lavfi", "-i", "color=c=black:size=160x120:rate=25:duration=4", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=4"}, kH264, {"-c:a", "aac", "-ac", "1", "@mono8k.mp4"}})},
       160, 120, 400,
       [](const std::string&, const std::string& out) { EXPECT_NEAR(sound_seconds(out), 4.0, 1024.0 / 44100); }},
      {"MatroskaStampsRestart", "restart.mkv",
       {concat({{"-f", "lavfi", "-i", flash("320x240", 2.24, 9), "-f", "lavfi", "-i", beep(2.24, 9), "-ac", "2"}, kH264, {"-g", "25", "-c:a", "pcm_s16le", "-live", "1", "@first.mkv"}}),
        concat({{"-f", "lavfi", "-i", flash("320x240", 3.6, 1), "-f", "lavfi", "-i", beep(3.6, 1), "-ac", "2"}, kH264, {"-g", "25", "-c:a", "pcm_s16le", "-live", "1", "@second.mkv"}}),
        {"join", "@first.mkv", "@second.mkv", "@restart.mkv"}},
       320, 240, 400,
       [](const std::string&, const std::string& out) {
         // The second part starts where the first ends: its flash at 1 s lands at 2.24 + 1 = 3.24
         // s, and the whole lasts 2.24 + 3.6 = 5.84 s. The first part has neither flash nor beep.
         expect_together(out, 3.24, 1);
         EXPECT_NEAR(duration_seconds(out), 5.84, 0.05);
       }},
      {"OggSoundBeforeItsPicture", "early_sound.ogg",
       {{"-f", "lavfi", "-i", flash("320x240", 3, 1) + ",noise=alls=8:allf=t", "-itsoffset", "-2", "-f", "lavfi", "-i", beep(5, 3), "-ac", "2",
         "-c:v", "libtheora", "-c:a", "libvorbis", "@early_sound.ogg"}},
       320, 240, 400,
       [](const std::string&, const std::string& out) {
         // The sound's first 2 s come before the first picture.
         expect_together(out, 3, 0);
         // The sound runs from -2 to 3 s, so the output lasts 5 s and its picture track 3 s.
         // Shifted by the same 2 s, the flash made at 1 s and the beep at 3 s into its track both
         // fall at 3 s.
         EXPECT_NEAR(duration_seconds(out), 5, 0.05);
         EXPECT_NEAR(std::atof(video_field(out, "duration").c_str()), 3, 0.05);
       }},
      {"TransportStreamChangesSize", "size_change.ts",
       {concat({{"-f", "lavfi", "-i", flash("320x240", 2, 9), "-f", "lavfi", "-i", beep(2, 9), "-ac", "2"}, kH264, {"-c:a", "aac", "@first.ts"}}),
        concat({{"-f", "lavfi", "-i", flash("640x360", 3, 1), "-f", "lavfi", "-i", beep(3, 1), "-ac", "2"}, kH264, {"-c:a", "aac", "@second.ts"}}),
        {"cat", "@first.ts", "@second.ts", "@size_change.ts"}},
       320, 240, 400,
       [](const std::string&, const std::string& out) { expect_together(out, 3, 1); }},
      {"AviMpeg4WithBFramesAndAc3", "mpeg4.avi",
       {{"-f", "lavfi", "-i", flash("320x240", 3, 2), "-f", "lavfi", "-i", beep(3, 2), "-ac", "2", "-c:v", "mpeg4", "-bf", "2", "-q:v", "3", "-c:a", "ac3", "@mpeg4.avi"}},
       320, 240, 400,
       [](const std::string&, const std::string& out) {
         // Pictures stored out of order for the B frames must not delay the start: the first one
         // has to be at 0 and the flash still at 2 s.
         expect_together(out, 2, 0);
         EXPECT_NEAR(start_seconds(out, "v:0"), 0, 0.001);
       }},
      {"PngCodedMovie", "png.mov", {{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-c:v", "png", "@png.mov"}},
       160, 120, 400,
       [](const std::string&, const std::string& out) { EXPECT_EQ(video_frame_count(out), 10); }},
      {"Mpeg1MarkedVariableRate", "vbr.mpg",
       {{"-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25:duration=4,noise=alls=30:allf=t", "-c:v", "mpeg1video", "-q:v", "8", "@vbr.mpg"}},
       0, 0, 0,
       [](const std::string& in, const std::string& out) {
         // A rate of 0 asks for the source's own, which a stream marked as variable does not state
         // plainly. A figure taken far too high would show up as a file more than twice the
         // source's size.
         EXPECT_LT(std::filesystem::file_size(out), 2 * std::filesystem::file_size(in));
       }},
  };
  return table;
}

// Runs one make step: ffmpeg, or joining files.
bool make_step(Args args, const std::string& folder) {
  // The list is taken by value, so names can be replaced here while the table stays as it is for
  // other runs. The sign counts at the start of an argument alone: @odd.mkv becomes odd.mkv inside
  // the folder.
  for (std::string& arg : args) {
    if (!arg.empty() && arg[0] == '@') arg = folder + "/" + arg.substr(1);
  }
  // join and cat are words of this table, not programs. Both expect two inputs and then the
  // output, so args[3] has to exist.
  if (args[0] == "join") return join_clusters(args[1], args[2], args[3]);
  if (args[0] == "cat") {
    std::ofstream out(args[3], std::ios::binary);
    // Inserting a stream buffer that yields no characters marks the output as failed, so a missing
    // or empty input makes this step return false.
    for (int i = 1; i <= 2; ++i) out << std::ifstream(args[i], std::ios::binary).rdbuf();
    return static_cast<bool>(out);
  }
  // These come before the row's own arguments. -nostdin keeps ffmpeg from waiting for keys, and -y
  // lets it replace a file without asking.
  Args ffmpeg = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  ffmpeg.insert(ffmpeg.end(), args.begin(), args.end());
  return run_program("ffmpeg", ffmpeg).exit_code == 0;
}

class Fidelity : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
  ScratchFolder scratch_;
  // Made from scratch_, so it has to stay declared after it. Each row gets a fixture and folder of
  // its own, and so file names used by two rows, such as first.mkv and first.ts, could not clash.
  const std::filesystem::path folder_{scratch_.path()};
};

TEST_P(Fidelity, OutputLooksAndSoundsLikeTheSource) {
  const Row& row = GetParam();
  // The steps run in order, as later ones read what earlier ones wrote. The first failure ends the
  // test and names the step's last argument, its output.
  for (const Args& step : row.make) ASSERT_TRUE(make_step(step, folder_.string())) << step.back();
  const std::string source = (folder_ / row.source).string();
  corvane::BatchTargets targets = test_targets();
  // A width of 0 in the row means the source's size; the zeros passed on as width and height are
  // then not the size to use.
  targets.keep_source_size = row.width == 0;
  targets.video_width = row.width;
  targets.video_height = row.height;
  targets.video_bit_rate = row.video_kbps * 1000;
  const auto outputs = fill_job({source}, folder_, targets);
  // Called directly on the test's thread, so the job's status can be read as soon as it returns.
  corvane::convert_worker(corvane::job_record());
  // Has to come before the check, which would otherwise probe an output that may be absent or
  // incomplete and hide the reason the job gives.
  ASSERT_EQ(corvane::job_record().file_status[0].load(), corvane::kFileDone) << corvane::job_record().failure_reasons[0];
  row.check(source, outputs[0]);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Fidelity, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& param_info) {
                           // The kind becomes part of the test's name, so it has to be unique in
                           // the table and made of letters and digits.
                           return std::string(param_info.param.kind);
                         });

}  // namespace
