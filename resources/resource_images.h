#pragma once
// The program's pictures, reached by resource number: bitmaps (skins and
// the header strip) as ":/bitmaps/<n>", icons as ":/icons/<n>"; the numbers
// in use are named below.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace corvane::resources {

// The program's icon.
inline constexpr quint16 kProgramIcon = 266;
// The file list header's tick-box pictures, side by side in one strip.
inline constexpr quint16 kHeaderCheckBitmap = 292;

// A command button's two looks: under the pointer, and at rest (also pressed).
struct ButtonBitmaps {
  quint16 hover;
  quint16 normal;
};
inline constexpr ButtonBitmaps kAddFileBitmaps{336, 178};
inline constexpr ButtonBitmaps kRemoveBitmaps{339, 331};
inline constexpr ButtonBitmaps kRemoveAllBitmaps{340, 214};
inline constexpr ButtonBitmaps kStartBitmaps{338, 295};
inline constexpr ButtonBitmaps kBrowseBitmaps{337, 335};
inline constexpr ButtonBitmaps kOpenFolderBitmaps{341, 268};

// Registers the compiled-in pictures; every function below calls it, so only
// code that opens the paths itself needs to.
void init_resources();

QString bitmap_path(quint16 id);
// The bitmap; null when there is none of that number.
QPixmap load_bitmap(quint16 id);
// The icon (all its sizes); null when there is none of that number.
QIcon load_icon(quint16 id);

}  // namespace corvane::resources
