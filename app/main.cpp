#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include "app/velmora_app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(CORVANE_VERSION);
  QCommandLineParser parser;
  parser.setApplicationDescription("Batch video converter: every ticked file becomes an MP4 file.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("files", "Video files to add to the list, as if dropped on the window.",
                               "[FILE...]");
  parser.process(application);  // --help and --version end here
  QStringList files;
  for (const QString& argument : parser.positionalArguments()) files << QFileInfo(argument).absoluteFilePath();
  CVelmoraApp app;
  app.InitInstance(files);
  return app.ExitCode();
}
