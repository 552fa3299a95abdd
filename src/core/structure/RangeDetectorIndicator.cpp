/*
 * Detects horizontal price ranges in the closed candles and draws them as zones, optionally split
 * by buy and sell volume and framed by bands. ComputeClosed hands the candles to Detect, which
 * runs a Detector over them, keeps the ranges with enough touches, and leaves the drawing to
 * BuildOverlay. For each candle the Detector lets the chosen method offer a range, then commits a
 * pending one, then checks whether the current range still holds. The averages behind the methods
 * carry NaN until they have enough values.
 */
#include "core/structure/RangeDetectorIndicator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/marketdata/PriceMath.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Marks a value that does not exist yet. Comparisons with it are false, so such a candle counts
// neither as compressed nor as having a low ADX.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using WorkingRange = RangeDetectorIndicator::WorkingRange;

// The highest high and lowest low of a run of candles; none before its first candle.
struct Span {
  // Without this flag the initial zeros would count as prices: a first candle from 50 to 52 would
  // give a low of 0.
  bool Started = false;
  double High = 0;
  double Low = 0;

  void Take(const FootprintCandle& candle) {
    High = Started ? std::max(High, candle.High) : candle.High;
    Low = Started ? std::min(Low, candle.Low) : candle.Low;
    Started = true;
  }
  void Clear() { *this = Span{}; }
};

enum class Mode { None, Candles, Visual, Adx };

// A missing or unknown mode gives None, with which no method runs and no range is found.
Mode ModeOf(const std::optional<std::string>& text) {
  if (!text) return Mode::None;
  if (*text == RangeDetectorSettings::CandlesMode) return Mode::Candles;
  if (*text == RangeDetectorSettings::VisualRangeMode) return Mode::Visual;
  if (*text == RangeDetectorSettings::AdxMode) return Mode::Adx;
  return Mode::None;
}

// One pass of the detection over the candles: the committed ranges, the current one (the last
// committed) and the pending candidate, and the state of each method.
class Detector {
 public:
  Detector(std::span<const FootprintCandle> candles, const RangeDetectorSettings& settings)
      : candles_(candles),
        settings_(settings),
        mode_(ModeOf(settings.DetectionMode)),
        wick_break_(settings.Invalidation == RangeDetectorSettings::WickBreak),
        // A run of 0 compressed candles would offer a range without a high or a low, and a
        // negative box length would start a range after its last candle.
        min_compressed_(std::max(1, settings.MinCompressedCandles)),
        min_in_box_(std::max(0, settings.MinCandlesInRange)) {}

  // Good for one call per Detector, as it moves the committed ranges out at the end.
  std::vector<WorkingRange> Run() {
    const std::vector<double> atr4 =
        RangeDetectorIndicator::WilderAverage(RangeDetectorIndicator::TrueRanges(candles_), 4);
    const std::vector<double> adx =
        mode_ == Mode::Adx
            ? RangeDetectorIndicator::Adx(candles_, settings_.AdxLength, settings_.AdxSmoothing)
            : std::vector<double>();
    const auto count = static_cast<int32_t>(candles_.size());
    for (int32_t j = 0; j < count; ++j) {
      const FootprintCandle& candle = candles_[static_cast<size_t>(j)];
      const double range = candle.High - candle.Low;
      // The body must be under half the candle's range and the range under its 4-candle average. A
      // candle from 6 to 10 needs a body below 2 and an average above 4. The first three candles
      // have no average and never qualify.
      const bool compressed = range * 0.5 > std::abs(candle.Close - candle.Open) &&
                              atr4[static_cast<size_t>(j)] > range;
      if (compressed) {
        run_.Take(candle);
      } else {
        run_.Clear();
      }
      if (mode_ == Mode::Visual) FollowBox(j);
      bool low_adx = false;
      if (mode_ == Mode::Adx) {
        low_adx = adx[static_cast<size_t>(j)] < settings_.AdxThreshold;
        FollowLowAdx(j, low_adx);
      }
      run_count_ = compressed ? run_count_ + 1 : 0;
      if (run_count_ == 1) run_start_ = j;
      // Once the run has become the current range, further candles do not offer it again. If it
      // was merged into an older range the start differs, so a growing run keeps widening that
      // one.
      if (mode_ == Mode::Candles && run_count_ >= min_compressed_ && !CurrentStartsAt(run_start_)) {
        Offer(run_start_, j, run_.High, run_.Low);
      }
      // Committing first means a range accepted at this candle is already tested against it.
      Commit(j);
      FollowCurrent(j, candle);
      // Stored last, because FollowLowAdx needs the value of the candle before.
      previous_low_adx_ = low_adx;
    }
    return std::move(committed_);
  }

 private:
  // Keeps a box from the high and low of three candles and offers it once it has lasted long
  // enough. A wider three-candle window replaces the box and restarts the count.
  void FollowBox(int32_t j) {
    if (j >= 2) {
      double high = -std::numeric_limits<double>::infinity();
      double low = std::numeric_limits<double>::infinity();
      for (int32_t k = j - 2; k <= j; ++k) {
        high = std::max(high, candles_[static_cast<size_t>(k)].High);
        low = std::min(low, candles_[static_cast<size_t>(k)].Low);
      }
      if (!box_height_ || high - low > *box_height_) {
        box_top_ = high;
        box_bottom_ = low;
        box_height_ = high - low;
        box_seed_ = j;
      }
    }
    const FootprintCandle& candle = candles_[static_cast<size_t>(j)];
    // Dropping only the height makes the next candle seed a new box, while the length test below
    // can still offer the old one at this very candle.
    if (box_seed_ >= 0 && (candle.High > box_top_ || candle.Low < box_bottom_)) {
      box_height_.reset();  // top, bottom and the seed stay
    }
    if (box_seed_ >= 0 && j - box_seed_ > min_in_box_) {
      box_height_.reset();
      // With a length of 10 and a seed at 20, the offer comes at candle 31 and the range starts at
      // 31 - 10 - 2 = 19, one before the seed. The cleared height makes the next candle reseed, so
      // a seed is offered once.
      Offer(j - min_in_box_ - 2, j, box_top_, box_bottom_);
    }
  }

  // Gathers the high and low of a stretch of candles with low ADX and offers it when it is long
  // enough. A stretch from candle 50 with a minimum of 14 is offered from candle 64 on.
  void FollowLowAdx(int32_t j, bool low_adx) {
    if (low_adx) {
      stretch_.Take(candles_[static_cast<size_t>(j)]);
      if (!stretch_started_) {
        stretch_started_ = true;
        stretch_start_ = j;
      }
    }
    // Looks at the previous candle, so the stretch can still be offered at the first candle whose
    // ADX is no longer low; that candle's prices are not in it. The reset therefore has to come
    // afterwards.
    if (previous_low_adx_ && stretch_started_ &&
        static_cast<int64_t>(j) - stretch_start_ >= settings_.MinLowAdxCandles &&
        !CurrentStartsAt(stretch_start_)) {
      Offer(stretch_start_, j, stretch_.High, stretch_.Low);
    }
    if (!low_adx) {
      stretch_started_ = false;
      stretch_start_ = 0;
      stretch_.Clear();
    }
  }

  bool CurrentStartsAt(int32_t first) const {
    return current_ && committed_[*current_].FirstIndex == first;
  }

  // Only an active current range can absorb another, and sharing a single price is enough: 100 to
  // 110 and 110 to 115 become 100 to 115.
  bool CanMerge(double top, double bottom) const {
    if (!settings_.MergeOverlap || !current_) return false;
    const WorkingRange& current = committed_[*current_];
    return current.Active && top >= current.Bottom && current.Top >= bottom;
  }

  // A merge widens the current range in place and keeps its first candle. Anything else becomes
  // the one pending candidate and replaces an earlier one.
  void Offer(int32_t first, int32_t last, double top, double bottom) {
    if (CanMerge(top, bottom)) {
      WorkingRange& current = committed_[*current_];
      current.Top = std::max(current.Top, top);
      current.Bottom = std::min(current.Bottom, bottom);
      return;
    }
    candidate_ = WorkingRange{first, last, top, bottom, true};
  }

  // A candidate with the current range's top stays pending until a newer one replaces it.
  void Commit(int32_t j) {
    if (!candidate_ || (current_ && committed_[*current_].Top == candidate_->Top)) return;
    WorkingRange range = *candidate_;
    // The candidate may have waited for several candles since it was offered, so its end is
    // brought up to date.
    range.LastIndex = j;
    range.Active = true;
    committed_.push_back(range);
    current_ = committed_.size() - 1;
    candidate_.reset();
  }

  void FollowCurrent(int32_t j, const FootprintCandle& candle) {
    if (!current_ || !committed_[*current_].Active) return;
    WorkingRange& current = committed_[*current_];
    current.LastIndex = j;
    // A wick break compares the candle's extremes, otherwise only the close counts. A price
    // exactly on the edge does not break the range, and LastIndex stays at the breaking candle.
    const double upper = wick_break_ ? candle.High : candle.Close;
    const double lower = wick_break_ ? candle.Low : candle.Close;
    if (upper > current.Top || lower < current.Bottom) current.Active = false;
  }

  // The span and the reference below point at the caller's data, which must outlive the Detector.
  std::span<const FootprintCandle> candles_;
  const RangeDetectorSettings& settings_;
  Mode mode_;
  bool wick_break_;
  int32_t min_compressed_;
  int32_t min_in_box_;

  std::vector<WorkingRange> committed_;
  // An index rather than a pointer, because committed_ may move its elements when it grows.
  std::optional<size_t> current_;
  std::optional<WorkingRange> candidate_;

  Span run_;
  int32_t run_count_ = 0;
  int32_t run_start_ = 0;

  std::optional<double> box_height_;  // none: no box
  double box_top_ = 0;
  double box_bottom_ = 0;
  // Stays -1 until the first box exists, which needs three candles.
  int32_t box_seed_ = -1;

  bool stretch_started_ = false;
  int32_t stretch_start_ = 0;
  Span stretch_;
  bool previous_low_adx_ = false;
};

}  // namespace

OverlayPtr RangeDetectorIndicator::ComputeClosed(const IndicatorInput& input,
                                                 const RangeDetectorSettings& settings) const {
  // Takes the closed candles from the front of the list, so one still forming cannot alter a
  // range.
  const std::span<const FootprintCandle> closed(input.Candles().data(), input.Closed().Count());
  return BuildOverlay(closed, Detect(closed, settings), settings, input.TickSize(),
                      input.Timeframe().Seconds);
}

std::vector<DetectedRange> RangeDetectorIndicator::Detect(std::span<const FootprintCandle> candles,
                                                          const RangeDetectorSettings& settings) {
  std::vector<DetectedRange> kept;
  if (candles.empty()) return kept;
  for (const WorkingRange& range : Detector(candles, settings).Run()) {
    const DetectedRange detected{range.FirstIndex, range.LastIndex, range.Top, range.Bottom,
                                 range.Active};
    // Filtered only after the whole pass, so a range that is dropped here has still taken part in
    // merging and in holding back candidates.
    if (FavourableTouches(candles, detected, settings) >= settings.MinFavourableTouches) {
      kept.push_back(detected);
    }
  }
  return kept;
}

// Widens each candle's range by any gap from the previous close: after a close of 100, a candle
// from 103 to 105 counts 5, not 2. The first candle has no previous close and counts its own
// range.
std::vector<double> RangeDetectorIndicator::TrueRanges(std::span<const FootprintCandle> candles) {
  std::vector<double> ranges;
  ranges.reserve(candles.size());
  for (size_t i = 0; i < candles.size(); ++i) {
    const FootprintCandle& candle = candles[i];
    double range = candle.High - candle.Low;
    if (i > 0) {
      const double previous_close = candles[i - 1].Close;
      range = std::max(range, std::max(std::abs(candle.High - previous_close),
                                       std::abs(candle.Low - previous_close)));
    }
    ranges.push_back(range);
  }
  return ranges;
}

// Starts with the plain mean of the first n numbers in a row, then moves 1/n of the way to each
// new value. With n = 4, the values 2, 4, 6, 8 give 5, and a following 9 gives (3 * 5 + 9) / 4 =
// 6. A NaN input yields NaN and requires n fresh numbers before the average resumes.
std::vector<double> RangeDetectorIndicator::WilderAverage(std::span<const double> values,
                                                          int period) {
  // A period of 0 or less would divide by zero or average an empty window.
  const int n = std::max(1, period);
  std::vector<double> average(values.size(), kNaN);
  int64_t numbers_in_a_row = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    numbers_in_a_row = std::isnan(values[i]) ? 0 : numbers_in_a_row + 1;
    if (i > 0 && !std::isnan(average[i - 1])) {
      average[i] = std::isnan(values[i]) ? kNaN : ((n - 1) * average[i - 1] + values[i]) / n;
    } else if (numbers_in_a_row >= n) {
      double sum = 0;
      for (size_t k = i + 1 - static_cast<size_t>(n); k <= i; ++k) sum += values[k];
      average[i] = sum / n;
    }
  }
  return average;
}

// Returns one value per candle, on a scale of 0 to 100, with NaN during the warm-up. With length
// and smoothing both 14, the moves begin at candle 1, their averages at 14 and the result at 27.
std::vector<double> RangeDetectorIndicator::Adx(std::span<const FootprintCandle> candles,
                                                int length, int smoothing) {
  const size_t count = candles.size();
  std::vector<double> plus_move(count, kNaN);
  std::vector<double> minus_move(count, kNaN);
  for (size_t i = 1; i < count; ++i) {
    const double up = candles[i].High - candles[i - 1].High;
    const double down = candles[i - 1].Low - candles[i].Low;
    // Only the larger of the two moves counts: 3 up and 1 down gives 3 and 0, while equal moves
    // give 0 for both.
    plus_move[i] = up > down && up > 0 ? up : 0;
    minus_move[i] = down > up && down > 0 ? down : 0;
  }
  const std::vector<double> atr = WilderAverage(TrueRanges(candles), length);
  const std::vector<double> plus = WilderAverage(plus_move, length);
  const std::vector<double> minus = WilderAverage(minus_move, length);
  std::vector<double> dx(count, kNaN);
  for (size_t i = 0; i < count; ++i) {
    const double plus_di = 100 * plus[i] / atr[i];
    const double minus_di = 100 * minus[i] / atr[i];
    double sum = plus_di + minus_di;
    // Skipping leaves NaN in dx, so the average below starts only after real values.
    if (std::isnan(sum)) continue;
    // Without any directional move the result becomes 0 instead of 0 / 0.
    if (sum == 0) sum = 1;
    dx[i] = std::abs(plus_di - minus_di) / sum;
  }
  std::vector<double> adx = WilderAverage(dx, smoothing);
  for (double& value : adx) value *= 100;
  return adx;
}

// Gives 1 when the close rose over the candles leading up to the range, -1 when it fell, and 0
// when it did not change or no earlier candle exists. A look-back of 10 from candle 4 is shortened
// to start at candle 0.
int RangeDetectorIndicator::ImpulseDirection(std::span<const FootprintCandle> candles,
                                             const DetectedRange& range, int lookback) {
  // A negative look-back would read a close after the range's start, past the list's end.
  const int64_t first = range.FirstIndex;
  if (first < 0 || first >= static_cast<int64_t>(candles.size())) return 0;
  const int64_t from = std::max<int64_t>(0, first - std::max(0, lookback));
  if (from == first) return 0;
  const double change =
      candles[static_cast<size_t>(first)].Close - candles[static_cast<size_t>(from)].Close;
  return (change > 0) - (change < 0);
}

// After a rise the touches of the top are counted, after a fall those of the bottom; without a
// direction there are none. Neighbouring touching candles count once: for 100 to 110 with a
// tolerance of 1, highs of 109.2, 109.5, 105 and 110 make two touches.
int RangeDetectorIndicator::FavourableTouches(std::span<const FootprintCandle> candles,
                                              const DetectedRange& range,
                                              const RangeDetectorSettings& settings) {
  const int direction = ImpulseDirection(candles, range, settings.ImpulseLookback);
  if (direction == 0) return 0;
  const double tolerance = (range.Top - range.Bottom) * settings.TouchTolerancePercent / 100;
  const int64_t last = std::min<int64_t>(range.LastIndex, static_cast<int64_t>(candles.size()) - 1);
  int touches = 0;
  bool touching = false;
  for (int64_t k = std::max(0, range.FirstIndex); k <= last; ++k) {
    const FootprintCandle& candle = candles[static_cast<size_t>(k)];
    const bool touch = direction > 0 ? candle.High >= range.Top - tolerance
                                     : candle.Low <= range.Bottom + tolerance;
    if (touch && !touching) ++touches;
    touching = touch;
  }
  return touches;
}

RangeDetectorIndicator::RangeVolume RangeDetectorIndicator::DeltaVolume(
    std::span<const FootprintCandle> candles, const DetectedRange& range, double tick_size) {
  // Comparing whole ticks keeps levels exactly on an edge inside, without floating-point doubt.
  const int32_t lowest = PriceMath::PriceToTicks(range.Bottom, tick_size);
  const int32_t highest = PriceMath::PriceToTicks(range.Top, tick_size);
  const int64_t last = std::min<int64_t>(range.LastIndex, static_cast<int64_t>(candles.size()) - 1);
  RangeVolume volume;
  for (int64_t k = std::max(0, range.FirstIndex); k <= last; ++k) {
    for (const LevelMap::Entry& entry : candles[static_cast<size_t>(k)].Levels()) {
      if (entry.Ticks < lowest || entry.Ticks > highest) continue;
      volume.Buy += entry.Level.BuyVolume;
      volume.Sell += entry.Level.SellVolume;
    }
  }
  return volume;
}

// The ranges must come from these same candles, since their indices are used without a check. The
// last ShowLastZones ranges are drawn, and a negative setting draws none.
OverlayPtr RangeDetectorIndicator::BuildOverlay(std::span<const FootprintCandle> candles,
                                                std::span<const DetectedRange> ranges,
                                                const RangeDetectorSettings& settings,
                                                double tick_size, double timeframe_seconds) {
  if (candles.empty()) return Overlay::Empty();
  OverlayBuilder builder;
  const size_t shown =
      std::min(ranges.size(), static_cast<size_t>(std::max(0, settings.ShowLastZones)));
  for (const DetectedRange& range : ranges.last(shown)) {
    const double start = candles[static_cast<size_t>(range.FirstIndex)].OpenTime;
    // An active range gets no end time, which leaves its zone open.
    const std::optional<double> end =
        range.IsActive
            ? std::nullopt
            : std::optional<double>(candles[static_cast<size_t>(range.LastIndex)].OpenTime);
    const RangeVolume volume =
        settings.ShowDelta ? DeltaVolume(candles, range, tick_size) : RangeVolume{};
    const double total = volume.Buy + volume.Sell;
    // With the delta switched off, or no volume inside the range, one plain zone is drawn and the
    // divisions by total are avoided.
    if (total > 0) {
      const double percent = RoundAwayFromZero(volume.Buy / total * 100);
      // Buy volume fills the zone from the bottom: for 100 to 110 with 30 bought and 70 sold the
      // split is at 103, labelled 30% below and 70% above. The second label is 100 minus the
      // first, so rounding cannot break the sum.
      const double split = range.Bottom + (range.Top - range.Bottom) * volume.Buy / total;
      const auto label = [&settings](double value) {
        return settings.ShowDeltaPercent ? std::to_string(static_cast<int>(value)) + "%"
                                         : std::string();
      };
      builder.Add(Zone{start, end, range.Bottom, split, settings.BullColor.value_or(""),
                       std::string(NoBorder), label(percent)});
      builder.Add(Zone{start, end, split, range.Top, settings.BearColor.value_or(""),
                       std::string(NoBorder), label(100 - percent)});
    } else {
      builder.Add(Zone{start, end, range.Bottom, range.Top, settings.ZoneColor.value_or(""),
                       std::string(NoBorder), ""});
    }
    if (!settings.ShowBands) continue;
    // A band needs a definite end, so for an active range it runs to the end of the newest candle.
    const double band_end = end.value_or(candles.back().OpenTime + timeframe_seconds);
    const double height = range.Top - range.Bottom;
    if (settings.ShowBand1)
      AddBand(builder, start, band_end, range, height * settings.Band1Distance);
    if (settings.ShowBand2)
      AddBand(builder, start, band_end, range, height * settings.Band2Distance);
  }
  return builder.Build();
}

// Draws one line the given distance above the top and one as far below the bottom. A range from
// 100 to 110 with a factor of 0.5 has a distance of 5 and gets lines at 115 and 95.
void RangeDetectorIndicator::AddBand(OverlayBuilder& builder, double start_time, double end_time,
                                     const DetectedRange& range, double distance) {
  const double above = range.Top + distance;
  const double below = range.Bottom - distance;
  builder.Add(
      Segment{start_time, above, end_time, above, std::string(UpperBandColor), 1, true, ""});
  builder.Add(
      Segment{start_time, below, end_time, below, std::string(LowerBandColor), 1, true, ""});
}

}  // namespace vc::core
