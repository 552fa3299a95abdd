#pragma once

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/marketdata/IPriceBar.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/HudRow.h"
#include "core/structure/HudSnapshot.h"
#include "core/structure/MarketStructureEngine.h"
#include "core/structure/WilderAtr.h"

namespace vc::core {

// The trend, confluence and volatility tracker behind one chart's HUD: a structure engine on the
// chart timeframe, one on each of the next two longer timeframes (rolled up from the chart's
// candles), and a short ATR for the volatility. It remembers what it has fed, so each update
// feeds only the candles closed since the last one. Single-threaded: the chart engine's thread.
class HudTracker {
 public:
  static constexpr int StructureAtrPeriod = 14;
  static constexpr int VolatilityAtrPeriod = 7;
  static constexpr int HigherTimeframeCount = 2;
  static constexpr int ConfluenceTimeframes = 3;
  static constexpr double StructureReactionAtr = 2.0;
  static constexpr int MinVolatilityTicks = 5;
  static constexpr int MaxVolatilityTicks = 40;
  static constexpr int SessionWarningMinutes = 5;
  static constexpr std::string_view PositiveColor = "#00ff00";
  static constexpr std::string_view NegativeColor = "#ff0000";
  static constexpr std::string_view RangeColor = "#ffa500";
  static constexpr std::string_view TextColor = "#dcdcdc";
  // Local opening times watched for the warning, as (hour, minute).
  static constexpr std::array<std::pair<int, int>, 2> SessionOpens = {{{9, 0}, {15, 30}}};

  // Follows the trend of one longer timeframe: rolls the chart's candles into its bars and feeds
  // each finished bar, with a 14-bar ATR, to a structure engine of its own. The engine's bar
  // indices count the longer timeframe's bars.
  class TimeframeTrend {
   public:
    TimeframeTrend(const vc::core::Timeframe& higher, const vc::core::Timeframe& chart);

    // Adds one chart candle. A bar is finished with its last chart candle, not when the next
    // bar's first candle arrives.
    template <IPriceBar Bar>
    void Add(const Bar& candle) {
      Add(candle.OpenTime, candle.High, candle.Low, candle.Close);
    }
    void Add(double open_time, double high, double low, double close);
    // Finishes the forming bar, if any, and feeds it to the engine.
    void Close();

    const vc::core::Timeframe& Higher() const { return *higher_; }
    const MarketStructureEngine& Engine() const { return engine_; }
    // Finished bars fed so far.
    int32_t Processed() const { return processed_; }

   private:
    struct FormingBar {
      double OpenTime = 0;
      double High = 0;
      double Low = 0;
      double Close = 0;
    };

    const vc::core::Timeframe* higher_;
    const vc::core::Timeframe* chart_;
    MarketStructureEngine engine_;
    WilderAtr atr_{StructureAtrPeriod};
    int32_t processed_ = 0;
    std::optional<FormingBar> forming_;
    // The longer timeframe's bar around the last candle added: saves a time-zone lookup per
    // candle for session-aligned bars.
    vc::core::Timeframe::CandleSpan span_{1, 0};
  };

  HudTracker(const vc::core::Timeframe& timeframe, double tick_size, double tick_value);

  // Forgets every candle fed.
  void Reset();
  // Feeds the closed candles (all but the last, which is forming) not fed yet; starts over from
  // the first candle when the list no longer continues what was fed (shorter, or another first or
  // last fed candle).
  template <PriceBarList List>
  void Update(const List& candles);
  // The HUD at that local time, with a closed profit in price points when given.
  HudSnapshot Snapshot(const QDateTime& now, std::optional<double> closed_pnl_points) const;

  std::optional<double> PointsToDollars(std::optional<double> points) const;
  // Closed candles fed so far.
  int32_t Processed() const { return processed_; }
  // The chart timeframe's structure.
  const MarketStructureEngine& ChartStructure() const { return chart_engine_; }
  // The longer timeframes' trends, in ladder order.
  const std::vector<TimeframeTrend>& Higher() const { return higher_; }

  // A session opens (09:00 or 15:30 on now's day) more than 0 and at most 5 minutes after now.
  static bool SessionOpenApproaching(const QDateTime& now);
  // M1, M5, M15, H1, H4, D1, W1.
  static std::span<const vc::core::Timeframe* const> Ladder();
  // The first two of the ladder longer than the chart's timeframe.
  static std::vector<const vc::core::Timeframe*> HigherTimeframes(const vc::core::Timeframe& chart);
  // "Rango" while ranging, else "Tendencia" coloured by the majority of the directions.
  static HudCell RegimeCell(const HudSnapshot& snapshot);
  // The rows the HUD draws, in order; the account row only when a cell is given.
  static std::vector<HudRow> BuildRows(const HudSnapshot& snapshot,
                                       const std::optional<HudCell>& account);

 private:
  void Feed(int32_t index, double open_time, double high, double low, double close);
  // Points the shared list of directions at the current trends. Each combination's list is made
  // once and reused, so a trend change allocates nothing after the first time.
  void RefreshDirections();

  const vc::core::Timeframe* timeframe_;
  double tick_size_;
  double tick_value_;
  MarketStructureEngine chart_engine_;
  WilderAtr chart_atr_{StructureAtrPeriod};
  WilderAtr volatility_atr_{VolatilityAtrPeriod};
  double volatility_value_ = 0;
  std::vector<TimeframeTrend> higher_;
  int32_t processed_ = 0;
  double first_open_time_ = 0;  // meaningful while processed_ > 0
  double last_open_time_ = 0;
  std::shared_ptr<const std::vector<std::string>> labels_;
  std::shared_ptr<const std::vector<TrendDirection>> directions_;
  // Indexed by the directions read as digits in base 3, the chart's lowest.
  std::array<std::shared_ptr<const std::vector<TrendDirection>>, 27> direction_lists_;
};

template <PriceBarList List>
void HudTracker::Update(const List& candles) {
  const auto count =
      static_cast<int32_t>(std::min<size_t>(candles.size(), std::numeric_limits<int32_t>::max()));
  const int32_t end = count > 1 ? count - 1 : 0;  // the forming candle is never fed
  if (processed_ > 0 &&
      (end < processed_ || candles[0].OpenTime != first_open_time_ ||
       candles[static_cast<size_t>(processed_ - 1)].OpenTime != last_open_time_)) {
    Reset();  // the list was replaced: a history load or another timeframe
  }
  const int32_t first_new = processed_;
  for (int32_t i = first_new; i < end; ++i) {
    const auto& candle = candles[static_cast<size_t>(i)];
    Feed(i, candle.OpenTime, candle.High, candle.Low, candle.Close);
  }
  if (count < 2) return;
  processed_ = end;
  first_open_time_ = candles[0].OpenTime;
  last_open_time_ = candles[static_cast<size_t>(end - 1)].OpenTime;
  if (end > first_new) RefreshDirections();
}

}  // namespace vc::core
