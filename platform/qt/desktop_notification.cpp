/*
 * Sends one Notify call to the session bus when built with CORVANE_HAVE_QT_DBUS, and otherwise
 * just reports false. True means the call was queued for sending, not that anything was shown.
 */
#include "platform/qt/desktop_notification.h"

#include <QString>

#ifdef CORVANE_HAVE_QT_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace corvane::platform {

bool notify_desktop(const std::string& title, const std::string& text) {
#ifdef CORVANE_HAVE_QT_DBUS
  static const QString kService = "org.freedesktop.Notifications";
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications", kService, "Notify");
  // QtDBus takes each argument's wire type from its C++ type, so the casts and the empty
  // containers are needed to match the method's signature.
  call << QString("Corvane") << uint(0) << QString("video-x-generic") << QString::fromStdString(title)
       << QString::fromStdString(text) << QStringList() << QVariantMap() << int(-1);
  // Fire and forget: the batch is over, nothing waits on the desktop.
  return bus.send(call);
#else
  (void)title;
  (void)text;
  return false;
#endif
}

}  // namespace corvane::platform
