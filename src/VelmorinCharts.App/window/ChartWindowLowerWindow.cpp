/*
 * Shows or hides the lower-timeframe chart to match the preference and the main timeframe, then
 * resets its engine and fills it with candles loaded from the tick store.
 */
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "storage/FootprintCandleLoader.h"

// The lower-timeframe window over the main chart's corner.
namespace vc::app {
namespace {

// How many lower-timeframe bars of recorded ticks the window starts with.
constexpr int kRecordedBars = 6;

}  // namespace

void ChartWindow::ApplyLowerTimeframeWindow() {
  // Drawn even when the window ends up hidden, so a load still under way carries an older number
  // than the current one.
  const int generation = lower_loader_.NextGeneration();
  const core::Timeframe* lower = core::LowerTimeframe::For(*timeframe_);
  if (!preferences_.LowerTimeframeWindow || lower == nullptr) {
    lower_window_->hide();
    ApplyBarTimer();
    group_->SetLowerTimeframeEngine(nullptr);
    return;
  }
  lower_window_->show();
  ApplyBarTimer();
  const double now = std::floor(now_());
  const std::shared_ptr<core::ChartEngine>& engine = lower_window_->Engine();
  // Posted before the load starts, so the recorded candles land on the reset chart. With a lower
  // timeframe of 60 seconds they cover the last 6 * 60 = 360 seconds.
  engine->Post(core::ChartEngine::ResetInput{instrument_, lower});
  group_->SetLowerTimeframeEngine(engine);
  if (!tick_store_) return;
  lower_loader_.Start(
      generation,
      [store = tick_store_, instrument = instrument_, lower, now] {
        return storage::FootprintCandleLoader::Load(
            *store, *instrument, *lower, now - kRecordedBars * static_cast<double>(lower->Seconds),
            now);
      },
      [engine](std::vector<core::FootprintCandle> candles) {
        engine->Post(core::ChartEngine::RecordedCandlesInput{std::move(candles)});
      });
}

}  // namespace vc::app
