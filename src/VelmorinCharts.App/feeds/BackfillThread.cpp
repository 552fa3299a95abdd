#include "VelmorinCharts.App/feeds/BackfillThread.h"

#include <condition_variable>
#include <mutex>

#include "core/util/AppLog.h"

namespace vc::app {

// The outcome of the delivery, handed from the thread that finishes it to the run's thread.
struct BackfillThread::Delivered {
  std::mutex Lock;
  std::condition_variable_any Changed;
  bool Done = false;
  bool Cancelled = false;

  void Set(bool cancelled) {
    {
      std::lock_guard lock(Lock);
      Done = true;
      Cancelled = cancelled;
    }
    Changed.notify_all();
  }
};

BackfillThread::BackfillThread(std::shared_ptr<TickBackfiller> backfiller, QFuture<void> delivery,
                               double recording_start, std::optional<double> live_until) {
  auto delivered = std::make_shared<Delivered>();
  // The continuations only wake the run's thread: nothing of the run happens on the delivering
  // thread.
  delivery.then(QtFuture::Launch::Sync, [delivered] { delivered->Set(false); })
      .onCanceled([delivered] { delivered->Set(true); });
  thread_ = std::jthread([backfiller = std::move(backfiller), delivered, recording_start,
                          live_until, finished = finished_](std::stop_token stop) {
    core::AppLog::SetCurrentThreadName("relleno de ticks");
    try {
      bool run = false;
      {
        std::unique_lock lock(delivered->Lock);
        if (delivered->Changed.wait(lock, stop, [&] { return delivered->Done; })) {
          run = !delivered->Cancelled;
        }
      }
      if (run) backfiller->Run(recording_start, stop, live_until);
    } catch (...) {
      core::AppLog::Uncaught("relleno de ticks", std::current_exception());
    }
    finished->store(true);
  });
}

}  // namespace vc::app
