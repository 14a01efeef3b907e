#include "app/velmora_app.h"

#include <QApplication>
#include <QTranslator>

#include "app/interface_language.h"
#include "app/velmora_dlg.h"
#include "platform/desktop_services.h"
#include "platform/qt/qt_desktop_services.h"
#include "presets/settings.h"

bool CVelmoraApp::InitInstance() {
  // No display name: Qt would add it to every caption.
  QApplication::setApplicationName("Corvane");
  QTranslator qt_texts;
  corvane::install_qt_translations(corvane::presets::language_path(), qt_texts);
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
