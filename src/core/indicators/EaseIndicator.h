#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/indicators/EaseSettings.h"
#include "core/indicators/Indicator.h"
#include "core/util/FieldTable.h"

namespace vc::core {

enum class EaseConfirmation : int32_t { None = 0, Bullish = 1, Bearish = 2 };

// The ease of one candle against its own history.
struct EaseReading {
  double Bullish = 0;  // bullish ease / its median, 0 without a baseline
  double Bearish = 0;  // bearish ease / its median, 0 without a baseline
  EaseConfirmation Confirmation = EaseConfirmation::None;

  bool operator==(const EaseReading&) const = default;
};

// Ticks travelled per aggressive contract: up from the open per contract bought at the ask, and
// down from the open per contract sold at the bid.
struct CandleEase {
  double Bullish = 0;
  double Bearish = 0;

  bool operator==(const CandleEase&) const = default;
};

// How easily price moved for the aggressive volume spent, against the median of the preceding
// candles, drawn as bars in the volume panel: bullish ease up, bearish ease down, a side that moved
// much more easily than usual while the other did not in full colour, the rest faded.
class EaseIndicator : public IndicatorOf<EaseSettings> {
 public:
  static constexpr int MinBaselineSamples = 10;
  static constexpr std::string_view BullishColor = "#3ddc97";
  static constexpr std::string_view BearishColor = "#ff6b5e";
  static constexpr std::string_view FadedAlpha = "99";

  using Readings = std::map<double, EaseReading>;  // by candle open time

  std::string_view Key() const override { return "ease"; }
  std::string_view Title() const override { return "Facilidad"; }
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const EaseSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input, const EaseSettings& settings) const override;

  // (0, 0) on a grid without a positive tick size.
  static CandleEase RawEase(const FootprintCandle& candle);
  // value / the median of one side's positive ease over the `window` entries before `index`; 0
  // for a value of 0 or less, or with fewer than MinBaselineSamples samples.
  static double AgainstMedian(double value, int64_t index, std::span<const CandleEase> raw,
                              int64_t window, double CandleEase::*side);
  // The reading of the raw entry at index; zero outside the list.
  static EaseReading Evaluate(int64_t index, std::span<const CandleEase> raw,
                              const EaseSettings& settings);
  // The readings with a positive side of the candles from `start` on.
  static Readings Analyze(std::span<const FootprintCandle> candles, const EaseSettings& settings,
                          int64_t start);
  // The colour when confirmed, otherwise faded ("#" + FadedAlpha + its six digits).
  static std::string ColorOf(std::string_view color, bool confirmed);
  static OverlayPtr BuildOverlay(const Readings& readings, const EaseSettings& settings);
};

}  // namespace vc::core
