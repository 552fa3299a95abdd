/*
 * Runs Start and Stop as fixed sequences of the driver's hooks under one re-entrant lock, with the
 * final Bind of Start left outside it.
 */
#include "VelmorinCharts.App/feeds/LiveFeedControl.h"

namespace vc::app {

LiveFeedControl::LiveFeedControl(core::IChartInput& input, Hooks hooks)
    : input_(input), hooks_(std::move(hooks)) {}

void LiveFeedControl::Start(const core::InstrumentPtr& instrument, const core::Timeframe& timeframe,
                            int days) {
  {
    std::lock_guard lock(lock_);
    hooks_.Unbind();  // a feed of the previous instrument ends here
    if (hooks_.Forget) hooks_.Forget();
    instrument_ = instrument;
    timeframe_ = &timeframe;
    history_days_ = core::Timeframes::EffectiveHistoryDays(timeframe, days);
    // Comes after Unbind, so the old feed has been told to end before the chart is cleared, and
    // before Bind, so nothing from the new feed is wiped.
    input_.Reset(instrument, timeframe);
    if (!subscribed_) {
      hooks_.Subscribe();
      subscribed_ = true;
    }
  }
  hooks_.Bind();
}

void LiveFeedControl::Stop() {
  std::lock_guard lock(lock_);
  if (subscribed_) hooks_.Unsubscribe();
  // A Bind already waiting for the lock can read this afterwards and leave the driver unbound.
  subscribed_ = false;
  hooks_.Unbind();
}

bool LiveFeedControl::Subscribed() {
  std::lock_guard lock(lock_);
  return subscribed_;
}

core::InstrumentPtr LiveFeedControl::Instrument() {
  std::lock_guard lock(lock_);
  return instrument_;
}

const core::Timeframe* LiveFeedControl::Timeframe() {
  std::lock_guard lock(lock_);
  return timeframe_;
}

int LiveFeedControl::HistoryDays() {
  std::lock_guard lock(lock_);
  return history_days_;
}

}  // namespace vc::app
