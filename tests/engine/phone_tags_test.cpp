// The place and the camera's make and model added to a finished MP4 as
// phones write them, and nothing touched where the file is laid out otherwise.
#include <gtest/gtest.h>

#include "engine/output/phone_tags.h"
#include "support/clips.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

using namespace corvane::test;

struct OutputDeleter {
  void operator()(AVFormatContext* ctx) const { avformat_free_context(ctx); }
};

TEST(PhoneTags, AddedToTheMovieAtTheEndAndNowhereElse) {
  struct Case {
    const char* name;
    std::vector<std::string> layout;  // ffmpeg options for the file
    bool added;
  };
  // FFmpeg's MP4 muxer writes the moov box after the media by default; faststart moves it to the
  // front, where growing it would shift the media that its offsets point to.
  const Case cases[] = {{"movie last", {}, true}, {"movie first", {"-movflags", "faststart"}, false}};
  ScratchFolder scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.path() + "/" + c.name + ".mp4";
    std::vector<std::string> args = {"-v",   "error", "-i", fixture("h264_aac.mp4"), "-c", "copy", "-metadata",
                                     "title=Pier"};
    // ffmpeg applies output options to the file named after them, so the layout must come before
    // the path.
    args.insert(args.end(), c.layout.begin(), c.layout.end());
    args.push_back(path);
    ASSERT_EQ(run_program("ffmpeg", args).exit_code, 0);
    const std::string before = read_bytes(path);

    AVFormatContext* raw = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr), 0);
    // This context only carries the tags in its metadata. It never opens a file, so freeing it
    // without closing any I/O is enough.
    std::unique_ptr<AVFormatContext, OutputDeleter> output(raw);
    av_dict_set(&output->metadata, "location", "+50.8278-000.1413/", 0);
    av_dict_set(&output->metadata, "make", "Acme", 0);
    av_dict_set(&output->metadata, "model", "Cam 3", 0);
    // A file left alone is also a success: the result is 0 for both layouts.
    ASSERT_EQ(corvane::add_phone_tags(path, output.get()), 0);

    if (c.added) {
      // The title written by ffmpeg must survive beside the new tags. Values come in the file's
      // order, not in the order asked for.
      EXPECT_EQ(probe_value({"-show_entries", "format_tags=make,model,title,location"}, path),
                "Pier,+50.8278-000.1413/,Acme,Cam 3");
      // Phones' own box for the place.
      const std::string place_box("\xA9xyz\x00\x12\x55\xC4+50.8278-000.1413/", 26);
      // The box text holds a zero byte, so its length of 26 is given outright: 4 for the type, 2
      // for the text length, 2 more, and 18 (0x12) for the place.
      EXPECT_NE(read_bytes(path).find(place_box), std::string::npos);
      EXPECT_EQ(decode_errors(path), "");
      EXPECT_EQ(video_frame_count(path), video_frame_count(fixture("h264_aac.mp4")));
    } else {
      EXPECT_EQ(read_bytes(path), before);
    }
  }
}

}  // namespace
