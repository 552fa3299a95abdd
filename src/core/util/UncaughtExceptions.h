#pragma once

#include <QFuture>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "core/util/AppLog.h"

namespace vc::core {

// Where an uncaught exception surfaced, as the log names it.
struct UncaughtWhere {
  static constexpr std::string_view UiThread = "hilo de la interfaz";
  static constexpr std::string_view OtherThread = "hilo sin controlar";
  static constexpr std::string_view Task = "tarea";
  static constexpr std::string_view Start = "arranque";
  static constexpr std::string_view AppStart = "arranque de la aplicacion";
};

// No failure ends the process: every boundary where an exception would escape (a thread entry,
// a task nobody waits for, the event loop) catches it here and logs it as uncaught.

// Runs body; an exception escaping it is logged as uncaught at `where` and goes no further.
void RunCatching(std::string_view where, const std::function<void()>& body) noexcept;

// Starts a thread that carries `name` in the log. An exception escaping its entry is logged as
// "hilo sin controlar" and ends only that thread.
std::thread StartThread(std::string name, std::function<void()> entry);

// Runs work on the global thread pool with nobody waiting for it; its failure is logged as
// "tarea".
void RunDetached(std::function<void()> work);

// For a future nobody will look at: a failure is logged as "tarea" (a cancellation is not).
template <typename T>
void LogIfFailed(QFuture<T> future) {
  future.then(QtFuture::Launch::Sync, [](QFuture<T> done) {
    RunCatching(UncaughtWhere::Task, [&done] { done.waitForFinished(); });
  });
}

// Makes std::terminate write its cause to the log (as "hilo sin controlar") before the process
// ends the way it would have without us.
void InstallTerminateHandler();

}  // namespace vc::core
