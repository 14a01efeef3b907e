#include "engine/run/chunk_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/input/decode_packet.h"
#include "engine/input/local_file.h"
#include "engine/picture/picture_path.h"
#include "engine/picture/scaler.h"
#include "engine/run/stage.h"
#include "engine/run/thread_name.h"
#include "engine/run/worker_setup.h"
#include "engine/timing/frame_duration.h"

namespace corvane {
namespace {

// What the picture path and the encoder's settings read from a record.
void copy_picture_settings(const JobRecord& from, JobRecord& to) {
  to.video_codec_id = from.video_codec_id;
  to.keep_source_size = from.keep_source_size;
  to.video_bit_rate = from.video_bit_rate;
  to.video_width = from.video_width;
  to.video_height = from.video_height;
  to.source_width = from.source_width;
  to.source_height = from.source_height;
  to.frame_rate = from.frame_rate;
  to.source_frame_rate_num = from.source_frame_rate_num;
  to.source_frame_rate_den = from.source_frame_rate_den;
}

// The chunk's own opening of the file: the picture stream only, described as
// the file's opening found it.
int open_chunk_input(const std::string& path, const AVFormatContext* file, int video, av::InputContextPtr& input) {
  int ret = open_local_input(path, input);
  if (ret < 0) return ret;
  if (input->nb_streams != file->nb_streams) return AVERROR_INVALIDDATA;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* stream = input->streams[i];
    if (static_cast<int>(i) != video) {
      stream->discard = AVDISCARD_ALL;
      continue;
    }
    const AVStream* like = file->streams[i];
    ret = avcodec_parameters_copy(stream->codecpar, like->codecpar);
    if (ret < 0) return ret;
    stream->avg_frame_rate = like->avg_frame_rate;
    stream->r_frame_rate = like->r_frame_rate;
    stream->start_time = like->start_time;
    stream->sample_aspect_ratio = like->sample_aspect_ratio;
  }
  return 0;
}

class ChunkWork {
 public:
  ChunkWork(const ChunkSource& source, size_t chunk, ChunkQueue& queue)
      : source_(source),
        chunk_(chunk),
        queue_(queue),
        first_(chunk == 0),
        last_(chunk + 1 >= source.plan.starts.size()) {}

  int run() {
    int ret = open();
    if (ret < 0) return ret;
    const size_t depth = static_cast<size_t>(std::max(source_.plan.threads.chunk.frames_in_flight, 1));
    encoding_ = std::make_unique<Stage>(
        true, depth, kVideoEncoderThread, [this](AVFrame* frame) { return encode(frame); },
        [this] { return finish_encoding(); });
    scaling_ = std::make_unique<Stage>(
        true, depth, kPictureThread, [this](AVFrame* frame) { return scale(frame); },
        [this] { return finish_scaling(); });
    const int read = read_and_decode();
    const int pictures = scaling_->close();
    return first_failure({read, pictures});
  }

 private:
  bool stopping() const { return source_.job.cancel_requested.load(std::memory_order_relaxed); }

  int open() {
    copy_picture_settings(source_.job, *job_);
    const int video = source_.globals.video_stream_index;
    globals_->threads = source_.plan.threads.chunk;
    int ret = open_chunk_input(source_.path, source_.globals.input_context.get(), video, globals_->input_context);
    if (ret < 0) return ret;
    allocate_stream_slots(*globals_);
    globals_->video_stream_index = video;
    globals_->rotation_degrees = source_.globals.rotation_degrees;
    ret = open_decoder(*globals_, static_cast<unsigned>(video));
    if (ret < 0) return ret;
    decoder_ = globals_->stream_slots[video].decoder.get();
    decoder_->framerate = source_.decoder_rate;
    ret = open_chunk_encoder(*job_, *globals_, source_.globals.stream_slots[video].encoder.get());
    if (ret < 0) return ret;
    encoder_ = globals_->stream_slots[video].encoder.get();
    // The output's header holds the file encoder's parameter sets: a chunk
    // whose own differ could not be decoded with them.
    const AVCodecParameters* written =
        source_.globals.output_context->streams[source_.globals.video_out_index]->codecpar;
    if (written->extradata_size != encoder_->extradata_size ||
        (written->extradata_size > 0 &&
         std::memcmp(written->extradata, encoder_->extradata, static_cast<size_t>(written->extradata_size)) != 0)) {
      return AVERROR(EINVAL);
    }
    globals_->timeline = source_.globals.timeline;
    ret = prepare_scaler(*job_, *globals_);
    if (ret < 0) return ret;
    pictures_ = start_pictures(*job_, *globals_);
    return packet_ && read_packet_ && decoded_ ? 0 : AVERROR(ENOMEM);
  }

  // The chunk's pictures: from its key frame's time up to the next chunk's.
  bool in_chunk(const AVFrame* frame) const {
    const int64_t stamp = frame->best_effort_timestamp;
    if (!first_ && (stamp == AV_NOPTS_VALUE || stamp < start_pts_)) return false;
    return last_ || end_pts_ == AV_NOPTS_VALUE || stamp == AV_NOPTS_VALUE || stamp < end_pts_;
  }

  int take_decoded(AVFrame* frame) {
    if (!in_chunk(frame)) return 0;
    return scaling_->put(frame);
  }

  int scale(AVFrame* frame) {
    return time_picture(*job_, pictures_, frame, [this](AVFrame* timed) { return encoding_->put(timed); });
  }

  // The picture held for the constant rate goes on once every picture has been read.
  int finish_scaling() {
    const int held = read_all_.load(std::memory_order_acquire)
                         ? finish_timing(*job_, pictures_, [this](AVFrame* timed) { return encoding_->put(timed); })
                         : 0;
    const int encoded = encoding_->close();
    return first_failure({held, encoded});
  }

  // Reads from the chunk's key frame on, and past the next chunk's key frame
  // only for the pictures shown before it (an open group of pictures).
  int read_and_decode() {
    AVFormatContext* input = globals_->input_context.get();
    const int video = globals_->video_stream_index;
    const std::vector<int64_t>& starts = source_.plan.starts;
    if (!first_) {
      const int ret = av_seek_frame(input, video, starts[chunk_], AVSEEK_FLAG_BACKWARD);
      if (ret < 0) return ret;
    }
    bool began = first_;
    bool passed_end = false;
    AVPacket* packet = read_packet_.get();
    const auto take = [this](AVFrame* frame) { return take_decoded(frame); };
    while (!stopping()) {
      int ret = av_read_frame(input, packet);
      if (ret == AVERROR_EOF) break;
      if (ret < 0) return ret;
      if (packet->stream_index != video) {
        av_packet_unref(packet);
        continue;
      }
      if (!began) {
        // The seek may land on an earlier key frame: the packets before the chunk's are passed over.
        if (packet->dts < starts[chunk_]) {
          av_packet_unref(packet);
          continue;
        }
        if (packet->dts != starts[chunk_] || !(packet->flags & AV_PKT_FLAG_KEY)) return AVERROR_INVALIDDATA;
        began = true;
        start_pts_ = packet->pts;
      }
      if (!last_ && !passed_end && packet->dts >= starts[chunk_ + 1]) {
        if (packet->dts != starts[chunk_ + 1]) return AVERROR_INVALIDDATA;
        passed_end = true;
        end_pts_ = packet->pts;
      } else if (passed_end && packet->pts > end_pts_) {
        av_packet_unref(packet);
        break;
      }
      ret = decode_packet(decoder_, packet, decoded_.get(), take);
      av_packet_unref(packet);
      if (ret < 0) return ret;
    }
    if (stopping()) {
      queue_.stop();  // the file's output ends within this chunk
      return 0;
    }
    // The file ended before the next chunk's key frame: it was cut short meanwhile.
    if (!last_ && !passed_end) return kErrorInputShrank;
    const int ret = decode_packet(decoder_, nullptr, decoded_.get(), take);
    if (ret < 0) return ret;
    read_all_.store(true, std::memory_order_release);
    return 0;
  }

  int take_packets() {
    for (;;) {
      int ret = avcodec_receive_packet(encoder_, packet_.get());
      if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
      if (ret < 0) return ret;
      packet_->duration = durations_.take(packet_->pts);
      ret = queue_.push(chunk_, packet_.get());
      if (ret < 0) return ret;
    }
  }

  int send(const AVFrame* frame) {
    int ret = avcodec_send_frame(encoder_, frame);
    if (ret == AVERROR(EAGAIN)) {
      ret = take_packets();
      if (ret < 0) return ret;
      ret = avcodec_send_frame(encoder_, frame);
    }
    if (ret < 0 && ret != AVERROR_EOF) return ret;
    return take_packets();
  }

  int encode(AVFrame* frame) {
    durations_.sent(frame->pts, frame_duration(frame));
    source_.pictures.fetch_add(1, std::memory_order_relaxed);
    const int ret = send(frame);
    if (ret < 0) encoder_failed_ = true;
    return ret;
  }

  // What the encoder holds: written when the chunk is the one being written
  // or the file goes on; a stopped chunk further on is left.
  int finish_encoding() {
    if (encoder_failed_) return 0;
    if (stopping() && !queue_.writing(chunk_)) return 0;
    return send(nullptr);
  }

  const ChunkSource& source_;
  size_t chunk_;
  ChunkQueue& queue_;
  bool first_;
  bool last_;
  int64_t start_pts_ = AV_NOPTS_VALUE;
  int64_t end_pts_ = AV_NOPTS_VALUE;
  std::unique_ptr<JobRecord> job_ = std::make_unique<JobRecord>();
  std::unique_ptr<EngineGlobals> globals_ = std::make_unique<EngineGlobals>();
  AVCodecContext* decoder_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  PictureState pictures_;
  PictureDurations durations_;   // on the encoder's thread only
  bool encoder_failed_ = false;  // on the encoder's thread only
  av::PacketPtr packet_ = av::make_packet();
  av::PacketPtr read_packet_ = av::make_packet();
  av::FramePtr decoded_ = av::make_frame();
  std::atomic<bool> read_all_{false};
  std::unique_ptr<Stage> encoding_;  // last: their threads end before the state above goes
  std::unique_ptr<Stage> scaling_;
};

}  // namespace

int encode_chunk(const ChunkSource& source, size_t chunk, ChunkQueue& queue) {
  int ret = 0;
  {
    ChunkWork work(source, chunk, queue);
    ret = work.run();
  }
  if (ret < 0) {
    queue.stop(ret);
    return ret;
  }
  return queue.finish(chunk);
}

}  // namespace corvane
