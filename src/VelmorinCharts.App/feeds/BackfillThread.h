#pragma once

#include <QFuture>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "VelmorinCharts.App/feeds/TickBackfiller.h"

namespace vc::app {

// One back-fill run on a thread of its own, started once the recorded history was delivered:
// the wait holds no pool thread, and the run's long network waits none either. A cancelled
// delivery or a stop request before it ends the thread without running.
//
// The destructor stops the run and joins it, so the chart input its sinks post to may go right
// after; every wait of a run ends on the stop request (the sources' network waits included), so
// the join is short. The status function must therefore not wait on the thread that destroys
// this object.
class BackfillThread {
 public:
  // live_until: see TickBackfiller::Run.
  BackfillThread(std::shared_ptr<TickBackfiller> backfiller, QFuture<void> delivery,
                 double recording_start, std::optional<double> live_until = std::nullopt);
  ~BackfillThread() = default;  // the thread stops and is joined first
  BackfillThread(const BackfillThread&) = delete;
  BackfillThread& operator=(const BackfillThread&) = delete;

  // Asks the run to stop without waiting for it.
  void RequestStop() { thread_.request_stop(); }
  // Whether the thread has ended (run or not).
  bool IsFinished() const { return finished_->load(); }

 private:
  struct Delivered;

  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread_;  // last: started once everything above exists
};

}  // namespace vc::app
