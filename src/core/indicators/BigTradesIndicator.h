#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/indicators/BigTradesSettings.h"
#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/util/FieldTable.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {

// One big trade: the open time of its candle, its price in ticks, size and side, and its size
// over the threshold in force (at least 1).
struct Bubble {
  double OpenTime = 0;
  int32_t PriceTicks = 0;
  double Size = 0;
  bool IsBuy = false;
  double Ratio = 0;
  bool operator==(const Bubble&) const = default;
};

std::string ToString(const Bubble& bubble);

// The running mean trade size of the current session, for one computation. A candle is judged
// against the candles before it with the same statistics key, never against itself.
class BigTradesScanner {
 public:
  explicit BigTradesScanner(const BigTradesSettings& settings);

  // The key of the statistic a candle opening at that time belongs to: the session day
  // "yyyy-MM-dd", with RTH restarts followed by "|outside_rth" or "|rth|" and the New York date.
  std::string StatisticsKey(double time);
  // The bubbles of one candle; its trades then join the statistic.
  std::vector<Bubble> Feed(const FootprintCandle& candle);
  // Rebuilds the forming candle's statistic from the closed candles of its key, newest first,
  // then feeds it.
  template <class Closed>
  std::vector<Bubble> FeedLive(const Closed& closed, const FootprintCandle& forming) {
    current_ = KeyOf(forming.OpenTime);
    has_key_ = true;
    count_ = 0;
    sum_ = 0;
    for (size_t i = closed.size(); i-- > 0;) {
      const FootprintCandle& candle = closed[i];
      if (!(KeyOf(candle.OpenTime) == current_)) break;
      count_ += candle.TradeCount;
      sum_ += candle.TradeSizeSum;
    }
    return Feed(forming);
  }

 private:
  struct Key {
    int64_t Day = 0;
    int32_t Segment = 0;  // 0 whole day, 1 outside RTH, 2 inside RTH
    int64_t NewYorkDay = 0;
    bool operator==(const Key&) const = default;
  };

  Key KeyOf(double time);

  const BigTradesSettings& settings_;
  ZoneConverter session_zone_;
  ZoneConverter new_york_;
  int64_t session_start_ms_;
  int64_t rth_open_ms_;
  int64_t rth_close_ms_;
  Key current_;
  bool has_key_ = false;
  int64_t count_ = 0;
  double sum_ = 0;
};

// Bubbles at the price of every trade far above the session's mean trade size.
class BigTradesIndicator : public IndicatorOf<BigTradesSettings> {
 public:
  std::string_view Key() const override { return "big_trades"; }
  std::string_view Title() const override { return "Big Trades"; }
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const BigTradesSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const BigTradesSettings& settings) const override;

  template <class Candles>
  static std::vector<Bubble> Compute(const Candles& candles, const BigTradesSettings& settings) {
    BigTradesScanner scanner(settings);
    std::vector<Bubble> bubbles;
    for (const FootprintCandle& candle : candles) {
      std::vector<Bubble> found = scanner.Feed(candle);
      bubbles.insert(bubbles.end(), found.begin(), found.end());
    }
    return bubbles;
  }
  static double BubbleDiameter(const Bubble& bubble, const BigTradesSettings& settings);
  // "#", the opacity as alpha and the colour's last six characters (the whole text when shorter).
  static std::string BubbleColor(const std::optional<std::string>& color, int32_t opacity_percent);
  static OverlayPtr BuildOverlay(const std::vector<Bubble>& bubbles, double tick_size,
                                 const BigTradesSettings& settings);
};

}  // namespace vc::core
