/*
 * Wraps thread entries and pool tasks so that an escaping exception is logged instead of reaching
 * std::terminate. For what still gets there, a terminate handler logs the current exception and
 * then hands over to the handler that was installed before it.
 */
#include "core/util/UncaughtExceptions.h"

#include <QThreadPool>
#include <atomic>
#include <cstdlib>
#include <utility>

namespace vc::core {
namespace {

std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void LogAndTerminate() {
  static std::atomic<bool> entered{false};
  // Only the first entry logs, so a failure inside the logging that terminates again goes straight
  // on to ending the process.
  if (!entered.exchange(true)) {
    AppLog::UncaughtAtExit(UncaughtWhere::OtherThread, std::current_exception());
  }
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

void RunCatching(std::string_view where, const std::function<void()>& body) noexcept {
  try {
    body();
  } catch (...) {
    try {
      AppLog::Uncaught(where, std::current_exception());
    } catch (...) {
      // The log could not take the entry (out of memory); the failure still stops here.
    }
  }
}

std::thread StartThread(std::string name, std::function<void()> entry) {
  return std::thread([name = std::move(name), entry = std::move(entry)] {
    AppLog::SetCurrentThreadName(name);
    RunCatching(UncaughtWhere::OtherThread, entry);
  });
}

void RunDetached(std::function<void()> work) {
  QThreadPool::globalInstance()->start(
      [work = std::move(work)] { RunCatching(UncaughtWhere::Task, work); });
}

void InstallTerminateHandler() {
  const std::terminate_handler previous = std::set_terminate(LogAndTerminate);
  // On a second install the previous handler is this one; storing it would make it call itself
  // without end.
  if (previous != LogAndTerminate) previous_terminate = previous;
}

}  // namespace vc::core
