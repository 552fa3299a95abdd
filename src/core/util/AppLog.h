#pragma once

#include <QDateTime>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vc::core {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Critical = 4 };

// The process-wide run log: one UTF-8 file per run, one line per entry, every write under one
// lock and flushed at once. Writes before Configure and after Shutdown are dropped.
class AppLog {
 public:
  // Opens a new run file in the folder (removing old runs first), writes the two start-up
  // entries and returns its path. now and process_id fix the file name (default: now, own id).
  // Failures (folder or file not creatable) propagate.
  static std::string Configure(const std::string& folder,
                               std::optional<QDateTime> now = std::nullopt,
                               std::optional<int64_t> process_id = std::nullopt);
  static void Write(LogLevel level, std::string_view message, std::exception_ptr error = nullptr);
  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message, std::exception_ptr error = nullptr) {
    Write(LogLevel::Warning, message, std::move(error));
  }
  static void Error(std::string_view message, std::exception_ptr error = nullptr) {
    Write(LogLevel::Error, message, std::move(error));
  }
  // Logs an exception nobody caught as Critical, naming where it surfaced ("hilo de la
  // interfaz", "hilo sin controlar", "tarea", "arranque", ...). Of one exception repeated (same
  // type, message and top frame) only the first and every 100th occurrence are written.
  static void Uncaught(std::string_view where, std::exception_ptr error);
  // The last entry of a process that is being terminated: not throttled, and it gives up
  // rather than wait long for the lock. A null error records an end without exception.
  static void UncaughtAtExit(std::string_view where, std::exception_ptr error) noexcept;
  // One entry: local time with milliseconds, level padded to 8, [thread], message, and the
  // exception's full text on the following lines.
  static std::string Format(const QDateTime& time, LogLevel level, std::string_view thread_name,
                            std::string_view message, const std::exception_ptr& error);
  static void Shutdown();
  static std::string CurrentFile();

  // Names the calling thread in the log (and for the debugger).
  static void SetCurrentThreadName(const std::string& name);
  // The name given above, else the QThread's object name, else "hilo-" and a small number
  // unique within the process.
  static std::string CurrentThreadName();
};

std::string_view LevelName(LogLevel level);

}  // namespace vc::core
