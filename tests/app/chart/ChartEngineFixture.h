#pragma once

#include <memory>
#include <vector>

#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"

namespace vc::app::test {

constexpr double FirstOpen = 1'700'000'040;  // a whole minute

// An ES M1 engine that publishes as soon as its inbox is drained, holding `candles` candles of
// a few trades each; returns once they are published.
inline std::shared_ptr<core::ChartEngine> EngineWithCandles(int candles) {
  auto engine =
      std::make_shared<core::ChartEngine>(core::Instruments::Get("ES"), core::Timeframes::M1, 0);
  std::vector<core::Tick> ticks;
  for (int i = 0; i < candles; ++i) {
    const double open = FirstOpen + 60.0 * i;
    const double base = 5000 + (i % 7) * 1.25;
    for (int k = 0; k < 6; ++k) {
      ticks.push_back({open + k * 9, base + (k % 3) * 0.25, 1.0 + k, base, base + 0.25});
    }
  }
  engine->PostTicks(std::make_shared<const std::vector<core::Tick>>(std::move(ticks)));
  engine->FlushAsync().waitForFinished();
  return engine;
}

// Render-load counts summed over several periods.
struct LoadTotals {
  int64_t Frames = 0;
  int64_t ReusedFrames = 0;
  std::map<int32_t, int64_t> Origins;

  void Take() {
    const RenderLoad::Period period = RenderLoad::Take();
    Frames += period.Frames;
    ReusedFrames += period.ReusedFrames;
    for (const auto& [origin, count] : period.RequestsByOrigin) Origins[origin] += count;
  }
  int64_t Origin(int32_t origin) const {
    const auto found = Origins.find(origin);
    return found == Origins.end() ? 0 : found->second;
  }
};

}  // namespace vc::app::test
