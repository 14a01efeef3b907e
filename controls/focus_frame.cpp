/*
 * Draws a one-pixel frame in two passes, white dots and then black ones in their gaps, and leaves
 * the painter's state as it was.
 */
#include "controls/focus_frame.h"

#include <QPen>
#include <QWidget>

void draw_focus_frame(QPainter& painter, const QWidget& widget, const QRect& rect) {
  if (!widget.hasFocus() || !widget.window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  QPen dots(Qt::white, 1, Qt::CustomDashLine);
  dots.setDashPattern({1, 1});
  painter.setPen(dots);
  // A one-pixel outline reaches one pixel past the rectangle's width and height; the shrink keeps
  // it inside rect.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  // The same dots shifted by one: the gaps in black.
  dots.setColor(Qt::black);
  dots.setDashOffset(1);
  painter.setPen(dots);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.restore();
}
