#pragma once

#include <functional>
#include <mutex>

#include "core/marketdata/IChartInput.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"

namespace vc::app {

// The start and stop protocol the broker feed drivers share: the history-depth rule, a single
// subscription to the connection facade's change notification however often Start runs, the
// reset of the chart input before binding, and binding outside the lock. What binding does
// (resolving the contract, subscribing, loading history) is each driver's, given as hooks.
class LiveFeedControl {
 public:
  struct Hooks {
    std::function<void()> Subscribe;    // connect the driver's Bind to the facade's change event
    std::function<void()> Unsubscribe;  // disconnect it
    std::function<void()> Bind;         // called without the lock
    std::function<void()> Unbind;       // called with the lock held; nothing when unbound
    // Optional; called in Start with the lock held, after Unbind: what the driver learned from
    // the previous start goes.
    std::function<void()> Forget = {};
  };

  // The input is not owned and must outlive the control.
  LiveFeedControl(core::IChartInput& input, Hooks hooks);

  // Unbinds, takes the instrument, timeframe and depth (days out of 1 .. 3650 give the
  // timeframe's default), resets the input, subscribes once, then binds.
  void Start(const core::InstrumentPtr& instrument, const core::Timeframe& timeframe, int days);
  // Unsubscribes and unbinds.
  void Stop();

  // The driver's monitor, re-entrant: Bind runs under it too.
  std::recursive_mutex& Lock() { return lock_; }
  bool Subscribed();
  core::InstrumentPtr Instrument();
  const core::Timeframe* Timeframe();
  int HistoryDays();

 private:
  core::IChartInput& input_;
  Hooks hooks_;
  std::recursive_mutex lock_;
  core::InstrumentPtr instrument_;
  const core::Timeframe* timeframe_ = nullptr;
  int history_days_ = 0;
  bool subscribed_ = false;
};

}  // namespace vc::app
