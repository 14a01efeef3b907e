#pragma once
// A press on the window's background moves the window as its caption would:
// the window system moves it where it can, else it follows the mouse here.
#include <QPoint>

class QMouseEvent;
class QWidget;

class WindowDrag {
 public:
  explicit WindowDrag(QWidget& window) : window_(window) {}

  // Each true when it took the event.
  bool Press(QMouseEvent& event);
  bool Move(QMouseEvent& event);
  void Release() { dragging_ = false; }

 private:
  QWidget& window_;
  // Manual window drag where the platform cannot move the window itself.
  bool dragging_ = false;
  QPoint drag_offset_;
};
