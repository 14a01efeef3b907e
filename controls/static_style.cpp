/*
 * Turns a style value into Qt text flags, starting from the text kind in the low bits and then
 * adjusting for tabs and vertical placement.
 */
#include "controls/static_style.h"

namespace static_style {

int text_flags(unsigned style, const QString& text) {
  int flags = 0;
  switch (style & kTypeMask) {
    case kCenter: flags = Qt::AlignHCenter | Qt::TextWordWrap; break;
    case kRight: flags = Qt::AlignRight | Qt::TextWordWrap; break;
    case kLeftNoWordWrap: flags = Qt::AlignLeft; break;
    default: flags = Qt::AlignLeft | Qt::TextWordWrap; break;
  }
  if (text.contains(QLatin1Char('\t'))) flags |= Qt::TextExpandTabs;
  if (style & kCenterImage) {
    // Assigned, not added: the kind's alignment, wrapping and tab expansion are dropped.
    flags = Qt::AlignHCenter;
    if (!text.contains(QLatin1String("\r\n"))) flags |= Qt::AlignVCenter | Qt::TextSingleLine;
  }
  if (!(flags & Qt::AlignVCenter)) flags |= Qt::AlignTop;
  return flags;
}

}  // namespace static_style
