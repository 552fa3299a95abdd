/*
 * Measures how many ticks price travels from the open per unit of volume on each side, and
 * compares that with the median of the candles before it. Analyze computes the raw values, slides
 * one sorted window per side over them and keeps the readings above zero by open time. ReadingOf
 * turns the two ratios into a confirmation, and BuildOverlay draws them as bars, bullish up and
 * bearish down. Each candle is read before it joins the windows, so it never counts in its own
 * baseline.
 */
#include "core/indicators/EaseIndicator.h"

#include <algorithm>
#include <vector>

namespace vc::core {
namespace {

// The positive samples of one side over a window of candles, kept sorted so that an analysis can
// slide the window one candle at a time instead of gathering and sorting it for every candle.
class MedianWindow {
 public:
  // The samples of entries [max(0, index - window), index) of the raw list.
  MedianWindow(std::span<const CandleEase> raw, int64_t index, int64_t window,
               double CandleEase::*side)
      : side_(side) {
    const int64_t last = std::min<int64_t>(index, static_cast<int64_t>(raw.size()));
    // max(0, index - window) without overflow for any window an edited file may hold.
    const int64_t first = window >= index ? 0 : std::max<int64_t>(0, index - window);
    for (int64_t i = first; i < last; ++i) {
      const double sample = raw[static_cast<size_t>(i)].*side_;
      // Zeros mean that a side had no move or no volume, and would drag the median down. The test
      // also drops NaN, which would break the sorted order.
      if (sample > 0) samples_.push_back(sample);
    }
    std::sort(samples_.begin(), samples_.end());
  }

  void Add(const CandleEase& entry) {
    const double sample = entry.*side_;
    // Inserting at the sorted position keeps the list ascending, which Remove and Ratio rely on.
    if (sample > 0)
      samples_.insert(std::upper_bound(samples_.begin(), samples_.end(), sample), sample);
  }
  // Applies the same filter as Add and erases a single copy, so equal samples from other candles
  // stay. The exact comparison works because the caller passes the same stored entry that was
  // added.
  void Remove(const CandleEase& entry) {
    const double sample = entry.*side_;
    if (!(sample > 0)) return;
    const auto at = std::lower_bound(samples_.begin(), samples_.end(), sample);
    if (at != samples_.end() && *at == sample) samples_.erase(at);
  }

  // value / the median: the middle sample, or the mean of the two middle ones; 0 for a value of 0
  // or less, or with fewer than MinBaselineSamples samples.
  double Ratio(const CandleEase& entry) const {
    const double value = entry.*side_;
    if (!(value > 0)) return 0;
    const size_t count = samples_.size();
    if (count < static_cast<size_t>(EaseIndicator::MinBaselineSamples)) return 0;
    // Samples 1, 2, 4, 8 have the median (2 + 4) / 2 = 3, so a value of 6 gives 2, provided four
    // samples are enough. The median is above 0, as each sample is.
    const double median =
        count % 2 == 1 ? samples_[count / 2] : (samples_[count / 2 - 1] + samples_[count / 2]) / 2;
    return value / median;
  }

 private:
  double CandleEase::*side_;
  std::vector<double> samples_;  // ascending
};

EaseReading ReadingOf(const CandleEase& ease, const MedianWindow& bullish,
                      const MedianWindow& bearish, const EaseSettings& settings) {
  const double bull = bullish.Ratio(ease);
  const double bear = bearish.Ratio(ease);
  const double confirm = settings.ConfirmPercent / 100.0;
  const double opposing = settings.OpposingMaxPercent / 100.0;
  // With ConfirmPercent 150 and OpposingMaxPercent 80, ratios of 1.6 bullish and 0.5 bearish
  // confirm the bullish side; at 0.9 bearish nothing is confirmed.
  const bool is_bullish = bull >= confirm && bear < opposing;
  const bool is_bearish = bear >= confirm && bull < opposing;
  // Both sides can qualify when the confirm level lies below the opposing limit: with 50 and 100,
  // ratios 0.7 and 0.8 pass both tests. Such a tie counts as None.
  const EaseConfirmation confirmation = is_bullish == is_bearish ? EaseConfirmation::None
                                        : is_bullish             ? EaseConfirmation::Bullish
                                                                 : EaseConfirmation::Bearish;
  return EaseReading{bull, bear, confirmation};
}

}  // namespace

// Total is buys plus sells and delta is buys minus sells, which gives the two volumes. Example:
// total 100 and delta 20 mean 60 bought and 40 sold. With tick 0.25, open 100, high 103 and low
// 99, price went 12 ticks up and 4 down, so the eases are 12 / 60 = 0.2 and 4 / 40 = 0.1. A side
// without volume gets 0 instead of a division by zero.
CandleEase EaseIndicator::RawEase(const FootprintCandle& candle) {
  const double tick = candle.TickSize;
  if (!(tick > 0)) return {};
  const double buy_volume = (candle.TotalVolume + candle.Delta) / 2;
  const double sell_volume = (candle.TotalVolume - candle.Delta) / 2;
  const double up = std::max(0.0, (candle.High - candle.Open) / tick);
  const double down = std::max(0.0, (candle.Open - candle.Low) / tick);
  return CandleEase{buy_volume > 0 ? up / buy_volume : 0, sell_volume > 0 ? down / sell_volume : 0};
}

// Places the value in an otherwise default entry so that Ratio can be reused; the other side is
// not read.
double EaseIndicator::AgainstMedian(double value, int64_t index, std::span<const CandleEase> raw,
                                    int64_t window, double CandleEase::*side) {
  CandleEase entry;
  entry.*side = value;
  return MedianWindow(raw, index, window, side).Ratio(entry);
}

// Builds and sorts both windows anew for one index, which makes Analyze the cheaper way to read
// many candles. An index outside the list gives a default reading.
EaseReading EaseIndicator::Evaluate(int64_t index, std::span<const CandleEase> raw,
                                    const EaseSettings& settings) {
  if (index < 0 || index >= static_cast<int64_t>(raw.size())) return {};
  return ReadingOf(raw[static_cast<size_t>(index)],
                   MedianWindow(raw, index, settings.MedianBars, &CandleEase::Bullish),
                   MedianWindow(raw, index, settings.MedianBars, &CandleEase::Bearish), settings);
}

EaseIndicator::Readings EaseIndicator::Analyze(std::span<const FootprintCandle> candles,
                                               const EaseSettings& settings, int64_t start) {
  Readings readings;
  // Without a window no candle has a baseline.
  if (candles.empty() || settings.MedianBars <= 0) return readings;
  const auto count = static_cast<int64_t>(candles.size());
  // A negative start evaluates the whole list, and one past the end still evaluates the last
  // candle.
  const int64_t evaluated_from = std::clamp<int64_t>(start, 0, count - 1);
  const int64_t window = settings.MedianBars;
  // The raw ease from the start of the first evaluated candle's window, so every evaluated
  // candle has its whole window.
  const int64_t first = std::max<int64_t>(0, evaluated_from - window);
  std::vector<CandleEase> raw;
  raw.reserve(static_cast<size_t>(count - first));
  for (int64_t i = first; i < count; ++i) raw.push_back(RawEase(candles[static_cast<size_t>(i)]));
  // From here on indexes count from first. With 300 candles, a window of 50 and start 299, first
  // is 249, raw holds 51 entries and begin is 50.
  const int64_t begin = evaluated_from - first;
  MedianWindow bullish(raw, begin, window, &CandleEase::Bullish);
  MedianWindow bearish(raw, begin, window, &CandleEase::Bearish);
  for (int64_t i = begin; i < static_cast<int64_t>(raw.size()); ++i) {
    const CandleEase& ease = raw[static_cast<size_t>(i)];
    const EaseReading reading = ReadingOf(ease, bullish, bearish, settings);
    if (reading.Bullish > 0 || reading.Bearish > 0) {
      // Keyed by open time, so a later candle with the same time replaces the earlier reading.
      readings.insert_or_assign(candles[static_cast<size_t>(first + i)].OpenTime, reading);
    }
    // Slide to the next candle: this one joins its window, the oldest leaves.
    bullish.Add(ease);
    bearish.Add(ease);
    // With a window of 3 at i = 5 the window holds 2, 3, 4; adding 5 and removing 2 leaves 3, 4, 5
    // for the next candle. Until i reaches the window length nothing leaves and the window grows.
    if (i - window >= 0) {
      bullish.Remove(raw[static_cast<size_t>(i - window)]);
      bearish.Remove(raw[static_cast<size_t>(i - window)]);
    }
  }
  return readings;
}

// The faded form puts the alpha digits between the "#" and the rest, so the colour passed in must
// start with "#" and carry no alpha of its own. The empty check is needed because substr(1) throws
// on an empty view.
std::string EaseIndicator::ColorOf(std::string_view color, bool confirmed) {
  if (confirmed) return std::string(color);
  std::string faded = "#";
  faded += FadedAlpha;
  faded += color.empty() ? color : color.substr(1);
  return faded;
}

OverlayPtr EaseIndicator::BuildOverlay(const Readings& readings, const EaseSettings& settings) {
  OverlayBuilder builder;
  // The ratio that fills the panel: at 300 percent a reading of 1.5 gives a bar of 0.5, and 3 or
  // more is capped at 1.
  const double full_scale = settings.FullScalePercent / 100.0;
  for (const auto& [time, reading] : readings) {
    if (reading.Bullish > 0) {
      const bool confirmed = reading.Confirmation == EaseConfirmation::Bullish;
      builder.Add(PanelBar{time, std::min(1.0, reading.Bullish / full_scale),
                           ColorOf(BullishColor, confirmed), confirmed});
    }
    if (reading.Bearish > 0) {
      const bool confirmed = reading.Confirmation == EaseConfirmation::Bearish;
      builder.Add(PanelBar{time, -std::min(1.0, reading.Bearish / full_scale),
                           ColorOf(BearishColor, confirmed), confirmed});
    }
  }
  return builder.Build();
}

OverlayPtr EaseIndicator::ComputeClosed(const IndicatorInput& input,
                                        const EaseSettings& settings) const {
  const auto& closed = input.Closed();
  const std::span<const FootprintCandle> candles(closed.begin(), closed.size());
  return BuildOverlay(Analyze(candles, settings, 0), settings);
}

OverlayPtr EaseIndicator::ComputeLive(const IndicatorInput& input,
                                      const EaseSettings& settings) const {
  const std::vector<FootprintCandle>& candles = input.Candles();
  if (candles.size() < 2) return Overlay::Empty();
  const auto last = static_cast<int64_t>(candles.size()) - 1;
  // Passes the whole list but starts at the last candle, so that one still gets its full window of
  // earlier candles.
  return BuildOverlay(Analyze(candles, settings, last), settings);
}

}  // namespace vc::core
