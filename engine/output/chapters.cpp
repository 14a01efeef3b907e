/*
 * Rewrites each input chapter's times through the timeline, clips them to the range from 0 to the
 * end, and appends what is left to the output context. The first failed allocation stops the copy,
 * and chapters already added stay with the output.
 */
#include "engine/output/chapters.h"

#include <algorithm>

namespace corvane {
namespace {

// Adds a chapter the output context owns from here on (it frees them).
int add_chapter(AVFormatContext* output, const AVChapter* source, int64_t start, int64_t end) {
  auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
  if (!chapter) return AVERROR(ENOMEM);
  chapter->id = source->id;
  chapter->time_base = source->time_base;
  chapter->start = start;
  chapter->end = end;
  const int ret = av_dict_copy(&chapter->metadata, source->metadata, 0);
  // A failed reallocation leaves the old array valid, so the output is touched only after success
  // and just the new chapter needs freeing.
  auto* grown = ret < 0 ? nullptr
                        : static_cast<AVChapter**>(av_realloc_array(output->chapters, output->nb_chapters + 1,
                                                                    sizeof(AVChapter*)));
  if (!grown) {
    av_dict_free(&chapter->metadata);
    av_free(chapter);
    return ret < 0 ? ret : AVERROR(ENOMEM);
  }
  output->chapters = grown;
  output->chapters[output->nb_chapters++] = chapter;
  return 0;
}

}  // namespace

int copy_chapters(const AVFormatContext* input, AVFormatContext* output, const Timeline& timeline, int64_t end) {
  for (unsigned i = 0; i < input->nb_chapters; ++i) {
    const AVChapter* chapter = input->chapters[i];
    int64_t start = timeline_ticks(timeline, chapter->start, chapter->time_base, chapter->time_base);
    int64_t last = timeline_ticks(timeline, chapter->end, chapter->time_base, chapter->time_base);
    if (end > 0) {
      // Rounded up so the limit never cuts before the end: 1500500 microseconds in a 1/1000 base
      // gives 1501.
      const int64_t limit = av_rescale_q_rnd(end, AV_TIME_BASE_Q, chapter->time_base, AV_ROUND_UP);
      if (start >= limit) continue;
      last = std::min(last, limit);
    }
    start = std::max<int64_t>(start, 0);
    // Also drops chapters that clipping has emptied.
    if (last <= start) continue;
    const int ret = add_chapter(output, chapter, start, last);
    if (ret < 0) return ret;
  }
  return 0;
}

}  // namespace corvane
