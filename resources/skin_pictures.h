#pragma once
// The skin bitmaps by resource number as the painter draws them, at any
// device pixel ratio; at a ratio of 1 they are the compiled-in bitmaps.
#include <QImage>
#include <QList>

namespace corvane::resources {

// The numbers of the pictures the painter draws.
QList<quint16> skin_picture_ids();
// The picture, its device pixel ratio set; null for a number it does not draw.
QImage skin_picture(quint16 id, qreal ratio);

}  // namespace corvane::resources
