#include "app/velmora_app.h"

#include <QApplication>
#include <csignal>

#include "app/terminate_signal.h"
#include "app/velmora_dlg.h"
#include "platform/desktop_services.h"
#include "platform/qt/qt_desktop_services.h"

bool CVelmoraApp::InitInstance(const QStringList& files) {
  // No display name: Qt would add it to every caption.
  QApplication::setApplicationName("Corvane");
  // Lets the compositor match the windows to the desktop entry and its icon.
  QGuiApplication::setDesktopFileName(kDesktopFileName);
  corvane::platform::QtDesktopServices services;
  corvane::platform::set_desktop_services(&services);
  // A file size limit fails the write (and the entry), never the program.
  std::signal(SIGXFSZ, SIG_IGN);
  {
    CVelmoraDlg dlg;
    dlg.AddFilesAtStart(files);
    on_terminate_signal(dlg, [&dlg](int number) { dlg.EndOnSignal(number); });
    dlg.exec();
    exit_code_ = dlg.ExitCode();
  }
  corvane::platform::set_desktop_services(nullptr);
  return false;
}
