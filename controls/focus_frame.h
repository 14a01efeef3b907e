#pragma once
// The keyboard-focus frame of the program's own widgets: a dotted rectangle of
// alternating black and white dots, seen on any skin or background.
#include <QPainter>
#include <QRect>

void draw_focus_frame(QPainter& painter, const QRect& rect);
