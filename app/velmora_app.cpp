#include "app/velmora_app.h"

#include <QApplication>

#include "app/velmora_dlg.h"
#include "platform/desktop_services.h"
#include "platform/qt/qt_desktop_services.h"

bool CVelmoraApp::InitInstance() {
  // No display name: Qt would add it to every caption.
  QApplication::setApplicationName("Corvane");
  corvane::platform::QtDesktopServices services;
  corvane::platform::set_desktop_services(&services);
  {
    CVelmoraDlg dlg;
    dlg.exec();
  }
  corvane::platform::set_desktop_services(nullptr);
  return false;
}

int CVelmoraApp::ExitInstance() { return 0; }
