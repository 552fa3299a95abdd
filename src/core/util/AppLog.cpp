#include "core/util/AppLog.h"

#include <pthread.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/util/ExceptionText.h"
#include "core/util/RepeatedErrorThrottle.h"
#include "core/util/RunLogFiles.h"

namespace vc::core {
namespace {

struct LogState {
  std::mutex gate;
  std::unique_ptr<QFile> file;
  std::string current_file;
  RepeatedErrorThrottle throttle;
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: threads may log during exit
  return *state;
}

std::atomic<int> next_thread_number{1};
thread_local std::string thread_name;
thread_local int thread_number = 0;

}  // namespace

std::string_view LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Warning:
      return "WARNING";
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Critical:
      return "CRITICAL";
  }
  return "INFO";
}

void AppLog::SetCurrentThreadName(const std::string& name) {
  thread_name = name;
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::string AppLog::CurrentThreadName() {
  if (!thread_name.empty()) return thread_name;
  if (thread_number == 0) thread_number = next_thread_number.fetch_add(1);
  return "hilo-" + std::to_string(thread_number);
}

std::string AppLog::Configure(const std::string& folder, std::optional<QDateTime> now,
                              std::optional<int64_t> process_id) {
  const QString qfolder = QString::fromStdString(folder);
  if (!QDir().mkpath(qfolder)) {
    throw std::runtime_error("No se pudo crear la carpeta de registros " + folder);
  }
  RunLogFiles::DeleteOldRuns(folder, RunLogFiles::kPrefix, RunLogFiles::kRunsToKeep);
  const int64_t pid = process_id.value_or(QCoreApplication::applicationPid());
  const std::string name = RunLogFiles::NewRunFileName(
      RunLogFiles::kPrefix, now.value_or(QDateTime::currentDateTime()), pid);
  const std::string path = QDir(qfolder).filePath(QString::fromStdString(name)).toStdString();
  auto file = std::make_unique<QFile>(QString::fromStdString(path));
  if (!file->open(QIODevice::Append | QIODevice::WriteOnly)) {
    throw std::runtime_error("No se pudo abrir el registro " + path + ": " +
                             file->errorString().toStdString());
  }
  {
    LogState& state = State();
    std::lock_guard lock(state.gate);
    state.file = std::move(file);
    state.current_file = path;
  }
  Info(std::string(78, '='));
  Info("Arranque de VelmorinCharts Qt " + std::string(qVersion()) + " · " +
       QSysInfo::prettyProductName().toStdString() + " · logs en " + folder);
  return path;
}

std::string AppLog::Format(const QDateTime& time, LogLevel level, std::string_view thread_name_text,
                           std::string_view message, const std::exception_ptr& error) {
  std::string line = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
  line.push_back(' ');
  std::string level_text(LevelName(level));
  level_text.resize(std::max<size_t>(8, level_text.size()), ' ');
  line += level_text;
  line += " [";
  line += thread_name_text;
  line += "] ";
  line += message;
  if (error) {
    line += "\r\n";
    line += ExceptionFullText(error);
  }
  return line;
}

void AppLog::Write(LogLevel level, std::string_view message, std::exception_ptr error) {
  LogState& state = State();
  std::lock_guard lock(state.gate);
  if (!state.file) return;
  std::string text =
      Format(QDateTime::currentDateTime(), level, CurrentThreadName(), message, error);
  text += "\r\n";
  // A failed write loses this entry only; the log stays open.
  state.file->write(text.data(), static_cast<qint64>(text.size()));
  state.file->flush();
}

void AppLog::Uncaught(std::string_view where, std::exception_ptr error) {
  const auto [log, occurrence] = State().throttle.Register(error);
  if (!log) return;
  std::string message = "Excepcion no capturada en " + std::string(where);
  if (occurrence >= 2) message += " (ocurrencia " + std::to_string(occurrence) + ")";
  Write(LogLevel::Critical, message, error);
}

void AppLog::Shutdown() {
  LogState& state = State();
  std::lock_guard lock(state.gate);
  if (state.file) state.file->close();
  state.file.reset();
}

std::string AppLog::CurrentFile() {
  LogState& state = State();
  std::lock_guard lock(state.gate);
  return state.current_file;
}

}  // namespace vc::core
