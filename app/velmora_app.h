#pragma once
// The application object: prepares the process and runs the main window as a
// modal dialog; when that dialog ends, the program ends.
#include <QStringList>

// The desktop entry's name without ".desktop", also the icon's name.
inline constexpr const char* kDesktopFileName = "io.github.corvane.Corvane";

class CVelmoraApp {
 public:
  // Start-up order: the desktop services, then the main window shown modally;
  // once it is up it adds files (named on the command line) as a drop would.
  // Returns false: there is nothing more to run once the window has closed.
  bool InitInstance(const QStringList& files = {});

  // The program's exit status: 0, or 128 + the signal's number when a stop
  // signal ended a running batch.
  int ExitCode() const { return exit_code_; }

 private:
  int exit_code_ = 0;
};
