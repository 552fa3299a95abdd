#include "core/util/AppLog.h"

#include <pthread.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/util/ExceptionText.h"
#include "core/util/RepeatedErrorThrottle.h"
#include "core/util/RunLogFiles.h"

namespace vc::core {
namespace {

struct LogState {
  // Timed so the last-resort path of a dying process cannot hang on it.
  std::timed_mutex gate;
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

// Exception texts end their lines in "\n"; the file uses CR LF throughout.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

// Caller holds the gate.
void WriteLocked(LogState& state, LogLevel level, std::string_view message,
                 const std::exception_ptr& error) {
  if (!state.file) return;
  std::string text = AppLog::Format(QDateTime::currentDateTime(), level,
                                    AppLog::CurrentThreadName(), message, error);
  text += "\r\n";
  // A failed write loses this entry only; the log stays open.
  state.file->write(text.data(), static_cast<qint64>(text.size()));
  state.file->flush();
}

std::string UncaughtMessage(std::string_view where, int occurrence) {
  std::string message = "Excepcion no capturada en " + std::string(where);
  if (occurrence >= 2) message += " (ocurrencia " + std::to_string(occurrence) + ")";
  return message;
}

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
  // Threads that Qt runs (engines, pools) carry their name as the QThread's object name.
  if (QThread* qt_thread = QThread::currentThread()) {
    const QString object_name = qt_thread->objectName();
    if (!object_name.isEmpty()) return object_name.toStdString();
  }
  if (thread_number == 0) thread_number = next_thread_number.fetch_add(1);
  return "hilo-" + std::to_string(thread_number);
}

std::string AppLog::Configure(const std::string& folder, std::optional<QDateTime> now,
                              std::optional<int64_t> process_id) {
  const QString qfolder = QString::fromStdString(folder);
  if (!QDir().mkpath(qfolder)) {
    throw std::runtime_error("No se pudo crear la carpeta de registros " + folder);
  }
  // Before the new file exists, so the newest earlier runs survive beside it.
  RunLogFiles::DeleteOldRuns(folder, RunLogFiles::kPrefix, RunLogFiles::RunsToKeep);
  const int64_t pid = process_id.value_or(QCoreApplication::applicationPid());
  const std::string name = RunLogFiles::NewRunFileName(
      RunLogFiles::kPrefix, now.value_or(QDateTime::currentDateTime()), pid);
  const std::string path = QDir(qfolder).filePath(QString::fromStdString(name)).toStdString();
  auto file = std::make_unique<QFile>(QString::fromStdString(path));
  if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
    throw std::runtime_error("No se pudo abrir el registro " + path + ": " +
                             file->errorString().toStdString());
  }
  {
    LogState& state = State();
    std::lock_guard lock(state.gate);
    state.file = std::move(file);  // closes the file of an earlier Configure
    state.current_file = path;
  }
  Info(std::string(78, '='));
  Info("Arranque de VelmorinCharts Qt " + std::string(qVersion()) + " · " +
       QSysInfo::prettyProductName().toStdString() + " · logs en " + folder);
  return path;
}

std::string AppLog::Format(const QDateTime& time, LogLevel level, std::string_view thread_name_text,
                           std::string_view message, const std::exception_ptr& error) {
  std::string line =
      QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
  line.push_back(' ');
  const std::string_view level_name = LevelName(level);
  line += level_name;
  if (level_name.size() < 8) line.append(8 - level_name.size(), ' ');
  line += " [";
  line += thread_name_text;
  line += "] ";
  line += message;
  if (error) {
    line += "\r\n";
    line += WithCrLf(ExceptionFullText(error));
  }
  return line;
}

void AppLog::Write(LogLevel level, std::string_view message, std::exception_ptr error) {
  LogState& state = State();
  std::lock_guard lock(state.gate);
  WriteLocked(state, level, message, error);
}

void AppLog::Uncaught(std::string_view where, std::exception_ptr error) {
  // The throttle's own lock is taken and released before the gate.
  const auto [log, occurrence] = State().throttle.Register(error);
  if (!log) return;
  Write(LogLevel::Critical, UncaughtMessage(where, occurrence), error);
}

void AppLog::UncaughtAtExit(std::string_view where, std::exception_ptr error) noexcept {
  try {
    LogState& state = State();
    // The dying thread may itself hold the gate (a failure inside a write); then the entry is
    // lost rather than the process hanging.
    std::unique_lock lock(state.gate, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::seconds(1))) return;
    if (error) {
      WriteLocked(state, LogLevel::Critical, UncaughtMessage(where, 1), error);
    } else {
      WriteLocked(state, LogLevel::Critical,
                  "Fin anormal del proceso en " + std::string(where) + " sin excepcion", nullptr);
    }
  } catch (...) {
    // Nothing more can be done for a process that is ending.
  }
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
