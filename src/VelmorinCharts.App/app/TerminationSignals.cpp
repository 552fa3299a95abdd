#include "app/TerminationSignals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "core/util/AppLog.h"

namespace vc::app {
namespace {

// [0] is read by the event loop, [1] written by the handler (the only safe thing it can do).
int signal_pipe[2] = {-1, -1};
// Set on the UI thread once a signal has been handled.
bool requested = false;

void OnTerminationSignal(int signal_number) {
  const int saved_errno = errno;
  const char byte = static_cast<char>(signal_number);
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

bool TerminationSignals::Install() {
  if (signal_pipe[0] >= 0) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) {
    signal_pipe[0] = signal_pipe[1] = -1;
    return false;
  }
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    // A signal ignored by whoever started us stays ignored: nohup's hang-up, the interrupt of a
    // job started in the background.
    struct sigaction inherited = {};
    if (::sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signal_number, &action, nullptr);
  }
  return true;
}

TerminationSignals* TerminationSignals::Listen(QObject* parent) {
  if (signal_pipe[0] < 0) return nullptr;
  return new TerminationSignals(parent);
}

bool TerminationSignals::Requested() { return requested; }

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  notifier_ = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::OnSignal);
}

void TerminationSignals::OnSignal() {
  char byte = 0;
  if (::read(signal_pipe[0], &byte, 1) != 1) return;
  core::AppLog::Info("Señal de cierre " + std::to_string(static_cast<int>(byte)) +
                     " recibida; VelmorinCharts se cierra");
  requested = true;
  emit Received();
  // Not quit(): that first asks every window to close, and a window may refuse (the main chart
  // window asks whether to save), which would leave the program running.
  QCoreApplication::exit(0);
}

}  // namespace vc::app
