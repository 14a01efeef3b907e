#pragma once
// The window system's close box of a window that a modal dialog blocks (the
// main window while the progress dialog is up): Qt drops that request, so it
// is caught here, before Qt sees it, and handed to a function of our own.
#include <QAbstractNativeEventFilter>
#include <functional>

class QWidget;

class CloseBoxFilter final : public QAbstractNativeEventFilter {
 public:
  // on_close runs (from the event loop) when window's close box is pressed
  // while window is blocked. Installed on the application while it lives.
  CloseBoxFilter(QWidget& window, std::function<void()> on_close);
  ~CloseBoxFilter() override;
  CloseBoxFilter(const CloseBoxFilter&) = delete;
  CloseBoxFilter& operator=(const CloseBoxFilter&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  QWidget& window_;
  std::function<void()> on_close_;
  uint32_t protocols_atom_ = 0;
  uint32_t delete_atom_ = 0;
};
