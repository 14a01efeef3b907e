/*
 * Turns a left-button drag into window movement, by the platform if it agrees.
 */
#include "app/window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool WindowDrag::Press(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  if (window_.windowHandle() && window_.windowHandle()->startSystemMove()) return true;
  dragging_ = true;
  // Frame corner at (100, 50), press at (130, 60): the offset is (30, 10), which Move subtracts
  // again.
  drag_offset_ = event.globalPosition().toPoint() - window_.frameGeometry().topLeft();
  return true;
}

bool WindowDrag::Move(QMouseEvent& event) {
  if (!dragging_ || !(event.buttons() & Qt::LeftButton)) return false;
  window_.move(event.globalPosition().toPoint() - drag_offset_);
  return true;
}
