#include <QApplication>

#include "app/velmora_app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  CVelmoraApp app;
  app.InitInstance();
  return 0;
}
