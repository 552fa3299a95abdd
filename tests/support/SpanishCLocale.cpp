#include "support/SpanishCLocale.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QFile>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace vc::test {

namespace {

constexpr const char* kName = "es_ES.UTF-8";

// Runs localedef with its output in `log_path`; false when it could not be started. Started with
// posix_spawn, not QProcess: QProcess starts its child with a bare clone(CLONE_VM) that
// ThreadSanitizer does not see, and the child's calls into the tool then corrupt the test
// thread's state there, so every lock that thread takes later goes unseen and the tool reports
// races that are not there.
bool RunLocaledef(const std::string& target, const std::string& log_path, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> words{"localedef", "-i", "es_ES", "-f", "UTF-8", target};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = ::posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    error = std::strerror(started);
    return false;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

SpanishCLocale::SpanishCLocale()
    : previous_locale_(std::setlocale(LC_ALL, nullptr)),
      previous_locpath_(qgetenv("LOCPATH")),
      had_locpath_(qEnvironmentVariableIsSet("LOCPATH")) {
  const QString target = dir_.filePath(QString::fromLatin1(kName));
  const QString log_path = dir_.filePath(QStringLiteral("localedef.log"));
  std::string start_error;
  const bool ran = RunLocaledef(target.toStdString(), log_path.toStdString(), start_error);
  // localedef also ends with status 1 for warnings; what counts is the data it wrote.
  if (!ran || !QFile::exists(target + QStringLiteral("/LC_NUMERIC"))) {
    QFile log(log_path);
    const std::string output = log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : "";
    error_ = "localedef could not build " + std::string(kName) +
             " (is the Debian package \"locales\" installed? scripts/install-deps.sh installs "
             "it): " +
             output + start_error;
    return;
  }
  qputenv("LOCPATH", dir_.path().toLocal8Bit());
  if (std::setlocale(LC_ALL, kName) == nullptr) {
    error_ =
        "setlocale refused the " + std::string(kName) + " built in " + dir_.path().toStdString();
  }
}

SpanishCLocale::~SpanishCLocale() {
  std::setlocale(LC_ALL, previous_locale_.c_str());
  if (had_locpath_) {
    qputenv("LOCPATH", previous_locpath_);
  } else {
    qunsetenv("LOCPATH");
  }
}

}  // namespace vc::test
