#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/indicators/AbsorptionSettings.h"
#include "core/indicators/Indicator.h"
#include "core/util/FieldTable.h"

namespace vc::core {

// Which side traded more volume in a wick.
enum class WickDominance : int32_t {
  Ask = 0,       // more bought at the ask
  Bid = 1,       // more sold at the bid
  Balanced = 2,  // equal
};

// A wick that took most of its candle's volume.
struct WickAbsorption {
  bool IsUpperWick = false;  // the wick above the close
  int32_t Percent = 0;       // the wick's share of the candle's volume, whole percent
  WickDominance Dominance = WickDominance::Balanced;

  bool operator==(const WickAbsorption&) const = default;
};

// What one candle absorbed.
struct CandleAbsorption {
  std::optional<WickAbsorption> Wick;
  int32_t EffortSignal = 0;  // AbsorptionIndicator::SellAbsorbed, BuyAbsorbed or NoEffortSignal
  double High = 0;
  double Low = 0;

  bool operator==(const CandleAbsorption&) const = default;
};

// The volume traded in the wick beyond a candle's close.
struct WickVolume {
  double Total = 0;
  double Buy = 0;
  double Sell = 0;
  int32_t Levels = 0;  // traded levels of the candle inside the wick

  bool operator==(const WickVolume&) const = default;
};

// Marks candles where aggressive orders were absorbed by passive ones: a wick that took most of
// the volume (an arrow coloured by the side that dominated it), and an effort/result
// disagreement (ABS: the delta points one way, the close the other) that is large against the
// recent candles.
class AbsorptionIndicator : public IndicatorOf<AbsorptionSettings> {
 public:
  static constexpr int32_t SellAbsorbed = 1;
  static constexpr int32_t BuyAbsorbed = -1;
  static constexpr int32_t NoEffortSignal = 0;
  static constexpr double MinColumnPitchForLabels = 12;
  static constexpr double WickArrowSize = 4;
  static constexpr double EffortArrowSize = 6;
  static constexpr std::string_view SellAbsorbedColor = "#00ffff";
  static constexpr std::string_view BuyAbsorbedColor = "#ff00ff";
  static constexpr std::string_view SellAbsorbedLabel = "ABS ▲";
  static constexpr std::string_view BuyAbsorbedLabel = "ABS ▼";
  static std::string_view DominanceColor(WickDominance dominance);

  // The sum of absolute delta of the candles with index in (from, to]; NaN when it cannot be
  // answered.
  using WindowSum = std::function<double(int64_t from, int64_t to)>;
  using Analysis = std::map<double, CandleAbsorption>;  // by candle open time

  std::string_view Key() const override { return "absorption"; }
  std::string_view Title() const override { return "Absorciones"; }
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const AbsorptionSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const AbsorptionSettings& settings) const override;

  // A doji counts as rising: its wick is the upper one.
  static bool UsesUpperWick(const FootprintCandle& candle) { return candle.Close >= candle.Open; }
  // The wick beyond the close as a percentage of the range; 0 for a candle without range.
  static double WickSizePercent(const FootprintCandle& candle);
  // Sums the candle's own levels that lie in the wick beyond the close, on the candle's grid.
  static WickVolume MeasureWick(const FootprintCandle& candle);
  // part x 100 / whole, rounded half up to a whole percent, saturating at the 32-bit range.
  static int32_t WholePercent(double part, double whole);

  static std::optional<WickAbsorption> DetectWickAbsorption(const FootprintCandle& candle,
                                                            const AbsorptionSettings& settings);
  // P[0] = 0 and P[i] = P[i - 1] + |delta of candle i|.
  static std::vector<double> BuildAbsoluteDeltaPrefix(std::span<const FootprintCandle> candles);
  static int32_t EvaluateEffortResult(int64_t index, const FootprintCandle& candle,
                                      const WindowSum& window_sum,
                                      const AbsorptionSettings& settings);
  // The window as prefix[to] - prefix[from]; NaN outside the array.
  static int32_t EvaluateEffortResult(int64_t index, const FootprintCandle& candle,
                                      std::span<const double> prefix,
                                      const AbsorptionSettings& settings);
  // Whether |delta| reaches the required share of the average over the candle and the
  // EffortAverageBars - 1 before it.
  static bool HasSignificantEffort(int64_t index, const FootprintCandle& candle,
                                   const WindowSum& window_sum, const AbsorptionSettings& settings);
  // The findings of the candles from max(1, start) on: the first candle of the list is never
  // evaluated. The closed pass (live false) builds the prefix sums once; the live pass sums its
  // one window directly.
  static Analysis Analyze(std::span<const FootprintCandle> candles,
                          const AbsorptionSettings& settings, int64_t start, bool live);
  static OverlayPtr BuildOverlay(const Analysis& analysis, double tick_size,
                                 const AbsorptionSettings& settings);
};

}  // namespace vc::core
