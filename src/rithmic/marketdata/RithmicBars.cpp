/*
 * Maps the program's timeframe codes to the broker's bar kinds and turns replayed bars into
 * candles. The table serves the requests; the conversion serves their answers, dropping unusable
 * messages, building one candle from each remaining bar and sorting at the end. No state is kept
 * between calls.
 */
#include "rithmic/marketdata/RithmicBars.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/marketdata/PriceMath.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"

namespace vc::rithmic {

namespace {

constexpr int kMinuteBar = rti::ResponseTimeBarReplay::MINUTE_BAR;
constexpr int kDailyBar = rti::ResponseTimeBarReplay::DAILY_BAR;
constexpr int kWeeklyBar = rti::ResponseTimeBarReplay::WEEKLY_BAR;

// Hours go as minute bars; second bars are never asked for.
constexpr std::array<std::pair<std::string_view, RithmicBars::BarKind>, 12> kKinds = {{
    {"M1", {kMinuteBar, 1}},
    {"M2", {kMinuteBar, 2}},
    {"M3", {kMinuteBar, 3}},
    {"M5", {kMinuteBar, 5}},
    {"M10", {kMinuteBar, 10}},
    {"M15", {kMinuteBar, 15}},
    {"M30", {kMinuteBar, 30}},
    {"H1", {kMinuteBar, 60}},
    {"H4", {kMinuteBar, 240}},
    {"H8", {kMinuteBar, 480}},
    {"D1", {kDailyBar, 1}},
    {"W1", {kWeeklyBar, 1}},
}};

}  // namespace

// Searches the table from the top. "H4" gives minute bars with a period of 240, while "h4" finds
// nothing.
std::optional<RithmicBars::BarKind> RithmicBars::KindOf(std::string_view timeframe_code) {
  for (const auto& [code, kind] : kKinds) {
    if (code == timeframe_code) return kind;
  }
  return std::nullopt;
}

std::vector<core::FootprintCandle> RithmicBars::ToCandles(const RithmicMessages& bars,
                                                          const core::Timeframe& timeframe,
                                                          double tick_size) {
  std::vector<core::FootprintCandle> candles;
  for (const RithmicMessage& message : bars) {
    // The cast gives null for another message type and for an empty pointer alike, so both are
    // skipped.
    const auto* bar = dynamic_cast<const rti::ResponseTimeBarReplay*>(message.get());
    if (bar == nullptr || !bar->has_open_price() || !bar->has_marker()) continue;
    candles.push_back(ToCandle(*bar, timeframe, tick_size));
  }
  // Bars that fall into the same slot are all kept; nothing is merged here.
  std::stable_sort(candles.begin(), candles.end(),
                   [](const auto& a, const auto& b) { return a.OpenTime < b.OpenTime; });
  return candles;
}

core::FootprintCandle RithmicBars::ToCandle(const rti::ResponseTimeBarReplay& bar,
                                            const core::Timeframe& timeframe, double tick_size) {
  const auto on_grid = [tick_size](double price) {
    return core::PriceMath::SnapToTick(price, tick_size);
  };
  // The marker is taken as the bar's end, which would already belong to the next slot. For
  // one-minute bars a marker of 120 becomes 119 and lands in the slot that opens at 60.
  core::FootprintCandle candle(timeframe.OpenTime(static_cast<double>(bar.marker()) - 1),
                               on_grid(bar.open_price()), on_grid(bar.high_price()),
                               on_grid(bar.low_price()), on_grid(bar.close_price()), tick_size);
  // The replayed bar brings only a total volume, so no trades by price are added to the candle.
  candle.BarVolume = static_cast<double>(bar.volume());
  return candle;
}

}  // namespace vc::rithmic
