// The made-up content of the snapshot images: gamma levels of an SPX chain shaped around the
// chart's price less the futures basis, and the trading lines, drawings and macro events of the
// "-operativa" image.
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "VelmorinCharts.App/diagnostics/SnapshotRenderer.h"
#include "core/drawings/Drawing.h"
#include "core/options/GammaSnapshots.h"
#include "core/options/OptionChain.h"
#include "core/options/UnderlyingIndex.h"
#include "core/trading/TradingLine.h"
#include "core/util/Errors.h"

namespace vc::app {
namespace {

// SPX lists strikes 5 points apart; the footprint view of the image spans about 25 points.
constexpr double StrikeStep = 5;
constexpr int StrikesEachSide = 12;
constexpr double OpenInterestScale = 4000;
constexpr double SmallerSide = 0.6;
constexpr double LargerSide = 1.6;
constexpr double CallVolatility = 0.18;
constexpr double PutVolatility = 0.2;
constexpr int ExpiryDaysAhead = 3;
// The default bands keep the walls 0.5 to 0.85 % (35 to 60 points) from spot, out of the view,
// which reaches about 5 points above the seeded price and 20 below it: here the call wall may be
// the strike at spot, the put wall the first strike below.
constexpr double CallWallExclusionPercent = 0;
constexpr double PutWallExclusionPercent = 0.05;

core::CalendarDate UtcDateDaysAfter(double now, int days) {
  const auto day = std::chrono::floor<std::chrono::days>(
      std::chrono::sys_seconds(std::chrono::seconds(static_cast<int64_t>(std::floor(now)))));
  return core::CalendarDate(day + std::chrono::days(days));
}

core::TradingLine Line(double price, std::string label, std::string color, bool dashed,
                       std::optional<std::string> badge, bool closable,
                       std::optional<int32_t> cancel_order_id) {
  core::TradingLine line;
  line.Price = price;
  line.Label = std::move(label);
  line.Color = std::move(color);
  line.Dashed = dashed;
  line.Badge = std::move(badge);
  line.Closable = closable;
  line.CancelOrderId = cancel_order_id;
  return line;
}

core::DrawingPtr Drawn(core::DrawingKind kind, std::vector<core::DrawingPoint> points,
                       std::string color, core::DrawingLineStyle line_style, std::string text) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = kind;
  drawing->Points = core::MakePointList(std::move(points));
  drawing->Style.Color = std::move(color);
  drawing->Style.Width = 1.5;
  drawing->Style.LineStyle = line_style;
  drawing->Style.TextColor = "#ffffff";
  drawing->Alarm = true;
  drawing->AlarmFired = false;
  drawing->Text = std::move(text);
  drawing->Locked = false;
  return drawing;
}

// The default settings, but with walls near spot and the strike profile shown.
core::GammaLevelsSettings PictureGammaSettings() {
  core::GammaLevelsSettings settings;
  settings.CallWallExclusionPercent = CallWallExclusionPercent;
  settings.PutWallExclusionPercent = PutWallExclusionPercent;
  // The chain expires in three days: a profile of same-day options would be empty.
  settings.ShowStrikeProfile = true;
  settings.StrikeProfileExpiry = std::string(core::GammaLevelsSettings::AllExpiriesProfile);
  return settings;
}

}  // namespace

const core::FrozenCandle& SnapshotRenderer::CandleFromEnd(const core::ChartSnapshot& snapshot,
                                                          int32_t k) {
  const int32_t count = snapshot.Candles.Count();
  if (k < 1 || k > count) {
    throw core::ArgumentOutOfRangeError("El gráfico tiene " + std::to_string(count) +
                                        " velas y se pidió la vela " + std::to_string(k) +
                                        " desde el final");
  }
  return snapshot.Candles[count - k];
}

double SnapshotRenderer::PriceOf(const core::ChartSnapshot& snapshot) {
  if (snapshot.LastPrice) return *snapshot.LastPrice;
  if (snapshot.Candles.empty()) {
    throw core::InvalidOperationError("El gráfico no tiene precio ni velas");
  }
  return CandleFromEnd(snapshot, 1).Close;
}

core::GammaOverlay SnapshotRenderer::SyntheticGamma(const core::ChartSnapshot& snapshot,
                                                    double now) {
  const core::GammaLevelsSettings settings = PictureGammaSettings();
  const core::UnderlyingIndex& spx = core::UnderlyingIndex::Sp500();
  // The chart draws index levels shifted up by the basis: an index chain centred on the futures
  // price would put every level that far above the candles.
  const double price = PriceOf(snapshot);
  const double basis = core::GammaSnapshots::ResolveBasis(settings, spx, price, now).Points;
  // Halves to the even neighbour, as the default rounding mode does.
  const double center = std::nearbyint((price - basis) / StrikeStep);
  const core::CalendarDate expiry = UtcDateDaysAfter(now, ExpiryDaysAhead);
  core::OptionChain chain;
  chain.Spot = center * StrikeStep;
  chain.LoadedUtc = now;
  for (int i = -StrikesEachSide; i <= StrikesEachSide; ++i) {
    const double weight = std::exp(-static_cast<double>(i * i) / 40.0);
    const double strike = center * StrikeStep + i * StrikeStep;
    // Calls dominate from the centre up, puts from the centre down.
    chain.Contracts.push_back({"SPX", expiry, true, strike,
                               (i < 0 ? SmallerSide : LargerSide) * weight * OpenInterestScale,
                               CallVolatility});
    chain.Contracts.push_back({"SPX", expiry, false, strike,
                               weight * OpenInterestScale * (i > 0 ? SmallerSide : LargerSide),
                               PutVolatility});
  }
  auto levels = std::make_shared<const core::GammaSnapshot>(
      core::GammaSnapshots::Build(spx, chain, std::nullopt, settings, now, std::nullopt));
  return core::GammaOverlay{std::move(levels), settings, std::nullopt};
}

SnapshotOperations SnapshotRenderer::SyntheticOperations(const core::ChartSnapshot& snapshot) {
  const double p = PriceOf(snapshot);
  const double t = snapshot.Instrument ? snapshot.Instrument->TickSize : 0;

  auto lines = std::make_shared<std::vector<core::TradingLine>>();
  core::TradingLine position = Line(p - 24 * t, "LONG 2 @ 6806.00  +$1,200", "#3ddc6f", false,
                                    std::nullopt, false, std::nullopt);
  position.Chips = {{"BE", -3, "#e3b341"}, {"TP", -2, "#3ddc6f"}, {"SL", -1, "#ff3b3b"}};
  lines->push_back(std::move(position));
  core::TradingLine limit = Line(p - 48 * t, "BUY LMT 1", "#2ea67a", false, "-$300", true, 101);
  limit.Chips = {{"TP", -2, "#3ddc6f"}, {"SL", -1, "#ff3b3b"}};
  lines->push_back(std::move(limit));
  lines->push_back(Line(p - 72 * t, "STOP 2", "#ff3b3b", false, "-$1,400", true, 102));
  core::TradingLine target =
      Line(p + 16 * t, "TP", "#3ddc6f", true, "+$2,000", false, std::nullopt);
  target.PlanOrderId = 103;
  target.PlanLeg = "TP";
  lines->push_back(std::move(target));

  auto drawings = std::make_shared<std::vector<core::DrawingPtr>>();
  const core::FrozenCandle& trend_from = CandleFromEnd(snapshot, 8);
  const core::FrozenCandle& trend_to = CandleFromEnd(snapshot, 2);
  drawings->push_back(
      Drawn(core::DrawingKind::TrendLine,
            {{trend_from.OpenTime, trend_from.Low}, {trend_to.OpenTime, trend_to.High}}, "#1f6feb",
            core::DrawingLineStyle::Solid, "tendencia"));
  drawings->push_back(Drawn(core::DrawingKind::HorizontalLine, {{trend_from.OpenTime, p + 80 * t}},
                            "#f2cc60", core::DrawingLineStyle::Dashed, "resistencia"));
  drawings->push_back(Drawn(core::DrawingKind::Rectangle,
                            {{CandleFromEnd(snapshot, 6).OpenTime, p - 100 * t},
                             {CandleFromEnd(snapshot, 3).OpenTime, p - 130 * t}},
                            "#a371f7", core::DrawingLineStyle::Solid, ""));
  drawings->push_back(Drawn(core::DrawingKind::FibRetracement,
                            {{CandleFromEnd(snapshot, 5).OpenTime, p + 120 * t},
                             {CandleFromEnd(snapshot, 1).OpenTime, p - 20 * t}},
                            "#58a6ff", core::DrawingLineStyle::Solid, ""));

  auto events = std::make_shared<const std::vector<core::MacroEvent>>(std::vector<core::MacroEvent>{
      {"NFP", "USD", CandleFromEnd(snapshot, 4).OpenTime, "High", "200K", "180K"},
      {"PMI", "EUR", CandleFromEnd(snapshot, 7).OpenTime, "Medium", "50.1", "49.8"},
  });

  SnapshotOperations operations;
  operations.TradingLines = std::make_shared<const core::TradingOverlay>(core::TradingOverlay{
      std::shared_ptr<const std::vector<core::TradingLine>>(std::move(lines))});
  operations.Drawings.Drawings = std::move(drawings);
  operations.MacroEvents = std::move(events);
  return operations;
}

}  // namespace vc::app
