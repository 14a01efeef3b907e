#pragma once
// The program's pictures, reached by resource number: bitmaps (skins and
// bitmap 292) as ":/bitmaps/<n>", icons as ":/icons/<n>".
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace corvane::resources {

// Registers the compiled-in pictures; every function below calls it, so only
// code that opens the paths itself needs to.
void init_resources();

QString bitmap_path(quint16 id);
// The bitmap; null when there is none of that number.
QPixmap load_bitmap(quint16 id);
// The icon (all its sizes); null when there is none of that number.
QIcon load_icon(quint16 id);

}  // namespace corvane::resources
