/*
 * Walks the candles once, oldest first, follows at most one range at a time and issues trade plans
 * from it. A strong move starts a range, candle bodies then widen it until enough touches confirm
 * it, and from there its edges stay fixed while closes outside are watched. Confirmation can issue
 * a pair of edge trades, one close outside followed by a close inside a false breakout plan, and
 * two closes outside in a row a breakout plan. ScanRun holds the state of one scan, and decisions
 * at a candle use no later candle.
 */
#include "core/structure/RangeScanner.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/strategies/MadridSession.h"
#include "core/util/LocaleNumber.h"
#include "core/util/TickRounding.h"

namespace vc::core {
namespace {

// Prices in the notes, in the user's locale.
std::string PriceText(double price) { return LocaleNumber::Custom(price, "0.00"); }
std::string TicksText(double ticks) { return LocaleNumber::Custom(ticks, "0"); }
std::string RatioText(double ratio) { return LocaleNumber::Custom(ratio, "0.0"); }

// Distances on the tick grid are compared in ticks with a little slack, so that a distance of
// exactly one tick still counts as one after the arithmetic of non-binary tick sizes.
bool BelowOneTick(double distance, double tick_size) { return distance / tick_size < 1 - 1e-9; }

// One scan's working state: the candles, the settings and the plans issued so far.
class ScanRun {
 public:
  ScanRun(std::span<const FootprintCandle> candles, const RangeStrategySettings& settings,
          double tick_size)
      : candles_(candles),
        settings_(settings),
        tick_(tick_size),
        atr_(RangeScanner::Atr(candles, settings.AtrPeriod)) {}

  // A candle that ends a range falls through to TryStart, so it may itself start the next one. An
  // EndIndex of -1 marks a range still running. The list shares its objects with current_, so a
  // range stored at its start shows its later touches and its end, and ranges that were never
  // confirmed stay in the list too.
  RangeScan Run() {
    std::vector<std::shared_ptr<const TrackedRange>> ranges;
    const auto count = static_cast<int32_t>(candles_.size());
    for (int32_t i = 0; i < count; ++i) {
      if (current_) {
        Advance(*current_, i);
        if (current_->EndIndex == -1) continue;
        current_.reset();
      }
      current_ = TryStart(i);
      if (current_) ranges.push_back(current_);
    }
    return RangeScan{std::move(ranges), std::move(plans_)};
  }

 private:
  const FootprintCandle& At(int32_t i) const { return candles_[static_cast<size_t>(i)]; }
  double Rounded(double price) const { return RoundToTickHalfEven(price, tick_); }

  // Looks for an impulse ending at candle i. With ImpulseCandles at 3 and i at 10, it compares the
  // closes of candles 10 and 7 and takes the ATR of candle 7, so the impulse does not raise its
  // own threshold: an ATR of 5 and a multiple of 2 ask for a move of 10. The last candle must also
  // close in the direction of the move.
  std::shared_ptr<TrackedRange> TryStart(int32_t i) const {
    const int32_t b = settings_.ImpulseCandles;
    if (i < b || b < 1) return nullptr;
    const double atr = atr_[static_cast<size_t>(i - b)];
    const double d = At(i).Close - At(i - b).Close;
    if (!(atr > 0) || std::fabs(d) < atr * settings_.ImpulseAtrMultiple) return nullptr;
    const bool upward = d > 0;
    if (upward ? !(At(i).Close > At(i).Open) : !(At(i).Close < At(i).Open)) return nullptr;
    auto range = std::make_shared<TrackedRange>();
    range->Impulse = upward ? Side::Buy : Side::Sell;
    range->ImpulseEndIndex = i;
    range->ImpulseOrigin = At(i - b + 1).Open;
    for (int32_t k = i - b + 1; k <= i; ++k) {
      if (upward) {
        // Only the edge on the impulse's side is set here, from bodies and not wicks. The first
        // pass assigns it outright, because a comparison with a starting value that is no number
        // would be false and leave the edge unset.
        const double top = RangeScanner::BodyTop(At(k));
        if (k == i - b + 1 || top > range->Top) range->Top = top;
      } else {
        const double bottom = RangeScanner::BodyBottom(At(k));
        if (k == i - b + 1 || bottom < range->Bottom) range->Bottom = bottom;
      }
    }
    return range;
  }

  void End(TrackedRange& range, int32_t i, std::string reason) const {
    range.EndIndex = i;
    range.EndReason = std::move(reason);
  }

  void Advance(TrackedRange& range, int32_t i) {
    const FootprintCandle& c = At(i);
    if (!range.IsConfirmed()) {
      AdvanceBuilding(range, i, c, atr_[static_cast<size_t>(i)]);
      if (range.IsConfirmed() && range.EndIndex == -1) EmitRangeTrades(range, i);
      return;
    }
    // Age is tested before breaks, so a candle past the limit ends the range without a plan even
    // if it closes outside. With a limit of 40 and confirmation at candle 100, candle 140 is still
    // handled and 141 ends it.
    if (i - range.ConfirmedIndex > settings_.MaxRangeCandles) {
      End(range, i, "el rango caducó sin romperse");
      return;
    }
    const bool outside = c.Close > range.Top || c.Close < range.Bottom;
    // A set BreakIndex is always the candle just before this one, since the next close either ends
    // the range or clears it. The plan has to be issued before the reset because it reads
    // BreakIndex; after it the range lives on and may give further false breakouts.
    if (range.BreakIndex >= 0) {
      if (outside) {
        EmitBreakout(range, i);
        End(range, i, "ruptura confirmada: dos cierres seguidos fuera");
      } else {
        EmitFalseBreakout(range, i);
        range.BreakIndex = -1;
      }
    } else if (outside) {
      range.BreakIndex = i;
    }
  }

  void AdvanceBuilding(TrackedRange& range, int32_t i, const FootprintCandle& c, double atr) const {
    const bool upward = range.Impulse == Side::Buy;
    const double body_top = RangeScanner::BodyTop(c);
    const double body_bottom = RangeScanner::BodyBottom(c);
    // A continuation of the impulse restarts the range at this candle.
    if (upward ? c.Close > range.Top : c.Close < range.Bottom) {
      // The edge on the impulse's side moves to this body and the other becomes NaN, to be set by
      // the next candle that does not restart the range. Both touch flags start as true, so that
      // candle is not counted as a fresh touch.
      range.ImpulseEndIndex = i;
      range.TopTouches = 0;
      range.BottomTouches = 0;
      range.PreviousTopTouched = true;
      range.PreviousBottomTouched = true;
      range.Top = upward ? body_top : std::numeric_limits<double>::quiet_NaN();
      range.Bottom = upward ? std::numeric_limits<double>::quiet_NaN() : body_bottom;
      return;
    }
    const double old_top = range.Top;
    const double old_bottom = range.Bottom;
    range.Top = std::isnan(old_top) ? body_top : std::max(old_top, body_top);
    range.Bottom = std::isnan(old_bottom) ? body_bottom : std::min(old_bottom, body_bottom);
    const double h = range.Height();
    // With an ATR of 4 and a MaxHeightAtr of 3, a height above 12 ends the range. A height of
    // zero, left by a candle that opens and closes exactly on the edge, ends it too.
    if (h > atr * settings_.MaxHeightAtr || h <= 0) {
      End(range, i, "el rango es demasiado ancho para su volatilidad");
      return;
    }
    const double tolerance = h * settings_.TouchTolerancePercent / 100;
    const bool top_touch = body_top >= range.Top - tolerance;
    const bool bottom_touch = body_bottom <= range.Bottom + tolerance;
    // The candle that first sets an edge never counts as a touch of it.
    if (top_touch && !std::isnan(old_top) && !range.PreviousTopTouched) range.TopTouches += 1;
    if (bottom_touch && !std::isnan(old_bottom) && !range.PreviousBottomTouched) {
      range.BottomTouches += 1;
    }
    // Remembering the touch makes neighbouring candles at an edge count once: price has to leave
    // the tolerance for at least one candle before another touch is counted. At a height of 10 and
    // 10 percent, that means a body more than 1 away from the edge.
    range.PreviousTopTouched = top_touch || std::isnan(old_top);
    range.PreviousBottomTouched = bottom_touch || std::isnan(old_bottom);
    const int32_t length = i - range.ImpulseEndIndex;
    // Enough touches on one edge confirm the whole range. The two flags record which edge earned
    // it, and the breakout plans later refuse an edge without its flag. Confirmation is tested
    // before the time limit, so it wins when both apply.
    if ((range.TopTouches >= settings_.MinTouches || range.BottomTouches >= settings_.MinTouches) &&
        length >= settings_.MinRangeCandles) {
      range.ConfirmedIndex = i;
      range.ConfirmedTop = range.TopTouches >= settings_.MinTouches;
      range.ConfirmedBottom = range.BottomTouches >= settings_.MinTouches;
    } else if (length > settings_.MaxRangeCandles) {
      End(range, i, "no llegó a validarse a tiempo");
    }
  }

  // The rounded edges, bottom first: "5000,00–5010,25".
  std::string EdgesText(const TrackedRange& range) const {
    return PriceText(Rounded(range.Bottom)) + "\u2013" + PriceText(Rounded(range.Top));
  }

  int MadridHour(double open_time) {
    // The session is built on first use and kept for the rest of the scan. Integer division drops
    // the minutes, so minute 930 gives hour 15.
    if (!madrid_) madrid_.emplace();
    return madrid_->MinuteOfDay(ZoneConverter::ToMillis(open_time)) / 60;
  }

  // Plans are issued only for the current range.
  void Issue(int32_t i, RangePlanKind kind, Side side, double entry, double stop, double target,
             std::string note) {
    // The plan shares the live range, so later touches and the end show through it, while the note
    // keeps the figures of the moment of issue.
    plans_.push_back(RangePlan{i, kind, side, entry, stop, target, current_, std::move(note)});
  }

  void EmitRangeTrades(const TrackedRange& range, int32_t i) {
    if (!settings_.TradeRange) return;
    if (MadridHour(At(i).OpenTime) >= settings_.EveningCutoffHour) return;
    const double s = RangeScanner::StopDistance(range, settings_, tick_);
    // A height of 20 with a stop of 5 gives a ratio of 4. Both sides are issued together,
    // whichever edge was confirmed.
    if (range.Height() / s < settings_.MinRiskRewardRange) return;
    const double top = Rounded(range.Top);
    const double bottom = Rounded(range.Bottom);
    const std::string note = "Rango " + std::string(range.Letter()) + " validado con " +
                             range.TouchesText() + " (" + EdgesText(range) + ").";
    const std::string ticks = TicksText(s / tick_);
    Issue(i, RangePlanKind::RangeTrade, Side::Buy, bottom, bottom - s, top,
          note + " Compra limitada en el suelo, stop " + ticks +
              " ticks por debajo, objetivo en el techo.");
    Issue(i, RangePlanKind::RangeTrade, Side::Sell, top, top + s, bottom,
          note + " Venta limitada en el techo, stop " + ticks +
              " ticks por encima, objetivo en el suelo.");
  }

  void EmitFalseBreakout(const TrackedRange& range, int32_t i) {
    if (!settings_.TradeFalseBreakouts) return;
    const FootprintCandle& broke = At(range.BreakIndex);
    const bool below = broke.Close < range.Bottom;
    if (below ? !range.ConfirmedBottom : !range.ConfirmedTop) return;
    if (!below && settings_.OnlyLongFalseBreakouts) return;
    const double top = Rounded(range.Top);
    const double bottom = Rounded(range.Bottom);
    const double entry = below ? bottom : top;
    // The stop goes one tick beyond the furthest wick of both candles. With a range of 5000 to
    // 5010, lows of 4995.25 and 4996 and a tick of 0.25, a buy at 5000 has its stop at 4995, a
    // risk of 5 and a ratio of 2.
    const double extreme =
        below ? std::min(broke.Low, At(i).Low) : std::max(broke.High, At(i).High);
    const double d = below ? 1 : -1;
    const double stop = Rounded(extreme - d * tick_);
    const double target = below ? top : bottom;
    const double risk = d * (entry - stop);
    // Also turns away a zero or negative risk, which must not reach the division below.
    if (BelowOneTick(risk, tick_)) return;
    const double rr = d * (target - entry) / risk;
    if (rr < settings_.MinRiskRewardFalseBreakout) return;
    Issue(i, RangePlanKind::FalseBreakout, below ? Side::Buy : Side::Sell, entry, stop, target,
          "Falsa ruptura " + std::string(below ? "por debajo" : "por encima") + " del rango " +
              std::string(range.Letter()) + " (" + EdgesText(range) +
              "): una vela cerró fuera y la siguiente volvió a cerrar dentro. " +
              (below ? "Compra" : "Venta") +
              " limitada en el borde, stop pegado al extremo de la falsa ruptura (" +
              TicksText(risk / tick_) +
              " ticks), objetivo en el borde contrario (riesgo/beneficio 1:" + RatioText(rr) +
              ").");
  }

  void EmitBreakout(const TrackedRange& range, int32_t i) {
    if (!settings_.TradeBreakouts) return;
    // The side of the second close decides, even when the first close was on the other side.
    const bool above = At(i).Close > range.Top;
    // Without enough touches on the broken edge no plan is issued, but the caller ends the range
    // all the same.
    if (above ? !range.ConfirmedTop : !range.ConfirmedBottom) return;
    const double s = RangeScanner::StopDistance(range, settings_, tick_);
    const double entry = Rounded(above ? range.Top : range.Bottom);
    const double d = above ? 1 : -1;
    // Projects the height from the broken edge: a buy at 5010 on a range 10 high aims at 5020.
    const double target = Rounded(d * range.Height() + entry);
    if (range.Height() / s < settings_.MinRiskRewardRange) return;
    Issue(i, RangePlanKind::BreakoutRetest, above ? Side::Buy : Side::Sell, entry, entry - d * s,
          target,
          "Ruptura válida " + std::string(above ? "por encima" : "por debajo") + " del rango " +
              std::string(range.Letter()) + " (" + EdgesText(range) +
              "): dos cierres seguidos fuera. " + (above ? "Compra" : "Venta") +
              " limitada esperando el retest del borde roto, stop " + TicksText(s / tick_) +
              " ticks dentro del rango, objetivo la altura del rango proyectada.");
  }

  std::span<const FootprintCandle> candles_;
  // Held by reference, like the candles in the span, so a run must not outlive the arguments of
  // Scan.
  const RangeStrategySettings& settings_;
  double tick_;
  std::vector<double> atr_;
  std::optional<MadridSession> madrid_;
  std::shared_ptr<TrackedRange> current_;
  std::vector<RangePlan> plans_;
};

}  // namespace

RangeScan RangeScanner::Scan(std::span<const FootprintCandle> candles,
                             const RangeStrategySettings& settings, double tick_size) {
  // Written as a negation so that a NaN tick size is refused as well; later steps divide by it.
  if (candles.empty() || !(tick_size > 0)) return {};
  return ScanRun(candles, settings, tick_size).Run();
}

std::vector<double> RangeScanner::Atr(std::span<const FootprintCandle> candles, int32_t period) {
  std::vector<double> values(candles.size());
  if (candles.empty()) return values;
  values[0] = candles[0].High - candles[0].Low;
  for (size_t i = 1; i < candles.size(); ++i) {
    const FootprintCandle& c = candles[i];
    const double previous_close = candles[i - 1].Close;
    const double tr = std::max(
        {c.High - c.Low, std::fabs(c.High - previous_close), std::fabs(c.Low - previous_close)});
    const double n = static_cast<double>(i);
    // The period in double: a stored period of the int minimum must not overflow.
    const double p = period;
    // Until the period is filled this is the plain mean of the true ranges so far, then Wilder's
    // smoothing. With period 3, true ranges of 4, 6, 8 and 10 give 4, 5, 6 and (2 * 6 + 10) / 3 =
    // 7.33.
    values[i] = static_cast<int64_t>(i) < period ? (values[i - 1] * n + tr) / (n + 1)
                                                 : ((p - 1) * values[i - 1] + tr) / p;
  }
  return values;
}

double RangeScanner::StopDistance(const TrackedRange& range, const RangeStrategySettings& settings,
                                  double tick_size) {
  // The minimum keeps a low range from getting a tiny stop: 10 percent of a height of 5 is 0.5,
  // but 8 ticks of 0.25 raise it to 2.
  return std::max(
      RoundToTickHalfEven(range.Height() * settings.StopPercentOfRange / 100, tick_size),
      settings.MinStopTicks * tick_size);
}

}  // namespace vc::core
