/*
 * Places closed trades on a chart in pixels, finds the one under the pointer and words its
 * tooltip. Layout filters the trades and produces marks; MarkAt then searches those marks, so both
 * should be given the same settings. Nothing is kept between calls: a change of projection, width
 * or settings needs a new Layout.
 */
#include "core/journal/TradeMarks.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/util/LocaleNumber.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// VisibleTime reads the first and last visible candles: a layout without them shows no times.
bool HasVisibleCandles(const OverlayProjection& projection) {
  // EndIndex is exclusive: with 100 candles, 40 to 100 passes, while 100 to 100 is empty and
  // fails.
  const FootprintLayout& layout = projection.Layout();
  return layout.StartIndex >= 0 && layout.StartIndex < layout.EndIndex &&
         layout.EndIndex <= projection.Candles().Count();
}

// The bound itself counts as near, and a coordinate that is not a number compares false, so it is
// not hit.
bool Near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// Rounding happens on milliseconds, so a fraction of a second survives: 1.5 seconds become 1500.
QDateTime TimeIn(double seconds, const QTimeZone& zone) {
  return QDateTime::fromMSecsSinceEpoch(SaturatingToInt64(RoundHalfEven(seconds * 1000)), zone);
}

}  // namespace

bool TradeMark::operator==(const TradeMark& other) const {
  return Trade == other.Trade && SameDouble(EntryX, other.EntryX) &&
         SameDouble(EntryY, other.EntryY) && SameDouble(ExitX, other.ExitX) &&
         SameDouble(ExitY, other.ExitY);
}

std::string ToString(const TradeMark& mark) {
  return RecordText("TradeMark")
      .Raw("Trade", ToString(mark.Trade))
      .Field("EntryX", mark.EntryX)
      .Field("EntryY", mark.EntryY)
      .Field("ExitX", mark.ExitX)
      .Field("ExitY", mark.ExitY)
      .Str();
}

std::vector<TradeMark> TradeMarks::Layout(const std::vector<ClosedTrade>& trades,
                                          const TradesOnChartSettings& settings,
                                          const OverlayProjection& projection, double width) {
  std::vector<TradeMark> marks;
  if (trades.empty() || !HasVisibleCandles(projection)) return marks;
  for (const ClosedTrade& trade : trades) {
    if (!(trade.IsReal ? settings.ShowReal : settings.ShowPaper)) continue;
    if (projection.IsOutsideVisibleTime(trade.EntryTime, trade.ExitTime)) continue;
    const double entry_x = projection.XOfTime(trade.EntryTime);
    const double exit_x = projection.XOfTime(trade.ExitTime);
    // Dropped only when both ends lie on the same side of the chart. With a width of 800, -50 to
    // 900 stays because its line crosses the view, and -50 to -10 goes. Height is not tested.
    if (std::max(entry_x, exit_x) < 0 || std::min(entry_x, exit_x) > width) continue;
    // The mark holds its own copy of the trade, so it stays valid after the journal's list
    // changes.
    marks.push_back({trade, entry_x, projection.YOfPrice(trade.EntryPrice), exit_x,
                     projection.YOfPrice(trade.ExitPrice)});
  }
  return marks;
}

// An arrow of 14 gives 14 * 0.5 + 2 = 9 pixels; at 8 the formula reaches 6, and below that the
// minimum takes over.
double TradeMarks::Tolerance(const TradesOnChartSettings& settings) {
  return std::max(MinTolerance, settings.ArrowSize * 0.5 + 2);
}

std::optional<TradeMark> TradeMarks::MarkAt(const std::vector<TradeMark>& marks,
                                            const TradesOnChartSettings& settings, double x,
                                            double y) {
  const double tolerance = Tolerance(settings);
  // Walking backwards finds the topmost mark first, so a later mark's exit wins over an earlier
  // mark's entry.
  for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
    if (Near(mark->EntryX, x, tolerance) && Near(mark->EntryY, y, tolerance)) return *mark;
    if (settings.ShowExit && Near(mark->ExitX, x, tolerance) && Near(mark->ExitY, y, tolerance)) {
      return *mark;
    }
  }
  return std::nullopt;
}

std::string TradeMarks::TooltipOf(const ClosedTrade& trade, const QTimeZone& zone) {
  const QLocale locale;
  std::string text = trade.IsBuy ? "Compra" : "Venta";
  text += " " + std::to_string(trade.Quantity) + " " + trade.TradedSymbol + " · ";
  text += trade.IsReal ? "REAL" : "Simulado";
  text += "\n" + LocaleNumber::Custom(trade.EntryPrice, "0.00###") + " → " +
          LocaleNumber::Custom(trade.ExitPrice, "0.00###");
  // The date is written for the entry alone; the exit shows just its time.
  text += "\n" + locale.toString(TimeIn(trade.EntryTime, zone), u"dd/MM HH:mm:ss").toStdString() +
          " → " + locale.toString(TimeIn(trade.ExitTime, zone), u"HH:mm:ss").toStdString();
  text += "\n" + trade.ResultText();
  return text;
}

}  // namespace vc::core
