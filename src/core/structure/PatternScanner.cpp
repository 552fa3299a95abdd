/*
 * Walks the candles once, oldest first, and turns them into sloped patterns and the trade plans
 * these give rise to. Scan holds at most one live pattern: while there is none, Find tries each
 * candle as the end of a new one, and from the next candle on Advance follows it until EndIndex is
 * set. Find gathers body pivots, fits one line above and one below, and rejects the pair step by
 * step before Classify names the shape. Advance keeps its state in the pattern itself and calls
 * the two Emit functions, which append to the shared plan list.
 */
#include "core/structure/PatternScanner.h"

#include <algorithm>
#include <cmath>

#include "core/structure/PatternLineSearch.h"
#include "core/structure/RangeScanner.h"
#include "core/util/LocaleNumber.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"
#include "core/util/TickRounding.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

using Line = PatternScanner::Line;
using Pivot = PatternScanner::Pivot;

// The buffers of one scan, reused at every candle.
struct Workspace {
  // The body top and bottom of every candle, read far more often than the candles themselves.
  std::vector<double> Tops;
  std::vector<double> Bottoms;
  // Refilled by Find for each window; clearing keeps their capacity, so later candles seldom
  // allocate.
  std::vector<Pivot> Upper;
  std::vector<Pivot> Lower;
  pattern_detail::LineWorkspace Lines;

  // Entry k belongs to candle k, so both lists can be read with candle indices.
  explicit Workspace(std::span<const FootprintCandle> candles) {
    Tops.reserve(candles.size());
    Bottoms.reserve(candles.size());
    for (const FootprintCandle& candle : candles) {
      Tops.push_back(PatternScanner::BodyTop(candle));
      Bottoms.push_back(PatternScanner::BodyBottom(candle));
    }
  }
};

std::optional<Line> FindLine(std::span<const Pivot> pivots,
                             std::span<const FootprintCandle> candles, int32_t end,
                             double tolerance, bool upper, PatternScanner::LineSearch search,
                             Workspace& workspace) {
  // A search passed in replaces the built-in one and derives the bodies from the candles itself;
  // the built-in one gets the precomputed side that matches the line.
  if (search) return search(pivots, candles, end, tolerance, upper);
  return pattern_detail::BestLine(pivots, candles, upper ? workspace.Tops : workspace.Bottoms, end,
                                  tolerance, upper, workspace.Lines);
}

// Looks for a pattern confirmed exactly at candle end, with cheap rejections before the line
// searches. It needs min_start of 0 or more and an atr value for candle end. The result is not
// const because Advance goes on changing it.
std::shared_ptr<TrendPattern> Find(int32_t end, std::span<const FootprintCandle> candles,
                                   std::span<const double> atr,
                                   const RangeStrategySettings& settings, double tick_size,
                                   int32_t min_start, PatternScanner::LineSearch search,
                                   Workspace& workspace) {
  // In 64 bits: a stored maximum of the int minimum must not overflow.
  const int64_t widest = std::max<int64_t>(min_start, int64_t{end} - settings.MaxPatternCandles);
  // The first test catches a min_start after end or a negative maximum. Past this line widest lies
  // between min_start and end, so the cast below loses nothing. With end 100, a maximum of 60 and
  // min_start 70, the window is 70 to 100.
  if (widest > end || end - widest < settings.MinPatternCandles) return nullptr;
  const auto first = static_cast<int32_t>(widest);
  const std::vector<double>& tops = workspace.Tops;
  const std::vector<double>& bottoms = workspace.Bottoms;
  // The height of all bodies in the window, which scales the touch tolerance further down.
  double top = tops[static_cast<size_t>(first)];
  double bottom = bottoms[static_cast<size_t>(first)];
  for (int32_t k = first + 1; k <= end; ++k) {
    top = std::max(top, tops[static_cast<size_t>(k)]);
    bottom = std::min(bottom, bottoms[static_cast<size_t>(k)]);
  }
  workspace.Upper.clear();
  workspace.Lower.clear();
  // Both ends are left out because a pivot needs a neighbour on each side, so the newest possible
  // pivot is end - 1.
  for (int32_t k = first + 1; k < end; ++k) {
    const auto i = static_cast<size_t>(k);
    // Strict on the left and loose on the right, so a plateau gives one pivot at its first candle:
    // tops of 10, 12, 12, 11 mark only the first 12.
    if (tops[i] > tops[i - 1] && tops[i] >= tops[i + 1]) workspace.Upper.push_back({k, tops[i]});
    if (bottoms[i] < bottoms[i - 1] && bottoms[i] <= bottoms[i + 1]) {
      workspace.Lower.push_back({k, bottoms[i]});
    }
  }
  // A line is drawn through two pivots, so fewer on either side can give no pattern.
  if (workspace.Upper.size() < 2 || workspace.Lower.size() < 2) return nullptr;
  // A line's last touch is at most its list's last pivot, and the pattern is shorter than the
  // window: when the pivots already fail the recency tests, no line can pass them. A reference
  // search runs the steps as they are, so comparing with it checks this shortcut too.
  const int32_t last_upper = workspace.Upper.back().Index;
  const int32_t last_lower = workspace.Lower.back().Index;
  if (!search && (end - std::max(last_upper, last_lower) > 1 ||
                  end - std::min(last_upper, last_lower) > 0.35 * (end - first))) {
    return nullptr;
  }

  // Taken from the whole window, not just the part the pattern will cover: bodies spanning 20
  // points with 5 percent allow 1 point.
  const double tolerance = (top - bottom) * settings.TouchTolerancePercent / 100;
  const std::optional<Line> upper =
      FindLine(workspace.Upper, candles, end, tolerance, true, search, workspace);
  if (!upper || upper->Touches < settings.MinTouches) return nullptr;
  const std::optional<Line> lower =
      FindLine(workspace.Lower, candles, end, tolerance, false, search, workspace);
  if (!lower || lower->Touches < settings.MinTouches) return nullptr;

  // The pattern starts at the earlier anchor, so the line anchored later is extended backwards to
  // that candle.
  const int32_t start = std::min(upper->First.Index, lower->First.Index);
  const int32_t length = end - start;
  // Recency: one line touched at the newest or the previous candle, both within the last 35 %.
  if (end - std::max(upper->LastTouch, lower->LastTouch) > 1) return nullptr;
  // With start 60 and end 100 the limit is 14 candles, so the line touched longer ago needs a
  // touch at 86 or later. The shortcut above measured the wider window and therefore cannot reject
  // a pattern that passes here.
  if (end - std::min(upper->LastTouch, lower->LastTouch) > 0.35 * length) return nullptr;
  if (length < settings.MinPatternCandles || length > settings.MaxPatternCandles) return nullptr;

  const double height_start = upper->PriceAt(start) - lower->PriceAt(start);
  const double width_end = upper->PriceAt(end) - lower->PriceAt(end);
  // A positive starting height also makes the division for Classify valid, and two ticks at the
  // end keep out lines that have all but met.
  if (height_start <= 0 || width_end < 2 * tick_size ||
      height_start > settings.MaxHeightAtr * atr[static_cast<size_t>(end)]) {
    return nullptr;
  }
  // The line search checked each line only from its own anchor. This pass also covers the stretch
  // before the later anchor, where a body may stick out of the extended line.
  for (int32_t k = start; k <= end; ++k) {
    if (tops[static_cast<size_t>(k)] > upper->PriceAt(k) + tolerance ||
        bottoms[static_cast<size_t>(k)] < lower->PriceAt(k) - tolerance) {
      return nullptr;
    }
  }
  // Slope times length is each line's total price change over the pattern, in the same unit as the
  // height.
  const std::optional<PatternShape> shape = PatternScanner::Classify(
      length * upper->Slope, length * lower->Slope, height_start, width_end / height_start);
  if (!shape) return nullptr;

  auto pattern = std::make_shared<TrendPattern>();
  pattern->Shape = *shape;
  pattern->StartIndex = start;
  pattern->ConfirmedIndex = end;
  pattern->UpperAtStart = upper->PriceAt(start);
  pattern->UpperSlope = upper->Slope;
  pattern->LowerAtStart = lower->PriceAt(start);
  pattern->LowerSlope = lower->Slope;
  pattern->UpperTouches = upper->Touches;
  pattern->LowerTouches = lower->Touches;
  // Both flags come out true here, as lines with fewer touches have already returned; the Emit
  // functions read them.
  pattern->ConfirmedUpper = upper->Touches >= settings.MinTouches;
  pattern->ConfirmedLower = lower->Touches >= settings.MinTouches;
  // The width lost per candle. A width of 4 closing by 0.2 per candle puts the vertex 20 candles
  // after end. Parallel or widening lines get no vertex, which also avoids dividing by almost
  // zero.
  const double closing = lower->Slope - upper->Slope;
  if (closing > 1e-9) pattern->VertexIndex = end + width_end / closing;
  return pattern;
}

// Notes in the user's locale.
std::string TicksText(double ticks) { return LocaleNumber::Custom(ticks, "0"); }
std::string RatioText(double ratio) { return LocaleNumber::Custom(ratio, "0.0"); }

// Plans a trade back into the pattern after one close outside and the next inside: entry on the
// broken line, stop one tick beyond the extreme of both candles, target on the opposite line.
// BreakIndex must still hold the candle that closed outside.
void EmitFalseBreakout(const std::shared_ptr<TrendPattern>& pattern, int32_t i,
                       std::span<const FootprintCandle> candles,
                       const RangeStrategySettings& settings, double tick,
                       std::vector<PatternPlan>& plans) {
  if (!settings.TradeFalseBreakouts) return;
  const TrendPattern& p = *pattern;
  const bool below = !p.BrokeAbove;
  if (below ? !p.ConfirmedLower : !p.ConfirmedUpper) return;
  if (!below && settings.OnlyLongFalseBreakouts) return;
  const FootprintCandle& broke = candles[static_cast<size_t>(p.BreakIndex)];
  const FootprintCandle& back = candles[static_cast<size_t>(i)];
  const double entry = RoundToTickHalfEven(below ? p.Lower(i) : p.Upper(i), tick);
  const double extreme = below ? std::min(broke.Low, back.Low) : std::max(broke.High, back.High);
  // The sign lets buys and sells share the formulas below. For a buy with tick 0.25, a line at 100
  // and a low of 98.5, the stop is 98.25 and the risk 1.75, or 7 ticks; a target of 105.25 then
  // gives a ratio of 3.
  const double d = below ? 1 : -1;
  const double stop = RoundToTickHalfEven(extreme - d * tick, tick);
  const double target = RoundToTickHalfEven(below ? p.Upper(i) : p.Lower(i), tick);
  const double risk = (entry - stop) * d;
  // In ticks with a little slack, so that exactly one tick passes whatever the tick size.
  if (risk / tick < 1 - 1e-9) return;
  const double reward = (target - entry) * d;
  // Close to the vertex both lines can round to the same tick, which leaves nothing to gain.
  if (reward <= 0) return;
  const double rr = reward / risk;
  if (rr < settings.MinRiskRewardFalseBreakout) return;
  plans.push_back(PatternPlan{
      i, RangePlanKind::FalseBreakout, below ? Side::Buy : Side::Sell, entry, stop, target, pattern,
      "Falsa ruptura " + std::string(below ? "por debajo" : "por encima") + " de " +
          PatternScanner::LowerFirst(p.Name()) + " (" + p.TouchesText() +
          "): una vela cerró fuera de la recta y la siguiente volvió a cerrar dentro. " +
          (below ? "Compra" : "Venta") +
          " limitada en la recta, stop pegado al extremo de la falsa ruptura (" +
          TicksText(risk / tick) +
          " ticks), objetivo en la recta contraria (riesgo/beneficio 1:" + RatioText(rr) + ")."});
}

// Plans a trade in the direction of a confirmed break, entered when price returns to the broken
// line. The target lies one starting height h away from the entry.
void EmitBreakout(const std::shared_ptr<TrendPattern>& pattern, int32_t i,
                  const RangeStrategySettings& settings, double tick,
                  std::vector<PatternPlan>& plans) {
  if (!settings.TradeBreakouts) return;
  const TrendPattern& p = *pattern;
  const bool above = p.BrokeAbove;
  if (above ? !p.ConfirmedUpper : !p.ConfirmedLower) return;
  const double h = p.HeightAtStart();
  // The stop distance is a share of the height, but never below the minimum in ticks. A height of
  // 10 with 20 percent gives 2, hence a ratio of 10 / 2 = 5 for the test below.
  const double s = std::max(RoundToTickHalfEven(h * settings.StopPercentOfRange / 100, tick),
                            settings.MinStopTicks * tick);
  if (h / s < settings.MinRiskRewardRange) return;
  // The retest is awaited one candle after the confirming close.
  const double entry = RoundToTickHalfEven(above ? p.Upper(i + 1) : p.Lower(i + 1), tick);
  const double d = above ? 1 : -1;
  const double target = RoundToTickHalfEven(entry + d * h, tick);
  plans.push_back(PatternPlan{
      i, RangePlanKind::BreakoutRetest, above ? Side::Buy : Side::Sell, entry, entry - d * s,
      target, pattern,
      "Ruptura válida " + std::string(above ? "por encima" : "por debajo") + " de " +
          PatternScanner::LowerFirst(p.Name()) + " (" + p.TouchesText() +
          "): dos cierres seguidos fuera de la recta. " + (above ? "Compra" : "Venta") +
          " limitada esperando el retest de la recta rota, stop " + TicksText(s / tick) +
          " ticks dentro del patrón, objetivo su altura máxima proyectada."});
}

}  // namespace

bool PatternScanner::Pivot::operator==(const Pivot& other) const {
  return Index == other.Index && SameDouble(Price, other.Price);
}

bool PatternScanner::Line::operator==(const Line& other) const {
  return First == other.First && SameDouble(Slope, other.Slope) && Touches == other.Touches &&
         LastTouch == other.LastTouch;
}

PatternScan PatternScanner::Scan(std::span<const FootprintCandle> candles,
                                 const RangeStrategySettings& settings, double tick_size,
                                 LineSearch line_search) {
  // Negating the comparison also refuses a NaN tick size, and the 64-bit sum keeps a huge minimum
  // from overflowing.
  if (!settings.TradePatterns || !(tick_size > 0) ||
      static_cast<int64_t>(candles.size()) < int64_t{settings.MinPatternCandles} + 3) {
    return {};
  }
  const std::vector<double> atr = RangeScanner::Atr(candles, settings.AtrPeriod);
  Workspace workspace(candles);
  PatternScan scan;
  int32_t min_start = 0;
  std::shared_ptr<TrendPattern> current;
  const auto count = static_cast<int32_t>(candles.size());
  for (int32_t i = 0; i < count; ++i) {
    if (current) {
      Advance(current, i, candles, settings, tick_size, scan.Plans);
      // While a pattern lives no other is searched for, so patterns never run side by side.
      if (current->EndIndex == -1) continue;
      // The next window may not reach back before the candle that ended this pattern.
      min_start = current->EndIndex;
    }
    current = Find(i, candles, atr, settings, tick_size, min_start, line_search, workspace);
    // The list shares the object with current, so what Advance writes later shows up there. A
    // pattern still alive after the last candle keeps an EndIndex of -1.
    if (current) scan.Patterns.push_back(current);
  }
  return scan;
}

std::shared_ptr<TrendPattern> PatternScanner::TryFind(int32_t end,
                                                      std::span<const FootprintCandle> candles,
                                                      std::span<const double> atr,
                                                      const RangeStrategySettings& settings,
                                                      double tick_size, int32_t min_start) {
  if (end < 0 || static_cast<size_t>(end) >= candles.size()) return nullptr;
  // The bodies of all candles are computed anew on each call, so Scan is the cheaper way to test
  // many ends.
  Workspace workspace(candles);
  return Find(end, candles, atr, settings, tick_size, min_start, nullptr, workspace);
}

// With a height of 10, changes up to 1.5 count as flat. An upper change of 1 and a lower change of
// 5 leave a width of 6, a ratio of 0.6, and so an ascending triangle.
std::optional<PatternShape> PatternScanner::Classify(double upper_change, double lower_change,
                                                     double height_start, double ratio) {
  const bool flat_upper = std::fabs(upper_change) <= FlatFraction * height_start;
  const bool flat_lower = std::fabs(lower_change) <= FlatFraction * height_start;
  if (ParallelRatio <= ratio && ratio <= MaxParallelRatio) {
    // Two flat lines are a horizontal range, which the range scanner handles.
    if (flat_upper && flat_lower) return std::nullopt;
    return PatternShape::Pennant;
  }
  // Ratios between the converging and the parallel band, and those above the parallel band, give
  // no shape.
  if (ratio > ConvergingRatio) return std::nullopt;
  // The flat cases must come before the wedges: a nearly flat upper line that rises a little over
  // a rising lower one would otherwise be called a rising wedge.
  if (flat_upper && lower_change > 0) return PatternShape::AscendingTriangle;
  if (flat_lower && upper_change < 0) return PatternShape::DescendingTriangle;
  if (upper_change > 0 && lower_change > 0) return PatternShape::RisingWedge;
  if (upper_change < 0 && lower_change < 0) return PatternShape::FallingWedge;
  if (upper_change < 0 && lower_change > 0) return PatternShape::SymmetricalTriangle;
  return std::nullopt;
}

// Expects consecutive candles after ConfirmedIndex and no further call once EndIndex is set.
// BreakIndex of -1 means no break is pending; otherwise it is the previous candle, and this one
// decides what the break was.
void PatternScanner::Advance(const std::shared_ptr<TrendPattern>& pattern, int32_t index,
                             std::span<const FootprintCandle> candles,
                             const RangeStrategySettings& settings, double tick_size,
                             std::vector<PatternPlan>& plans) {
  TrendPattern& p = *pattern;
  // Tested before the closes, because beyond the vertex the lines have crossed and no longer
  // enclose an inside. A vertex at 110.4 lets candle 110 through and ends the pattern at 111.
  if (p.VertexIndex && index > *p.VertexIndex) {
    p.EndIndex = index;
    p.EndReason = "el patrón llegó al vértice sin romperse";
    return;
  }
  // Age counts from the confirmation, not from the start, and a break still pending at that point
  // is dropped without a plan.
  if (index - p.ConfirmedIndex > settings.MaxPatternCandles) {
    p.EndIndex = index;
    p.EndReason = "el patrón caducó sin romperse";
    return;
  }
  const double close = candles[static_cast<size_t>(index)].Close;
  const bool above = close > p.Upper(index);
  const bool below = close < p.Lower(index);  // a close on a line is inside
  if (p.BreakIndex < 0) {
    if (above || below) {
      // One close outside only opens a pending break; a plan needs the next candle.
      p.BreakIndex = index;
      p.BrokeAbove = above;
    }
    return;
  }
  if (p.BrokeAbove ? above : below) {
    EmitBreakout(pattern, index, settings, tick_size, plans);
    p.EndIndex = index;
    p.EndReason = "ruptura confirmada: dos cierres seguidos fuera";
  } else if (!above && !below) {
    // Must run before the reset below, since it reads BreakIndex and BrokeAbove.
    EmitFalseBreakout(pattern, index, candles, settings, tick_size, plans);
    p.BreakIndex = -1;  // the pattern stays alive and may break again
  } else {
    // Beyond the other line: a new pending break on that side.
    p.BreakIndex = index;
    p.BrokeAbove = above;
  }
}

std::string PatternScanner::LowerFirst(std::string_view text) {
  if (text.empty()) return std::string();
  size_t next = 0;
  // Moves next past the first whole character, so a letter of several bytes is not cut in two.
  DecodeUtf8(text, next);
  return ToLowerInvariant(text.substr(0, next)) + std::string(text.substr(next));
}

std::string ToString(const PatternScanner::Pivot& pivot) {
  return RecordText("Pivot").Field("Index", pivot.Index).Field("Price", pivot.Price).Str();
}

std::string ToString(const PatternScanner::Line& line) {
  return RecordText("Line")
      .Raw("First", ToString(line.First))
      .Field("Slope", line.Slope)
      .Field("Touches", line.Touches)
      .Field("LastTouch", line.LastTouch)
      .Str();
}

}  // namespace vc::core
