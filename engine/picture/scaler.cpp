#include "engine/picture/scaler.h"

#include <cstdlib>
#include <utility>

#include "engine/picture/letterbox.h"
#include "engine/picture/rotation.h"
#include "engine/run/thread_name.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace corvane {

namespace {

// Sizes at most a line apart: the picture is stretched to fill the frame.
bool within_a_line(int64_t size, int64_t target) { return std::llabs(size - target) <= 1; }

}  // namespace

SourcePicture stream_picture(const JobRecord& job, const AVStream* stream, const AVCodecContext* dec) {
  SourcePicture source;
  source.width = stream->codecpar->width;
  source.height = stream->codecpar->height;
  source.format = dec->pix_fmt;
  source.sample_aspect =
      pixel_shape(av_guess_sample_aspect_ratio(nullptr, const_cast<AVStream*>(stream), nullptr));
  source.colour = tagged_or_assumed(decoder_colour(dec), dec->pix_fmt, source.height);
  const int32_t turn = pixel_rotation(job, read_rotation(stream));
  if (turn == 90 || turn == 270) {
    std::swap(source.width, source.height);
    source.sample_aspect = av_inv_q(source.sample_aspect);
  }
  return source;
}

AVRational output_sample_aspect(const JobRecord& job, const SourcePicture& source, int width, int height) {
  if (!job.keep_source_size) return AVRational{1, 1};
  if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return source.sample_aspect;
  // Display shape kept: aspect x width / height as the source's.
  AVRational aspect{};
  av_reduce(&aspect.num, &aspect.den, int64_t{source.sample_aspect.num} * source.width * height,
            int64_t{source.sample_aspect.den} * source.height * width, 4096);
  return aspect;
}

bool needs_scaling(const JobRecord& job, const SourcePicture& source, AVPixelFormat target_format) {
  if (job.video_width == 0 || job.video_height == 0) return false;
  const bool square = av_cmp_q(source.sample_aspect, AVRational{1, 1}) == 0;
  return job.video_width != source.width || job.video_height != source.height || source.format != target_format ||
         (!square && !job.keep_source_size);
}

int make_scaler(JobRecord& job, const SourcePicture& source, const PictureColour& target, int threads) {
  // At a chosen size the output's pixels are square: the picture keeps the
  // shape it is shown in.
  const AVRational shape = job.keep_source_size ? AVRational{1, 1} : source.sample_aspect;
  const int64_t display_width = av_rescale(source.width, shape.num, shape.den);
  Letterbox box;
  if (!compute_letterbox(display_width, source.height, job.video_width, job.video_height, box)) {
    return AVERROR(EINVAL);
  }
  // At the source size an odd picture fills the even frame it was rounded up
  // to; the output's pixel shape keeps its display shape.
  if (job.keep_source_size && within_a_line(source.width, job.video_width) &&
      within_a_line(source.height, job.video_height)) {
    box = Letterbox{job.video_width, job.video_height, 0, 0};
  }
  job.letterbox = box;
  job.scaler.reset();
  av::SwsPtr scaler(sws_alloc_context());
  if (!scaler) return AVERROR(ENOMEM);
  SwsContext* sws = scaler.get();
  av_opt_set_int(sws, "srcw", source.width, 0);
  av_opt_set_int(sws, "srch", source.height, 0);
  av_opt_set_pixel_fmt(sws, "src_format", source.format, 0);
  av_opt_set_int(sws, "dstw", box.scaled_width, 0);
  av_opt_set_int(sws, "dsth", box.scaled_height, 0);
  av_opt_set_pixel_fmt(sws, "dst_format", AV_PIX_FMT_YUV420P, 0);
  av_opt_set_int(sws, "sws_flags", SWS_FAST_BILINEAR, 0);
  av_opt_set_int(sws, "threads", threads, 0);
  const ThreadNameScope slices_name(kPictureThread);
  int ret = sws_init_context(sws, nullptr, nullptr);
  if (ret < 0) return ret;
  // The source's matrix and range in, the output's out (RGB sources only use
  // the latter). A scaler that cannot convert them still scales. Between
  // BT.601 and BT.709 the scaler moves only the range and the matrix is
  // changed on its output.
  const bool yuv_source = source.colour.matrix != AVCOL_SPC_RGB;
  job.matrix_change = yuv_source ? matrix_change(source.colour.matrix, target.matrix) : MatrixChange{};
  const AVColorSpace in_matrix = yuv_source && !job.matrix_change.active ? source.colour.matrix : target.matrix;
  sws_setColorspaceDetails(sws, sws_getCoefficients(in_matrix), source.colour.range == AVCOL_RANGE_JPEG,
                           sws_getCoefficients(target.matrix), target.range == AVCOL_RANGE_JPEG, 0, 1 << 16, 1 << 16);
  job.scaler = std::move(scaler);
  return 0;
}

int prepare_scaler(JobRecord& job, EngineGlobals& globals) {
  job.scaler.reset();
  if (globals.video_stream_index < 0) return 0;
  const StreamSlot& slot = globals.stream_slots[globals.video_stream_index];
  AVCodecContext* dec = slot.decoder.get();
  const AVCodecContext* enc = slot.encoder.get();
  if (!dec || !enc) return 0;
  if (dec->pix_fmt == AV_PIX_FMT_NONE) dec->pix_fmt = AV_PIX_FMT_YUV420P;
  const SourcePicture source = stream_picture(job, globals.input_context->streams[globals.video_stream_index], dec);
  if (!needs_scaling(job, source, enc->pix_fmt)) return 0;
  return make_scaler(job, source, encoder_colour(enc), globals.threads.scaler_threads);
}

}  // namespace corvane
