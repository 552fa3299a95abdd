#pragma once

#include <QFuture>
#include <memory>

#include "core/marketdata/IChartInput.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "storage/TickRecorder.h"
#include "storage/TickStore.h"

namespace vc::app {

// The recorded footprint detail of one binding of a live feed driver: the candles of the
// locally recorded ticks and the footprint cache, read on the thread pool, posted exactly once
// and only after the broker's history has arrived, so the history does not replace them. The
// tick recorder is released once the read is over, so the live trades it queued meanwhile are
// not read twice.
//
// Once Cancel has returned nothing is posted to the input any more, whichever thread is still
// loading; the input need only outlive that call (the destructor cancels too).
class RecordedHistory {
 public:
  // Takes the start time from the wall clock; loads nothing yet.
  RecordedHistory(std::shared_ptr<storage::TickStore> store, core::InstrumentPtr instrument,
                  const core::Timeframe& timeframe, int days,
                  std::shared_ptr<storage::TickRecorder> recorder, core::IChartInput& input);
  ~RecordedHistory();
  RecordedHistory(const RecordedHistory&) = delete;
  RecordedHistory& operator=(const RecordedHistory&) = delete;

  // Candles opening at or after this time are not posted: the chart holds their trades live
  // already (a rebinding reads the trades the previous binding recorded). Call before Begin.
  void LeaveOutFrom(double open_time);
  // Starts the read of [start - days, start) on the thread pool once `after` has ended (the
  // earlier recordings of the symbol are saved by then); a failed read gives no candles.
  void Begin(QFuture<void> after = QtFuture::makeReadyFuture());
  // The feed's history was posted; called after each post, only the first one counts.
  void HistoryArrived();
  // Cancels the delivery; a read that ends afterwards posts nothing.
  void Cancel();

  // Seconds since the Unix epoch: when the recording of this binding began.
  double StartTime() const;
  // Finishes when the candles were handed over (also when there were none); cancelled by
  // Cancel. Attach continuations with a context or QtFuture::Launch::Async: the delivering
  // thread is a feed or pool thread.
  QFuture<void> Delivery() const;
  // Whether the read has ended.
  bool IsLoaded() const;

 private:
  struct State;
  static void Load(const std::shared_ptr<State>& state);
  static void TryDeliver(State& state);

  std::shared_ptr<State> state_;
};

}  // namespace vc::app
