#include "app/velmora_app.h"

#include <QApplication>
#include <QTranslator>

#include "app/interface_language.h"
#include "app/terminate_signal.h"
#include "app/velmora_dlg.h"
#include "platform/desktop_services.h"
#include "platform/qt/qt_desktop_services.h"
#include "presets/settings.h"

bool CVelmoraApp::InitInstance(const QStringList& files) {
  // No display name: Qt would add it to every caption.
  QApplication::setApplicationName("Corvane");
  // Lets the compositor match the windows to the desktop entry and its icon.
  QGuiApplication::setDesktopFileName(kDesktopFileName);
  QTranslator qt_texts;
  corvane::install_qt_translations(corvane::presets::language_path(), qt_texts);
  corvane::platform::QtDesktopServices services;
  corvane::platform::set_desktop_services(&services);
  {
    CVelmoraDlg dlg;
    dlg.AddFilesAtStart(files);
    on_terminate_signal(dlg, [&dlg] {
      dlg.RequestCancel();  // a running batch ends after closing its current file
      dlg.close();
    });
    dlg.exec();
  }
  corvane::platform::set_desktop_services(nullptr);
  return false;
}
