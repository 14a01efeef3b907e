// Chapters follow the output's timeline: moved by its start, those wholly
// before it left out, one that straddles it cut at time 0; and they end with
// the picture and sound: those starting at their end or later left out, one
// that straddles it cut there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/output/chapters.h"

namespace {

// Times are kept in milliseconds, so chapters compare equal whatever time base the file stores
// them in.
struct Chapter {
  int64_t start_ms;
  int64_t end_ms;
  std::string title;
  bool operator==(const Chapter& other) const {
    return start_ms == other.start_ms && end_ms == other.end_ms && title == other.title;
  }
};

struct ContextDeleter {
  // Freeing the context also frees its chapters and their metadata, so nothing in these tests
  // frees a chapter itself.
  void operator()(AVFormatContext* ctx) const { avformat_free_context(ctx); }
};
using Context = std::unique_ptr<AVFormatContext, ContextDeleter>;

Context with_chapters(const std::vector<Chapter>& chapters) {
  Context ctx(avformat_alloc_context());
  for (const Chapter& c : chapters) {
    // The chapter and the array come from FFmpeg's own allocators because the context releases
    // them with the matching free.
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    chapter->time_base = AVRational{1, 1000};
    chapter->start = c.start_ms;
    chapter->end = c.end_ms;
    av_dict_set(&chapter->metadata, "title", c.title.c_str(), 0);
    ctx->chapters = static_cast<AVChapter**>(av_realloc_array(ctx->chapters, ctx->nb_chapters + 1, sizeof(AVChapter*)));
    ctx->chapters[ctx->nb_chapters++] = chapter;
  }
  return ctx;
}

std::vector<Chapter> chapters_of(const AVFormatContext* ctx) {
  std::vector<Chapter> found;
  for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
    const AVChapter* c = ctx->chapters[i];
    // A chapter without a title entry reads back with an empty title.
    const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
    found.push_back({av_rescale_q(c->start, c->time_base, {1, 1000}), av_rescale_q(c->end, c->time_base, {1, 1000}),
                     title ? title->value : ""});
  }
  return found;
}

TEST(Chapters, FollowTheOutputTimeline) {
  const std::vector<Chapter> source = {{0, 1000, "Opening"}, {1000, 2000, "Middle"}, {2000, 3000, "Ending"}};
  struct Case {
    int64_t start_ms;  // the input's start, which becomes time 0
    int64_t end_ms;    // where the picture and sound end; 0: not known
    std::vector<Chapter> expected;
  };
  const Case cases[] = {
      {0, 0, source},
      {-400, 0, {{400, 1400, "Opening"}, {1400, 2400, "Middle"}, {2400, 3400, "Ending"}}},
      {1500, 0, {{0, 500, "Middle"}, {500, 1500, "Ending"}}},
      {3000, 0, {}},
      {0, 3000, source},
      {0, 1500, {{0, 1000, "Opening"}, {1000, 1500, "Middle"}}},
      {0, 1000, {{0, 1000, "Opening"}}},
      {500, 1200, {{0, 500, "Opening"}, {500, 1200, "Middle"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start_ms) + " " + std::to_string(c.end_ms));
    const Context input = with_chapters(source);
    Context output(avformat_alloc_context());
    corvane::Timeline timeline;
    timeline.start = c.start_ms * 1000;
    ASSERT_EQ(corvane::copy_chapters(input.get(), output.get(), timeline, c.end_ms * 1000), 0);
    EXPECT_EQ(chapters_of(output.get()), c.expected);
  }
}

}  // namespace
