#pragma once
// The program's pictures, reached by resource number: bitmaps (skins and
// the header strip) as ":/bitmaps/<n>", icons as ":/icons/<n>"; the numbers
// in use are named below.
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "resources/skin_caption.h"

namespace corvane::resources {

// The program's icon.
inline constexpr quint16 kProgramIcon = 266;
// The file list header's tick-box pictures, side by side in one strip.
inline constexpr quint16 kHeaderCheckBitmap = 292;

// A command button's two looks, under the pointer and at rest (also
// pressed), and where its caption goes on them.
struct ButtonBitmaps {
  quint16 hover;
  quint16 normal;
  CaptionBox caption;
};
// Beside the glyph of a 115x52 command button; in the middle of the round
// Start button; on a pill of 65 or 96 pixels.
inline const CaptionBox kCommandCaption{QRectF(45.5, 1.5, 64, 47.5), 18, 14};
inline const CaptionBox kStartCaption{QRectF(10, 10, 70, 69), 24, 16};
inline const CaptionBox kBrowseCaption{QRectF(1.5, 1.5, 62, 28), 14, 11};
inline const CaptionBox kOpenFolderCaption{QRectF(1.5, 1.5, 93, 28), 14, 11};
inline const ButtonBitmaps kAddFileBitmaps{336, 178, kCommandCaption};
inline const ButtonBitmaps kRemoveBitmaps{339, 331, kCommandCaption};
inline const ButtonBitmaps kRemoveAllBitmaps{340, 214, kCommandCaption};
inline const ButtonBitmaps kStartBitmaps{338, 295, kStartCaption};
inline const ButtonBitmaps kBrowseBitmaps{337, 335, kBrowseCaption};
inline const ButtonBitmaps kOpenFolderBitmaps{341, 268, kOpenFolderCaption};

// Registers the compiled-in pictures; every function below calls it, so only
// code that opens the paths itself needs to.
void init_resources();

QString bitmap_path(quint16 id);
// The bitmap; null when there is none of that number. At another device
// pixel ratio than 1 the skin painter draws it at that ratio, so it stays
// sharp (the bitmap scaled where the painter does not draw it).
QPixmap load_bitmap(quint16 id, qreal ratio = 1);
// The icon (all its sizes); null when there is none of that number.
QIcon load_icon(quint16 id);

}  // namespace corvane::resources
