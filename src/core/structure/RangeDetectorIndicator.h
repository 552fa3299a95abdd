#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/structure/DetectedRange.h"
#include "core/structure/RangeDetectorSettings.h"

namespace vc::core {

// Consolidation ranges of the closed candles, found by one of three methods (runs of compressed
// candles, a box price respects for a number of candles, or a stretch of low ADX), merged when
// they overlap, followed until price leaves them, kept when price came back to them often
// enough on the side of the impulse before them, and drawn as boxes split by the buying and
// selling volume traded inside. Stateless: every call rescans the whole list.
class RangeDetectorIndicator : public IndicatorOf<RangeDetectorSettings> {
 public:
  static constexpr std::string_view NoBorder = "#00000000";
  static constexpr std::string_view UpperBandColor = "#ccef5350";
  static constexpr std::string_view LowerBandColor = "#cc26a69a";

  // One range while it is being found.
  struct WorkingRange {
    int32_t FirstIndex = 0;
    int32_t LastIndex = 0;
    double Top = 0;
    double Bottom = 0;
    bool Active = true;
  };

  // Volume traded inside a range, bought at the ask and sold at the bid.
  struct RangeVolume {
    double Buy = 0;
    double Sell = 0;
    bool operator==(const RangeVolume&) const = default;
  };

  std::string_view Key() const override { return "range_detector"; }
  std::string_view Title() const override { return "Range detector"; }

  using IndicatorOf<RangeDetectorSettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const RangeDetectorSettings& settings) const override;

  // The ranges kept, in the order they were found; indexes are positions in the list.
  static std::vector<DetectedRange> Detect(std::span<const FootprintCandle> candles,
                                           const RangeDetectorSettings& settings);
  // High - Low on the first candle, then also the reach from the previous close.
  static std::vector<double> TrueRanges(std::span<const FootprintCandle> candles);
  // Wilder's average seeded by the plain mean of its first `period` values; a value that is no
  // number breaks the average, which starts afresh once `period` numbers follow. A period below
  // 1 acts as 1.
  static std::vector<double> WilderAverage(std::span<const double> values, int period);
  // The average directional index, 0 to 100; no number until length + smoothing - 1 candles.
  static std::vector<double> Adx(std::span<const FootprintCandle> candles, int length,
                                 int smoothing);
  // +1 when the closes rose over the `lookback` candles before the range, -1 when they fell,
  // 0 when flat or when the range starts the list. A negative lookback acts as 0.
  static int ImpulseDirection(std::span<const FootprintCandle> candles, const DetectedRange& range,
                              int lookback);
  // Runs of candles inside the range that came back to its edge on the impulse's side.
  static int FavourableTouches(std::span<const FootprintCandle> candles, const DetectedRange& range,
                               const RangeDetectorSettings& settings);
  static RangeVolume DeltaVolume(std::span<const FootprintCandle> candles,
                                 const DetectedRange& range, double tick_size);
  static OverlayPtr BuildOverlay(std::span<const FootprintCandle> candles,
                                 std::span<const DetectedRange> ranges,
                                 const RangeDetectorSettings& settings, double tick_size,
                                 double timeframe_seconds);
  // Dashed lines `distance` above the range's top and below its bottom.
  static void AddBand(OverlayBuilder& builder, double start_time, double end_time,
                      const DetectedRange& range, double distance);
};

}  // namespace vc::core
