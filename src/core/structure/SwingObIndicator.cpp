/*
 * Finds three-candle order blocks in a candle list and turns them into overlay zones and labels.
 * FindBlocks converts the candles to integer ticks, asks BuildCandidate for a shape at each index
 * and direction, then adds the break-of-structure flag, the power filter and the first touch.
 * BuildCandidate tries the regular shape and then the hidden one, and both end in FinishCandidate,
 * which holds the size, displacement and gap rules. BuildOverlay works from the finished blocks
 * alone. Throughout, direction is 1 for bullish and -1 for bearish, and some formulas multiply by
 * it, so other values would change their results.
 */
#include "core/structure/SwingObIndicator.h"

#include <algorithm>
#include <cstdio>

#include "core/marketdata/PriceMath.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

using Bar = SwingObIndicator::Bar;

int32_t BodyTop(const Bar& bar) { return std::max(bar.Open, bar.Close); }
int32_t BodyBottom(const Bar& bar) { return std::min(bar.Open, bar.Close); }

// Tick differences in 64 bits: prices that saturated the 32-bit tick range must not overflow.
int64_t Diff(int32_t a, int32_t b) { return static_cast<int64_t>(a) - b; }

// The latest internal swing before each order-block candle, found in one forward pass: the
// candidates come in ascending order, so every bar is tested as a swing at most once per call.
class SwingCursor {
 public:
  SwingCursor(std::span<const Bar> bars, int32_t strength, bool is_high)
      : bars_(bars), strength_(strength), is_high_(is_high) {}

  // LatestInternalSwingBefore for a non-decreasing index.
  int32_t Before(int32_t index) {
    // The same cut-off as in LatestInternalSwingBefore: with a strength below 2 no swing is
    // reported, and so no break of structure either.
    if (strength_ < 2) return -1;
    // Bars skipped since the last call are caught up here. The bar at index itself is left for a
    // later call, because the swing has to lie before it.
    for (; next_ < index; ++next_) {
      if (SwingObIndicator::IsInternalSwing(bars_, next_, strength_, is_high_)) latest_ = next_;
    }
    return latest_;
  }

 private:
  std::span<const Bar> bars_;
  int32_t strength_;
  bool is_high_;
  // The first bar not tested yet; latest_ already accounts for the bars below it, which is why a
  // smaller index on a later call would get a swing that is too late.
  int32_t next_ = 0;
  int32_t latest_ = -1;
};

}  // namespace

OverlayPtr SwingObIndicator::ComputeLive(const IndicatorInput& input,
                                         const SwingObSettings& settings) const {
  const std::vector<FootprintCandle>& candles = input.Candles();
  if (candles.empty()) return Overlay::Empty();
  return BuildOverlay(ComputeBlocks(candles, settings), candles.back().OpenTime, settings);
}

std::vector<SwingOrderBlock> SwingObIndicator::ComputeBlocks(
    std::span<const FootprintCandle> candles, const SwingObSettings& settings) {
  std::vector<SwingOrderBlock> blocks;
  for (IndexedBlock& found : FindBlocks(candles, settings)) blocks.push_back(found.Block);
  return blocks;
}

std::vector<SwingObIndicator::IndexedBlock> SwingObIndicator::FindBlocks(
    std::span<const FootprintCandle> candles, const SwingObSettings& settings) {
  std::vector<IndexedBlock> blocks;
  const std::vector<Bar> bars = ToBars(candles);
  const auto n = static_cast<int32_t>(bars.size());
  SwingCursor swing_highs(bars, settings.InternalSwingLeftRight, true);
  SwingCursor swing_lows(bars, settings.InternalSwingLeftRight, false);
  // The bound keeps i + 2 inside the list; BuildCandidate is stricter by one bar and turns down
  // the last i, whose second displacement candle would be the forming one.
  for (int32_t i = 0; i + 2 < n; ++i) {
    // Both shapes need the second displacement candle to close strictly in the block's direction,
    // so at most one of the two directions can give a candidate for a given i.
    for (const int direction : {1, -1}) {
      const std::optional<Candidate> candidate = BuildCandidate(bars, i, direction, settings);
      if (!candidate) continue;
      // The cursors are asked only for real candidates. That is enough, since i never decreases
      // and a cursor catches up by itself.
      const int32_t swing = direction > 0 ? swing_highs.Before(i) : swing_lows.Before(i);
      const bool has_bos = ClosesBeyondInternalLevel(bars, i, direction, swing, settings);
      // A weak block survives the power filter if it broke structure and such blocks are
      // highlighted. With a threshold of 3, a block of power 2 stays only when HighlightWithBos
      // and has_bos are both true.
      if (settings.OnlyPowerObs && candidate->Power < settings.PowerThreshold &&
          !(settings.HighlightWithBos && has_bos)) {
        continue;
      }
      // The touch is measured at the edge nearest the move, the top of a bullish block and the
      // bottom of a bearish one. The search starts after the second displacement candle, so the
      // candles that formed the block cannot touch it.
      const std::optional<int32_t> touch = TouchIndex(
          bars, direction > 0 ? candidate->High : candidate->Low, candidate->LastIndex + 1);
      // The edges go back to prices with the tick size of the order-block candle. For a hidden
      // block one edge comes from the next candle's open, so this relies on both candles sharing a
      // tick size.
      const FootprintCandle& ob = candles[static_cast<size_t>(i)];
      blocks.push_back(IndexedBlock{
          i, SwingOrderBlock{
                 .IsBullish = direction > 0,
                 .IsHidden = candidate->IsHidden,
                 .StartTime = ob.OpenTime,
                 .TouchTime =
                     touch ? std::optional<double>(candles[static_cast<size_t>(*touch)].OpenTime)
                           : std::nullopt,
                 .High = PriceMath::TicksToPrice(candidate->High, ob.TickSize),
                 .Low = PriceMath::TicksToPrice(candidate->Low, ob.TickSize),
                 .Power = candidate->Power,
                 .IsLiquidity = candidate->IsLiquidity,
                 .HasBos = has_bos,
             }});
    }
  }
  return blocks;
}

OverlayPtr SwingObIndicator::BuildOverlay(std::span<const SwingOrderBlock> blocks,
                                          double last_candle_time,
                                          const SwingObSettings& settings) {
  OverlayBuilder builder;
  for (const SwingOrderBlock& block : blocks) {
    int alpha = AlphaFromPower(block.Power);
    // The boosts add up, each with its own cap. A block at the full 204 that is both liquidity and
    // super goes to 224, then to 249, which is cut to 245.
    if (block.IsLiquidity) alpha = std::min(alpha + LiquidityAlphaBoost, LiquidityMaxAlpha);
    const bool super = settings.HighlightWithBos && block.HasBos;
    if (super) alpha = std::min(alpha + SuperAlphaBoost, SuperMaxAlpha);
    // The stored scale may be anything the JSON holds: the alpha stays two hexadecimal digits.
    const int32_t scaled = SaturatingToInt32(RoundHalfEven(alpha * settings.OpacityScale));
    // The lower bound is applied last, so a scale of zero or below still leaves an alpha of 12
    // instead of an invisible zone.
    const int visible = std::max(MinVisibleAlpha, std::min(255, scaled));
    // Super wins over power, and the power must be strictly above 2.0, so a plain block of exactly
    // 2.0 gets no outline.
    const std::string_view outline = super ? SuperOutline
                                     : block.Power > OutlinePowerThreshold
                                         ? block.IsBullish ? BullishOutline : BearishOutline
                                         : NoOutline;
    builder.Add(Zone{
        .StartTime = block.StartTime,
        .EndTime = block.TouchTime,
        .Bottom = block.Low,
        .Top = block.High,
        .FillColor = Argb(visible, block.IsBullish ? BullishFillRgb : BearishFillRgb),
        .BorderColor = std::string(outline),
        .Label = "",
    });
    // Only the label is skipped; the zone has been added by now.
    if (!settings.ShowPowerLabels) continue;
    std::string text = block.IsHidden ? "HOB" : "OB";
    text += " P ";
    text += NumberFormat::Custom(block.Power, "0.0");
    if (super) text += " SUPER";
    // The label sits on the far edge, opposite the one where the touch is measured. Its colour
    // depends on PowerThreshold even when OnlyPowerObs is off, so weak blocks that were kept can
    // be told apart.
    builder.Add(Marker{
        .Time = block.TouchTime.value_or(last_candle_time),
        .Price = block.IsBullish ? block.Low : block.High,
        .Kind = "label",
        .Color =
            std::string(block.Power >= settings.PowerThreshold ? StrongLabelColor : WeakLabelColor),
        .Text = std::move(text),
        .Direction = 1,
        .Size = 5,
        .OffsetY = 0,
        .MinColumnPitch = 0,
    });
  }
  return builder.Build();
}

// Maps power linearly between the two limits and rounds to the nearest step. A power of 2.5 is
// halfway from 1 to 4, so it adds 77 of the 154 steps to 50 and gives 127.
int SwingObIndicator::AlphaFromPower(double power) {
  if (power <= MinPower) return MinAlpha;
  if (power >= MaxPower) return MaxAlpha;
  // A power that is no number lands on the lowest alpha through the saturating cast.
  const double share = (power - MinPower) / (MaxPower - MinPower);
  return MinAlpha + SaturatingToInt32(share * (MaxAlpha - MinAlpha) + 0.5);
}

std::string SwingObIndicator::Argb(int alpha, std::string_view rgb) {
  // Room for two digits and the terminator. The clamp keeps the value within two digits, and %02x
  // pads small ones: alpha 12 with "008000" gives "#0c008000".
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(std::clamp(alpha, 0, 255)));
  std::string text = "#";
  text += digits;
  text += rgb;
  return text;
}

// Each bar keeps a pointer to its candle, so the candles must outlive the bars and stay where they
// are. Tick numbers of two bars are comparable only if their candles have the same tick size.
std::vector<Bar> SwingObIndicator::ToBars(std::span<const FootprintCandle> candles) {
  std::vector<Bar> bars;
  bars.reserve(candles.size());
  for (const FootprintCandle& candle : candles) {
    const double tick = candle.TickSize;
    bars.push_back(Bar{
        .Open = PriceMath::PriceToTicks(candle.Open, tick),
        .High = PriceMath::PriceToTicks(candle.High, tick),
        .Low = PriceMath::PriceToTicks(candle.Low, tick),
        .Close = PriceMath::PriceToTicks(candle.Close, tick),
        .Candle = &candle,
    });
  }
  return bars;
}

// Sums by whichever way is shorter, a lookup per tick or a walk over the stored levels; both give
// the same totals. A bar without a candle or a reversed range gives zero volumes.
SwingObIndicator::WickVolume SwingObIndicator::WickVolumes(const Bar& bar, int32_t from_tick,
                                                           int32_t to_tick) {
  WickVolume sum;
  if (!bar.Candle || from_tick > to_tick) return sum;
  const LevelMap& levels = bar.Candle->Levels();
  // A wick stretched by a bad print may span far more ticks than the candle has levels.
  if (Diff(to_tick, from_tick) < static_cast<int64_t>(levels.size())) {
    // The counter is 64-bit because to_tick may be the largest 32-bit value, where a 32-bit
    // counter would overflow on its last increment.
    for (int64_t tick = from_tick; tick <= to_tick; ++tick) {
      if (const PriceLevel* level = levels.Find(static_cast<int32_t>(tick))) {
        sum.Buy += level->BuyVolume;
        sum.Sell += level->SellVolume;
      }
    }
    return sum;
  }
  for (const LevelMap::Entry& entry : levels) {
    if (entry.Ticks < from_tick || entry.Ticks > to_tick) continue;
    sum.Buy += entry.Level.BuyVolume;
    sum.Sell += entry.Level.SellVolume;
  }
  return sum;
}

// Looks for buying that dominates the wick above the body; the body's top tick is left out. With
// 20 sold, at least 30 must have been bought. The test for a positive volume is needed because an
// empty wick would otherwise pass as 0 >= 0. The early return also keeps BodyTop + 1 from
// overflowing.
bool SwingObIndicator::HasUpperWickAskAbsorption(const Bar& bar) {
  if (bar.High <= bar.Low || bar.High <= BodyTop(bar)) return false;
  const WickVolume wick = WickVolumes(bar, BodyTop(bar) + 1, bar.High);
  return wick.Buy > 0 && wick.Buy >= HiddenAbsorptionDominanceRatio * wick.Sell;
}

// The mirror of the upper-wick test: selling must dominate below the body, whose bottom tick is
// left out.
bool SwingObIndicator::HasLowerWickBidAbsorption(const Bar& bar) {
  if (bar.High <= bar.Low || BodyBottom(bar) <= bar.Low) return false;
  const WickVolume wick = WickVolumes(bar, bar.Low, BodyBottom(bar) - 1);
  return wick.Sell > 0 && wick.Sell >= HiddenAbsorptionDominanceRatio * wick.Buy;
}

// Measures the wick on the side the move is heading for, as a share of the whole candle. For a
// bullish move, a candle from 100 to 110 with its body top at 107 has a share of 0.3, which passes
// a max_share of 0.3 because only a larger share counts as large. A candle without range never
// does.
bool SwingObIndicator::HasLargeOppositeWick(const Bar& bar, int direction, double max_share) {
  const int64_t range = Diff(bar.High, bar.Low);
  if (range <= 0) return false;
  const int64_t wick =
      direction > 0 ? Diff(bar.High, BodyTop(bar)) : Diff(BodyBottom(bar), bar.Low);
  return static_cast<double>(wick) / static_cast<double>(range) > max_share;
}

// A candle with a body is accepted here, since its colour is checked by the caller. With open
// equal to close, the position of the close decides: between 100 and 110, a close at 104 suits
// only a bullish block, while 105 suits both directions.
bool SwingObIndicator::IsValidObCandle(const Bar& bar, int direction) {
  if (bar.High == bar.Low) return false;
  if (bar.Open != bar.Close) return true;
  const int64_t above = Diff(bar.High, bar.Close);
  const int64_t below = Diff(bar.Close, bar.Low);
  return direction > 0 ? above >= below : below >= above;
}

// The move must leave the block by more than its own height at the second close, or by more than
// twice that at the first close. For a bullish block from 100 to 110 that means a second close of
// at least 121 or a first close of at least 131. Multiplying by direction makes bearish distances
// positive too.
bool SwingObIndicator::HasRequiredDisplacement(int direction, const Bar& first, const Bar& second,
                                               int32_t high, int32_t low) {
  const int64_t height = std::abs(Diff(high, low));
  if (height <= 0) return false;
  const int32_t reference = direction > 0 ? high : low;
  return Diff(second.Close, reference) * direction > height ||
         Diff(first.Close, reference) * direction > 2 * height;
}

// Each gap is measured across the candle in the middle: First spans the first displacement candle,
// Second spans the second one. With a bullish block's top at 110, a second low of 111 leaves no
// gap and 112 does. Without a next candle, Second is false.
SwingObIndicator::Gaps SwingObIndicator::FairValueGaps(int direction, int32_t high, int32_t low,
                                                       const Bar& first, const Bar& second,
                                                       const Bar* next) {
  // "+ 1": a gap needs at least two ticks between the edges.
  if (direction > 0) {
    return Gaps{.First = Diff(second.Low, high) > 1,
                .Second = next && Diff(next->Low, first.High) > 1};
  }
  return Gaps{.First = Diff(low, second.High) > 1,
              .Second = next && Diff(first.Low, next->High) > 1};
}

// Power is the distance travelled beyond the block, in block heights. For a bullish block from 100
// to 110, a second close at 135 gives 25 / 10 = 2.5.
double SwingObIndicator::ObPower(int direction, int32_t high, int32_t low, const Bar& second,
                                 const Bar* next, bool second_gap) {
  const int64_t height = std::abs(Diff(high, low));
  if (height <= 0) return 0;
  int32_t extreme = second.Close;
  // The next candle can only raise the power: it must leave the second gap, have the move's colour
  // and close beyond the second candle. In the bullish example, a close at 140 lifts the power to
  // 3.0.
  if (second_gap && next) {
    const bool with_move = direction > 0 ? next->Close > next->Open : next->Close < next->Open;
    const bool beyond = direction > 0 ? next->Close > second.Close : next->Close < second.Close;
    if (with_move && beyond) extreme = next->Close;
  }
  const int64_t travel = direction > 0 ? Diff(extreme, high) : Diff(low, extreme);
  // A block confirmed by its first close may have a second close back inside the edge, which would
  // make the travel negative; the power then stays at 0.
  return std::max(0.0, static_cast<double>(travel) / static_cast<double>(height));
}

// True when the first displacement candle opens on the block's side of the far edge and then
// trades through it. For a bullish block with its low at 100, an open at 104 and a low of 98
// qualify. A hidden block uses that open as its far edge, so the strict comparison is false for
// it.
bool SwingObIndicator::IsLiquidityOb(int direction, const Bar& first, int32_t high, int32_t low) {
  return direction > 0 ? first.Low < low && first.Open > low
                       : first.High > high && first.Open < high;
}

// The rules shared by both shapes, applied to edges the caller has chosen. The caller must have
// made sure that index + 2 lies inside the list.
std::optional<SwingObIndicator::Candidate> SwingObIndicator::FinishCandidate(
    std::span<const Bar> bars, int32_t index, int direction, int32_t high, int32_t low, bool hidden,
    const Bar* next, const SwingObSettings& settings) {
  const int64_t height = std::abs(Diff(high, low));
  if (height < settings.MinObSizeTicks) return std::nullopt;
  const Bar& first = bars[static_cast<size_t>(index) + 1];
  const Bar& second = bars[static_cast<size_t>(index) + 2];
  if (!HasRequiredDisplacement(direction, first, second, high, low)) return std::nullopt;
  const Gaps gaps = FairValueGaps(direction, high, low, first, second, next);
  // Either gap is enough. When next is null only the first can count, so the same block may appear
  // once one more candle has closed.
  if (!gaps.First && !gaps.Second) return std::nullopt;
  return Candidate{
      .ObIndex = index,
      .FirstIndex = index + 1,
      .LastIndex = index + 2,
      .High = high,
      .Low = low,
      .Power = ObPower(direction, high, low, second, next, gaps.Second),
      .IsLiquidity = IsLiquidityOb(direction, first, high, low),
      .IsHidden = hidden,
  };
}

std::optional<SwingObIndicator::Candidate> SwingObIndicator::RegularCandidate(
    std::span<const Bar> bars, int32_t index, int direction, const Bar* next,
    const SwingObSettings& settings) {
  const Bar& ob = bars[static_cast<size_t>(index)];
  const Bar& first = bars[static_cast<size_t>(index) + 1];
  const Bar& second = bars[static_cast<size_t>(index) + 2];
  const bool bullish = direction > 0;
  // Equality is let through so that a candle without a body can serve either direction;
  // IsValidObCandle then judges it by its close.
  const bool against = bullish ? ob.Open >= ob.Close : ob.Close >= ob.Open;
  if (!against || !IsValidObCandle(ob, direction)) return std::nullopt;
  // The first displacement candle may close where it opened, but the second must have a real body
  // in the direction of the move.
  const bool first_holds = bullish ? first.Close >= first.Open : first.Open >= first.Close;
  const bool second_moves = bullish ? second.Close > second.Open : second.Close < second.Open;
  if (!first_holds || !second_moves) return std::nullopt;
  if (HasLargeOppositeWick(first, direction, settings.MaxOppositeWickFirstSwing) ||
      HasLargeOppositeWick(second, direction, settings.MaxOppositeWickLastSwing)) {
    return std::nullopt;
  }
  // A regular block spans the whole candle, wicks included.
  return FinishCandidate(bars, index, direction, ob.High, ob.Low, false, next, settings);
}

std::optional<SwingObIndicator::Candidate> SwingObIndicator::HiddenCandidate(
    std::span<const Bar> bars, int32_t index, int direction, const Bar* next,
    const SwingObSettings& settings) {
  const Bar& ob = bars[static_cast<size_t>(index)];
  const Bar& first = bars[static_cast<size_t>(index) + 1];
  const Bar& second = bars[static_cast<size_t>(index) + 2];
  const bool bullish = direction > 0;
  // All three candles have the move's colour, and the first displacement candle must open short of
  // the order-block candle's extreme; otherwise the block built below would have no height.
  const bool shaped = bullish ? ob.Open < ob.Close && first.Open < first.Close &&
                                    first.Open < ob.High && second.Open < second.Close
                              : ob.Close < ob.Open && first.Close < first.Open &&
                                    first.Open > ob.Low && second.Close < second.Open;
  if (!shaped || HasLargeOppositeWick(second, direction, settings.MaxOppositeWickLastSwing)) {
    return std::nullopt;
  }
  // The block runs from the first displacement candle's open to the order-block candle's extreme.
  // In a bullish case with a high of 110 and an open at 104, it covers 104 to 110.
  const int32_t high = bullish ? ob.High : first.Open;
  const int32_t low = bullish ? first.Open : ob.Low;
  std::optional<Candidate> candidate =
      FinishCandidate(bars, index, direction, high, low, true, next, settings);
  // The absorption tests read the candles' price levels, the costly part of the search: they
  // come last, on the few shapes that would make a block.
  if (!candidate) return std::nullopt;
  // The two wicks lie at the two edges of the block: for a bullish one, absorbed buying above the
  // order-block candle's body and absorbed selling just under the first displacement candle's
  // open.
  const bool absorbed = bullish ? HasUpperWickAskAbsorption(ob) && HasLowerWickBidAbsorption(first)
                                : HasLowerWickBidAbsorption(ob) && HasUpperWickAskAbsorption(first);
  if (!absorbed) return std::nullopt;
  return candidate;
}

std::optional<SwingObIndicator::Candidate> SwingObIndicator::BuildCandidate(
    std::span<const Bar> bars, int32_t index, int direction, const SwingObSettings& settings) {
  const auto n = static_cast<int64_t>(bars.size());
  // With ten bars the last usable index is 6, whose second displacement candle is bar 8; bar 9 is
  // still forming.
  if (index < 0 || index + 2 > n - 2) return std::nullopt;
  // The next candle must be closed as well: with ten bars, index 5 gets bar 8 but index 6 gets
  // null, although bar 9 exists.
  const Bar* next = index + 3 <= n - 2 ? &bars[static_cast<size_t>(index) + 3] : nullptr;
  std::optional<Candidate> candidate = RegularCandidate(bars, index, direction, next, settings);
  // For one direction the shapes exclude each other, as the order-block candle of the hidden one
  // has a body in the move's colour, so trying the regular shape first loses no hidden block.
  if (!candidate && settings.DetectHidden) {
    candidate = HiddenCandidate(bars, index, direction, next, settings);
  }
  return candidate;
}

// Needs strength bars on both sides and a strict extreme among them. Two equal highs within reach
// of each other therefore rule each other out.
bool SwingObIndicator::IsInternalSwing(std::span<const Bar> bars, int32_t index, int32_t strength,
                                       bool is_high) {
  const auto n = static_cast<int64_t>(bars.size());
  if (static_cast<int64_t>(index) - strength < 0 ||
      static_cast<int64_t>(index) + strength > n - 1) {
    return false;
  }
  const Bar& pivot = bars[static_cast<size_t>(index)];
  const int64_t last = static_cast<int64_t>(index) + strength;
  for (int64_t k = static_cast<int64_t>(index) - strength; k <= last; ++k) {
    if (k == index) continue;
    const Bar& other = bars[static_cast<size_t>(k)];
    if (is_high ? !(pivot.High > other.High) : !(pivot.Low < other.Low)) return false;
  }
  return true;
}

// Walks back from the index and gives the same answer as SwingCursor for a single query. Only the
// pivot has to lie before the index: with index 10 and strength 3, pivot 9 is compared with bars 6
// to 12.
int32_t SwingObIndicator::LatestInternalSwingBefore(std::span<const Bar> bars, int32_t index,
                                                    int direction, int32_t strength) {
  if (strength < 2) return -1;
  const auto n = static_cast<int64_t>(bars.size());
  for (int32_t k = index - 1; k >= strength; --k) {
    if (static_cast<int64_t>(k) + strength > n - 1) continue;
    if (IsInternalSwing(bars, k, strength, direction > 0)) return k;
  }
  return -1;
}

std::optional<int32_t> SwingObIndicator::PreObExtreme(std::span<const Bar> bars, int32_t index,
                                                      int direction, int32_t lookback) {
  if (index <= 0) return std::nullopt;
  // With index 20 and lookback 5 the search covers bars 15 to 19; a lookback of 50 reaches past
  // the start and is cut to bar 0.
  const int64_t start =
      lookback <= 0 || static_cast<int64_t>(index) - lookback <= 0 ? 0 : index - lookback;
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(bars.size()) - 1, index - 1);
  if (start > end) return std::nullopt;
  auto best = static_cast<int32_t>(start);
  for (auto k = static_cast<int32_t>(start) + 1; k <= end; ++k) {
    const Bar& bar = bars[static_cast<size_t>(k)];
    const Bar& top = bars[static_cast<size_t>(best)];
    // The strict comparison is what keeps the earliest bar on ties.
    if (direction > 0 ? bar.High > top.High : bar.Low < top.Low) best = k;
  }
  return best;
}

// The check for one block on its own. FindBlocks goes to ClosesBeyondInternalLevel directly, with
// the swing from its cursors, to avoid a backward search per block.
bool SwingObIndicator::HasInternalBosAfter(std::span<const Bar> bars, int32_t index, int direction,
                                           const SwingObSettings& settings) {
  const int32_t swing =
      LatestInternalSwingBefore(bars, index, direction, settings.InternalSwingLeftRight);
  return ClosesBeyondInternalLevel(bars, index, direction, swing, settings);
}

// Without a swing there is no level to break. Otherwise a close strictly beyond the level counts,
// while a wick through it does not.
bool SwingObIndicator::ClosesBeyondInternalLevel(std::span<const Bar> bars, int32_t index,
                                                 int direction, int32_t swing_index,
                                                 const SwingObSettings& settings) {
  if (swing_index < 0) return false;
  const Bar& swing = bars[static_cast<size_t>(swing_index)];
  int32_t level = direction > 0 ? swing.High : swing.Low;
  if (settings.RequireFreshExtreme) {
    if (const std::optional<int32_t> extreme =
            PreObExtreme(bars, index, direction, settings.FreshExtremeLookback)) {
      const Bar& bar = bars[static_cast<size_t>(*extreme)];
      // The recent extreme can only move the level further away: with a swing high of 110 and an
      // earlier high of 115, a bullish break needs a close of at least 116.
      level = direction > 0 ? std::max(level, bar.High) : std::min(level, bar.Low);
    }
  }
  // The window starts right after the order-block candle, so the displacement candles can make the
  // break themselves. It may also include the forming candle, so the flag can change while that
  // candle's close still moves.
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(index) + settings.MaxBarsAfterOb,
                                         static_cast<int64_t>(bars.size()) - 1);
  for (int64_t k = static_cast<int64_t>(index) + 1; k <= last; ++k) {
    const int32_t close = bars[static_cast<size_t>(k)].Close;
    if (direction > 0 ? close > level : close < level) return true;
  }
  return false;
}

std::optional<int32_t> SwingObIndicator::TouchIndex(std::span<const Bar> bars, int32_t level,
                                                    int32_t from) {
  const auto n = static_cast<int64_t>(bars.size());
  if (from >= n - 1) return std::nullopt;
  for (int64_t k = std::max<int64_t>(from, 0); k < n; ++k) {
    const Bar& bar = bars[static_cast<size_t>(k)];
    // The level must lie within the bar's range, both ends included. A bar that jumps entirely
    // past the level is not a touch.
    if (bar.Low <= level && level <= bar.High) return static_cast<int32_t>(k);
  }
  return std::nullopt;
}

}  // namespace vc::core
