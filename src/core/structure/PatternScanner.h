#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/PatternPlan.h"
#include "core/structure/RangeStrategySettings.h"
#include "core/structure/TrendPattern.h"

namespace vc::core {

// Finds sloped consolidation patterns (pennants, wedges and triangles) by joining the local highs
// and lows of the candle bodies with two straight lines, follows each until it breaks, reaches
// its apex or expires, and issues false-breakout and breakout-retest plans. A pure function of
// the candles and the settings, like the range scanner.
class PatternScanner {
 public:
  struct Pivot {
    int32_t Index = 0;  // candle index of the pivot
    double Price = 0;

    bool operator==(const Pivot& other) const;
  };

  struct Line {
    Pivot First;       // the anchor pivot
    double Slope = 0;  // price change per candle
    int32_t Touches = 0;
    int32_t LastTouch = 0;  // candle index of the last touch

    // The line's price at a candle position, fractional positions allowed.
    double PriceAt(double x) const { return First.Price + (x - First.Index) * Slope; }

    bool operator==(const Line& other) const;
  };

  static constexpr double FlatFraction = 0.15;
  static constexpr double ParallelRatio = 0.85;
  static constexpr double MaxParallelRatio = 1.15;
  static constexpr double ConvergingRatio = 0.7;

  // A search for the best line over pivots; BestLine, or a reference search standing in for it.
  using LineSearch = std::optional<Line> (*)(std::span<const Pivot> pivots,
                                             std::span<const FootprintCandle> candles, int32_t end,
                                             double tolerance, bool upper);

  // Candles oldest first; only OpenTime, Open, High, Low and Close are read. Nothing unless
  // TradePatterns, a positive tick size and at least MinPatternCandles + 3 candles.
  static PatternScan Scan(std::span<const FootprintCandle> candles,
                          const RangeStrategySettings& settings, double tick_size,
                          LineSearch line_search = nullptr);

  // The pattern that ends at candle `end`, looking back no further than min_start; none when
  // the candles there make none.
  static std::shared_ptr<TrendPattern> TryFind(int32_t end,
                                               std::span<const FootprintCandle> candles,
                                               std::span<const double> atr,
                                               const RangeStrategySettings& settings,
                                               double tick_size, int32_t min_start);

  // Of every line through two pivots (in index order) that keeps the bodies from the first to
  // `end` on its side within the tolerance, the one touching the most pivots; on a tie the one
  // anchored earliest, then the first found. Above the bodies for the upper line.
  static std::optional<Line> BestLine(std::span<const Pivot> pivots,
                                      std::span<const FootprintCandle> candles, int32_t end,
                                      double tolerance, bool upper);
  // Whether the line from `first` with this slope keeps every body from first.Index to `end`
  // on its side (below it for the upper line) within the tolerance.
  static bool Contains(const Pivot& first, double slope, std::span<const FootprintCandle> candles,
                       int32_t end, double tolerance, bool upper);

  // The shape of two lines from their rises over the pattern and the ratio of the width at the
  // end to the height at the start; none for a flat pair, diverging lines or mixed slopes.
  static std::optional<PatternShape> Classify(double upper_change, double lower_change,
                                              double height_start, double ratio);

  // Follows an alive pattern over candle `index`, appending the plans it issues.
  static void Advance(const std::shared_ptr<TrendPattern>& pattern, int32_t index,
                      std::span<const FootprintCandle> candles,
                      const RangeStrategySettings& settings, double tick_size,
                      std::vector<PatternPlan>& plans);

  static double BodyTop(const FootprintCandle& candle) {
    return candle.Open > candle.Close ? candle.Open : candle.Close;
  }
  static double BodyBottom(const FootprintCandle& candle) {
    return candle.Open < candle.Close ? candle.Open : candle.Close;
  }
  // The text with its first character in small letters (invariant rules).
  static std::string LowerFirst(std::string_view text);
};

std::string ToString(const PatternScanner::Pivot& pivot);
std::string ToString(const PatternScanner::Line& line);

}  // namespace vc::core
