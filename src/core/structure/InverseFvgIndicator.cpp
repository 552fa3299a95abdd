#include "core/structure/InverseFvgIndicator.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace vc::core {
namespace {

// A fair value gap that may still invert.
struct Tracked {
  int32_t Direction = 0;  // 1 bullish gap, -1 bearish gap
  double Bottom = 0;
  double Top = 0;
  int32_t ThirdIndex = 0;  // the candle that completed the gap
  int32_t Crossings = 0;   // consecutive crossing candles so far
  bool Dropped = false;
};

// One pass over the candles.
class Detector {
 public:
  Detector(std::span<const FootprintCandle> candles, double tick_size,
           const InverseFvgSettings& settings)
      : candles_(candles),
        settings_(settings),
        threshold_(settings.MinGapTicks * tick_size - 0.5 * tick_size) {}

  std::vector<InverseFairValueGap> Run() {
    for (size_t i = 0; i < candles_.size(); ++i) {
      EndZones(i);
      CrossTrackedGaps(i);
      TrackNewGap(i);
    }
    std::vector<InverseFairValueGap> result;
    if (settings_.ShowEnded) {
      for (const size_t index : ended_) result.push_back(zones_[index]);
    }
    for (const InverseFairValueGap& zone : zones_) {
      if (!zone.EndTime) result.push_back(zone);
    }
    return result;
  }

 private:
  auto HigherBottomFirst() const {
    return [this](size_t a, size_t b) { return zones_[a].Bottom < zones_[b].Bottom; };
  }
  auto LowerTopFirst() const {
    return [this](size_t a, size_t b) { return zones_[a].Top > zones_[b].Top; };
  }

  // A close below a bullish zone's bottom, or above a bearish zone's top, ends it. The zones are
  // kept in two heaps so that a candle only meets the zones it ends: the bullish ones with the
  // highest bottoms and the bearish ones with the lowest tops first. Those ending on one candle
  // end newest first.
  void EndZones(size_t i) {
    const double close = candles_[i].Close;
    ended_now_.clear();
    while (!bullish_.empty() && zones_[bullish_.front()].Bottom > close) {
      std::pop_heap(bullish_.begin(), bullish_.end(), HigherBottomFirst());
      ended_now_.push_back(bullish_.back());
      bullish_.pop_back();
    }
    while (!bearish_.empty() && close > zones_[bearish_.front()].Top) {
      std::pop_heap(bearish_.begin(), bearish_.end(), LowerTopFirst());
      ended_now_.push_back(bearish_.back());
      bearish_.pop_back();
    }
    std::sort(ended_now_.begin(), ended_now_.end(), std::greater<>());
    for (const size_t index : ended_now_) {
      zones_[index].EndTime = candles_[i].OpenTime;
      ended_.push_back(index);
    }
  }

  // Newest gap first: a close back beyond the gap's near side resets the crossing, or ends the
  // tracking when the candle's wick reached the far side; a crossing candle must run against the
  // gap, within MaxCrossingCandles in a row, and the one closing beyond the far side inverts it.
  void CrossTrackedGaps(size_t i) {
    const FootprintCandle& c = candles_[i];
    bool dropped = false;
    for (size_t k = tracked_.size(); k-- > 0;) {
      Tracked& t = tracked_[k];
      if (static_cast<int64_t>(i) - t.ThirdIndex > settings_.MaxAgeCandles) {
        t.Dropped = dropped = true;
        continue;
      }
      bool counter = false;
      bool beyond = false;
      if (t.Direction > 0) {
        if (c.Close >= t.Top) {
          t.Dropped = t.Bottom >= c.Low;
          t.Crossings = 0;
          dropped = dropped || t.Dropped;
          continue;
        }
        counter = c.Open > c.Close;
        beyond = t.Bottom > c.Close;
      } else {
        if (t.Bottom >= c.Close) {
          t.Dropped = c.High >= t.Top;
          t.Crossings = 0;
          dropped = dropped || t.Dropped;
          continue;
        }
        counter = c.Close > c.Open;
        beyond = c.Close > t.Top;
      }
      t.Crossings += 1;
      if (!counter || t.Crossings > settings_.MaxCrossingCandles) {
        t.Dropped = dropped = true;
      } else if (beyond) {
        t.Dropped = dropped = true;
        Invert(t, c.OpenTime);
      }
    }
    if (dropped) std::erase_if(tracked_, [](const Tracked& t) { return t.Dropped; });
  }

  // Made after this candle's end test, so the new zone is first tested on the next candle.
  void Invert(const Tracked& gap, double time) {
    zones_.push_back(InverseFairValueGap{
        .Direction = gap.Direction > 0 ? -1 : 1,
        .Bottom = gap.Bottom,
        .Top = gap.Top,
        .StartTime = time,
        .EndTime = std::nullopt,
        .OriginTime = candles_[static_cast<size_t>(gap.ThirdIndex) - 1].OpenTime,
    });
    std::vector<size_t>& heap = gap.Direction > 0 ? bearish_ : bullish_;
    heap.push_back(zones_.size() - 1);
    if (gap.Direction > 0) {
      std::push_heap(heap.begin(), heap.end(), LowerTopFirst());
    } else {
      std::push_heap(heap.begin(), heap.end(), HigherBottomFirst());
    }
  }

  // Made after this candle's crossing test, so a new gap is first crossed by the next candle.
  void TrackNewGap(size_t i) {
    if (i < 2) return;
    const FootprintCandle& c = candles_[i];
    const FootprintCandle& a = candles_[i - 2];
    const auto index = static_cast<int32_t>(i);
    const double max_gap_atr = settings_.MaxGapAtr;
    if (c.Low - a.High > threshold_ &&
        InverseFvgIndicator::IsSmallEnough(candles_, max_gap_atr, index, c.Low - a.High)) {
      tracked_.push_back(
          Tracked{.Direction = 1, .Bottom = a.High, .Top = c.Low, .ThirdIndex = index});
    } else if (a.Low - c.High > threshold_ &&
               InverseFvgIndicator::IsSmallEnough(candles_, max_gap_atr, index, a.Low - c.High)) {
      tracked_.push_back(
          Tracked{.Direction = -1, .Bottom = c.High, .Top = a.Low, .ThirdIndex = index});
    }
  }

  std::span<const FootprintCandle> candles_;
  const InverseFvgSettings& settings_;
  double threshold_;
  std::vector<Tracked> tracked_;            // oldest first
  std::vector<InverseFairValueGap> zones_;  // every inverse gap, in the order made
  std::vector<size_t> bullish_;             // zones still holding, by direction
  std::vector<size_t> bearish_;
  std::vector<size_t> ended_;  // in the order they ended
  std::vector<size_t> ended_now_;
};

}  // namespace

OverlayPtr InverseFvgIndicator::ComputeClosed(const IndicatorInput& input,
                                              const InverseFvgSettings& settings) const {
  const std::span<const FootprintCandle> closed(input.Candles().data(), input.Closed().Count());
  return BuildOverlay(Detect(closed, input.TickSize(), settings), settings.ShowOriginFvg);
}

std::vector<InverseFairValueGap> InverseFvgIndicator::Detect(
    std::span<const FootprintCandle> candles, double tick_size,
    const InverseFvgSettings& settings) {
  return Detector(candles, tick_size, settings).Run();
}

OverlayPtr InverseFvgIndicator::BuildOverlay(std::span<const InverseFairValueGap> gaps,
                                             bool show_origin_fvg) {
  const auto zone = [](double start, std::optional<double> end, const InverseFairValueGap& gap,
                       bool bullish) {
    return Zone{.StartTime = start,
                .EndTime = end,
                .Bottom = gap.Bottom,
                .Top = gap.Top,
                .FillColor = std::string(bullish ? BullFill : BearFill),
                .BorderColor = std::string(bullish ? BullBorder : BearBorder),
                .Label = ""};
  };
  OverlayBuilder builder;
  for (const InverseFairValueGap& gap : gaps) {
    // The origin gap ran the other way.
    if (show_origin_fvg) builder.Add(zone(gap.OriginTime, gap.StartTime, gap, gap.Direction <= 0));
    builder.Add(zone(gap.StartTime, gap.EndTime, gap, gap.Direction > 0));
  }
  return builder.Build();
}

}  // namespace vc::core
