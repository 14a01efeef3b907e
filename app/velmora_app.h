#pragma once
// The application object: prepares the process and runs the main window as a
// modal dialog; when that dialog ends, the program ends.
class CVelmoraApp {
 public:
  // Start-up order: the desktop services, then the main window shown modally.
  // Returns false: there is nothing more to run once the window has closed.
  bool InitInstance();
  int ExitInstance();
};
