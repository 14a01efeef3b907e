#pragma once
// The caption of a skinned button, drawn over its picture in the interface
// language: white bold letters over a soft shadow, centred on their ink in
// the part of the picture meant for them.
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane::resources {

// Where a caption goes in its picture and how large it is drawn: one line at
// pixel_size, or, when that is too wide, smaller down to wrapped_pixel_size;
// then broken at its spaces into lines of wrapped_pixel_size, and smaller
// still when a line does not fit.
struct CaptionBox {
  QRectF box;
  int pixel_size = 14;
  int wrapped_pixel_size = 14;
};

// The skins' bold face at pixel_size.
QFont caption_font(int pixel_size);

// Draws text into box.box, moved by the painter's current transformation.
void draw_caption(QPainter& painter, const CaptionBox& box, const QString& text);

}  // namespace corvane::resources
