/*
 * Reads bars from the local cache and hands them to the chart input in one synchronous pass. The
 * newest contract is looked up once, and the main bars and the side bars are all read for that
 * contract. The main bars go first and decide the outcome: without them no side sink is called.
 */
#include "VelmorinCharts.App/feeds/OfflineHistory.h"

#include <QDateTime>

#include "core/util/AppLog.h"

namespace vc::app {

OfflineHistory::Result OfflineHistory::Load(const storage::HistoryCache* cache,
                                            core::IChartInput& input,
                                            const core::InstrumentPtr& instrument,
                                            const core::Timeframe& timeframe, int days) {
  if (!cache) return {};
  try {
    const std::optional<std::string> contract = cache->LatestContract(instrument->Symbol);
    if (!contract) return {};
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The cutoff counts back from one shared `now`: 5 effective days ask for bars from now -
    // 432,000 s.
    auto bars = [&](const core::Timeframe& tf, int depth) {
      const int effective = core::Timeframes::EffectiveHistoryDays(tf, depth);
      return cache->Load(instrument->Symbol, *contract, tf.Code, now - effective * 86400.0,
                         instrument->TickSize);
    };
    std::vector<core::FootprintCandle> main = bars(timeframe, days);
    if (main.empty()) return {};
    // Read before the move below, which gives the bars away.
    const double last_open_time = main.back().OpenTime;
    input.PostHistory(std::move(main));
    for (const core::SideHistorySink& side : input.SideHistorySinks(timeframe)) {
      std::vector<core::FootprintCandle> side_bars = bars(*side.Timeframe, side.Days);
      if (!side_bars.empty()) side.Sink(std::move(side_bars));
    }
    return {true, last_open_time};
  } catch (...) {
    core::AppLog::Warning("No se pudieron mostrar las velas de la caché de " + instrument->Symbol,
                          std::current_exception());
    return {};
  }
}

}  // namespace vc::app
