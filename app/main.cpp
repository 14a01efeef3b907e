/*
 * Starts the program. Requests for the version or the help are answered from the raw arguments
 * first, as QApplication needs a display and they must work without one. Otherwise Qt parses the
 * options, FFmpeg's log level is set, and the named files go to the window object, whose exit code
 * ends the process.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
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

// Whether one of options stands before any "--".
bool asks_for(int argc, char* argv[], std::initializer_list<const char*> options) {
  // Starts at 1 to skip the program's name. After "--" everything is a file, so "-- -h" asks for
  // no help.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    for (const char* option : options)
      if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

const QCommandLineOption kVerbose("verbose", "Shows FFmpeg's notes on every file, not only its warnings and errors.");

void describe_options(QCommandLineParser& parser) {
  parser.setApplicationDescription("Batch video converter: every ticked file becomes an MP4 file.");
  parser.addHelpOption();
  // Answered in main before parsing; declared here so that the help lists it.
  parser.addOption({{"V", "v", "version"}, "Shows the program's and FFmpeg's versions."});
  parser.addOption(kVerbose);
  parser.addPositionalArgument("files", "Video files to add to the list, as if dropped on the window.", "[FILE...]");
}

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before a display is needed.
  if (asks_for(argc, argv, {"-V", "-v", "--version"})) {
    print_version();
    return 0;
  }
  if (asks_for(argc, argv, {"-h", "--help", "-?", "--help-all"})) {
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    describe_options(parser);
    parser.process(core);  // prints the help and ends here
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(CORVANE_VERSION);
  QCommandLineParser parser;
  describe_options(parser);
  parser.process(application);
  av_log_set_level(parser.isSet(kVerbose) ? AV_LOG_INFO : AV_LOG_WARNING);
  QStringList files;
  // Made absolute against the current folder at start-up, so a later change of folder cannot
  // misdirect them.
  for (const QString& argument : parser.positionalArguments()) files << QFileInfo(argument).absoluteFilePath();
  CVelmoraApp app;
  app.InitInstance(files);
  return app.ExitCode();
}
