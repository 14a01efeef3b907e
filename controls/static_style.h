#pragma once
// Text layout of the static-text controls, chosen by a style value whose low
// five bits are the text kind.
#include <QString>

namespace static_style {

constexpr unsigned kLeft = 0x0;             // left-aligned, word-wrapped
constexpr unsigned kCenter = 0x1;           // centred, word-wrapped
constexpr unsigned kRight = 0x2;            // right-aligned, word-wrapped
constexpr unsigned kLeftNoWordWrap = 0xC;   // left-aligned, one line per line
constexpr unsigned kTypeMask = 0x1F;
constexpr unsigned kCenterImage = 0x200;    // centred, one line centred vertically

// Qt text flags (alignment and Qt::TextFlag) for drawing text under style.
int text_flags(unsigned style, const QString& text);

}  // namespace static_style
