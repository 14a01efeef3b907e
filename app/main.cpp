#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include "app/velmora_app.h"
#include "corvane_version.h"

namespace {

// As corvane-cli says it.
void print_version() {
  std::printf("corvane %s\nFFmpeg %s\n", CORVANE_VERSION, av_version_info());
}

// -V, -v or --version before any "--": answered before a display is needed.
bool asks_for_version(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "-v") == 0 || std::strcmp(argv[i], "--version") == 0)
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (asks_for_version(argc, argv)) {
    print_version();
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(CORVANE_VERSION);
  QCommandLineParser parser;
  parser.setApplicationDescription("Batch video converter: every ticked file becomes an MP4 file.");
  parser.addHelpOption();
  parser.addOption({{"V", "v", "version"}, "Shows the program's and FFmpeg's versions."});
  const QCommandLineOption verbose("verbose", "Shows FFmpeg's notes on every file, not only its warnings and errors.");
  parser.addOption(verbose);
  parser.addPositionalArgument("files", "Video files to add to the list, as if dropped on the window.",
                               "[FILE...]");
  parser.process(application);  // --help ends here
  av_log_set_level(parser.isSet(verbose) ? AV_LOG_INFO : AV_LOG_WARNING);
  QStringList files;
  for (const QString& argument : parser.positionalArguments()) files << QFileInfo(argument).absoluteFilePath();
  CVelmoraApp app;
  app.InitInstance(files);
  return app.ExitCode();
}
