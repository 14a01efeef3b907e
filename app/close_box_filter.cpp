/*
 * Watches native X11 events for a window manager's request to close one window, and steps in only
 * while another window is modal. The constructor looks up the two atoms that identify such a
 * request and then installs the filter; the destructor removes it. Without XCB support, or on
 * another platform plugin, every event passes through.
 */
#include "app/close_box_filter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#ifdef CORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

#ifdef CORVANE_HAVE_XCB
uint32_t intern_atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  // A failed lookup gives 0, which nativeEventFilter takes as "not available" for the delete atom.
  const uint32_t atom = reply ? reply->atom : 0;
  free(reply);
  return atom;
}
#endif

}  // namespace

CloseBoxFilter::CloseBoxFilter(QWidget& window, std::function<void()> on_close)
    : window_(window), on_close_(std::move(on_close)) {
#ifdef CORVANE_HAVE_XCB
  auto* x11 = QGuiApplication::platformName() == "xcb" ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                                       : nullptr;
  if (x11 && x11->connection()) {
    protocols_atom_ = intern_atom(x11->connection(), "WM_PROTOCOLS");
    delete_atom_ = intern_atom(x11->connection(), "WM_DELETE_WINDOW");
  }
#endif
  QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseBoxFilter::~CloseBoxFilter() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool CloseBoxFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
#ifdef CORVANE_HAVE_XCB
  if (type != "xcb_generic_event_t" || delete_atom_ == 0) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks events sent by another client, as close requests are, so it is masked
  // off before comparing.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
  if (client->type != protocols_atom_ || client->format != 32 || client->data.data32[0] != delete_atom_) return false;
  const QWindow* handle = window_.windowHandle();
  if (!handle || client->window != handle->winId()) return false;
  // Not blocked: Qt delivers the close itself.
  if (!QGuiApplication::modalWindow() || QGuiApplication::modalWindow() == handle) return false;
  // Queued so that on_close_ runs after the filter has returned; with window_ as context, the call
  // is dropped if the window is destroyed first.
  QTimer::singleShot(0, &window_, on_close_);
  return true;
#else
  (void)type;
  (void)message;
  return false;
#endif
}
