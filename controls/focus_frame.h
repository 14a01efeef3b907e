#pragma once
// The keyboard-focus frame of the program's own widgets: a dotted rectangle of
// alternating black and white dots, seen on any skin or background.
#include <QPainter>
#include <QRect>

class QWidget;

// Draws the frame when widget has the focus and the keyboard has moved the
// focus in its window (as the desktop shows focus cues only after a key).
void draw_focus_frame(QPainter& painter, const QWidget& widget, const QRect& rect);
