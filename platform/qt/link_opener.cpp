#include "platform/qt/link_opener.h"

#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/opener_commands.h"

namespace corvane::platform {
namespace {

using Commands = std::vector<std::vector<std::string>>;

// Openers still running. Never freed: at the end of the program a running
// opener (a browser started in the foreground) must not be killed with its
// QProcess.
std::vector<QProcess*>& running() {
  static auto* processes = new std::vector<QProcess*>;
  return *processes;
}

void release(QProcess* process) {
  auto& list = running();
  list.erase(std::remove(list.begin(), list.end(), process), list.end());
  process->deleteLater();
}

// xdg-open's exit status 2: the file does not exist.
int result_of(int exit_code, QProcess::ExitStatus status) {
  if (status != QProcess::NormalExit) return kOpenNoHandler;
  if (exit_code == 0) return kOpenSucceeded;
  return exit_code == 2 ? kOpenNotFound : kOpenNoHandler;
}

void start_from(std::shared_ptr<const Commands> commands, std::size_t index, std::function<void(int)> done) {
  if (index >= commands->size()) {
    done(kOpenNoHandler);
    return;
  }
  const std::vector<std::string>& argv = (*commands)[index];
  auto* process = new QProcess;
  running().push_back(process);
  process->setProgram(QString::fromStdString(argv[0]));
  QStringList arguments;
  for (std::size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
  process->setArguments(arguments);
  // None of our standard streams: a browser started in the foreground would
  // hold them past our end.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Its own session: the terminal's signals for this program do not reach it.
  process->setChildProcessModifier([] { ::setsid(); });
  QObject::connect(process, &QProcess::errorOccurred, process, [=](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    release(process);
    start_from(commands, index + 1, done);
  });
  QObject::connect(process, &QProcess::finished, process, [=](int exit_code, QProcess::ExitStatus status) {
    release(process);
    done(result_of(exit_code, status));
  });
  process->start();
}

}  // namespace

void open_link_async(const std::string& target, std::function<void(int)> done) {
  std::optional<Commands> commands = opener_commands(target);
  if (!commands) {
    done(kOpenNotFound);
    return;
  }
  start_from(std::make_shared<const Commands>(std::move(*commands)), 0, std::move(done));
}

}  // namespace corvane::platform
