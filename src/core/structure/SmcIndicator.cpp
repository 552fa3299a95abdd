/*
 * Runs the structure engine over the closed candles and turns its records into chart segments,
 * text markers and zones. Each candle is first given a trading date in exchange time, which
 * decides where the engine's day, week and month periods split. The engine is built anew for each
 * computation, and the settings then choose which of its results are drawn. Records refer to bars
 * by index, so drawing looks their times up in the engine's own bar list.
 */
#include "core/structure/SmcIndicator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {
namespace {

constexpr int64_t kHourMillis = 3'600'000;
// Unix milliseconds of 0001-01-01 and of the end of 9999-12-31: the dates a trading date can be.
constexpr int64_t kMinMillis = -62'135'596'800'000;
constexpr int64_t kMaxMillis = 253'402'300'799'999;

// Tries the IANA name, then the zone that Qt maps from the Windows name, and finally UTC. Each
// fallback is logged because it can move the boundaries between trading dates.
QTimeZone FindExchangeZone() {
  QTimeZone new_york(QByteArrayLiteral("America/New_York"));
  if (new_york.isValid()) return new_york;
  QTimeZone eastern(
      QTimeZone::windowsIdToDefaultIanaId(QByteArrayLiteral("Eastern Standard Time")));
  if (eastern.isValid()) {
    AppLog::Warning("Zona horaria America/New_York no disponible; se usa " +
                    eastern.id().toStdString());
    return eastern;
  }
  AppLog::Warning("Zona horaria America/New_York no disponible; se usa UTC");
  return QTimeZone::utc();
}

std::string Text(const std::optional<std::string>& color) { return color.value_or(""); }

Marker TextMarker(double time, double price, const std::string& color, std::string text,
                  int direction) {
  return Marker{.Time = time,
                .Price = price,
                .Kind = "text",
                .Color = color,
                .Text = std::move(text),
                .Direction = direction,
                .Size = 5,
                .OffsetY = 0,
                .MinColumnPitch = 0};
}

}  // namespace

OverlayPtr SmcIndicator::ComputeClosed(const IndicatorInput& input,
                                       const SmcSettings& settings) const {
  const size_t count = input.Closed().Count();
  // Without this return, closed.back() below would read from an empty span.
  if (count == 0) return Overlay::Empty();
  // Takes the first count entries of the candle list, which relies on the closed candles coming
  // before one still forming.
  const std::span<const FootprintCandle> closed(input.Candles().data(), count);
  const SmcEngine engine = Run(closed, settings);
  return BuildOverlay(engine, settings, closed.back().OpenTime, input.Timeframe().Seconds);
}

// Candles must come in time order, since the engine treats list position as time and compares each
// close with the one before.
SmcEngine SmcIndicator::Run(std::span<const FootprintCandle> candles, const SmcSettings& settings) {
  SmcEngine engine(settings.SwingLength, settings.EqualLength, settings.EqualThreshold,
                   settings.ConfluenceFilter);
  for (const FootprintCandle& candle : candles) {
    engine.Process(SmcBar{candle.OpenTime, candle.Open, candle.High, candle.Low, candle.Close,
                          TradingDateOf(candle.OpenTime, settings.DayStartsAt)});
  }
  return engine;
}

const QTimeZone& SmcIndicator::ExchangeZone() {
  // Initialised once, on first use and safely across threads, so a fallback warning is not
  // repeated for every candle.
  static const QTimeZone zone = FindExchangeZone();
  return zone;
}

CalendarDate SmcIndicator::TradingDateOf(double time, int day_starts_at) {
  // One converter per thread keeps the zone's current offset span, so most bars make no zone call;
  // built from the id, it shares the process-wide zone whose queries are serialised.
  thread_local ZoneConverter converter(ExchangeZone().id().toStdString());
  return TradingDateOf(time, day_starts_at, converter);
}

CalendarDate SmcIndicator::TradingDateOf(double time, int day_starts_at, ZoneConverter& zone) {
  // Clamping keeps a time far outside the calendar within the dates that the conversion below can
  // represent.
  const int64_t utc = std::clamp(ZoneConverter::ToMillis(time), kMinMillis, kMaxMillis);
  // 64 bits, so no hour setting overflows; the remainder keeps the sign of 24 - day_starts_at.
  const int64_t shift_hours = (int64_t{24} - day_starts_at) % 24;
  const int64_t local = zone.LocalMillis(utc) + shift_hours * kHourMillis;
  const std::chrono::sys_days day{std::chrono::days{ZoneConverter::DayOf(local)}};
  return CalendarDate{day};
}

// A missing or unrecognised choice behaves like the last case and keeps only the breaks that are
// not changes of character.
bool SmcIndicator::Wanted(bool is_choch, const std::optional<std::string>& show) {
  if (show == "all") return true;
  if (show == "choch") return is_choch;
  return !is_choch;
}

// Keeps the last six characters and puts the given alpha in front, so a colour with or without its
// own alpha works: "#ff4da3ff" with 40 becomes "#284da3ff". Only the length is checked, not that
// the characters are hexadecimal digits.
std::string SmcIndicator::WithAlpha(const std::optional<std::string>& color, int alpha) {
  if (!color || color->size() < 6) {
    throw ArgumentError("Color no válido para una zona: \"" + color.value_or("") +
                        "\" (se esperan al menos seis dígitos hexadecimales)");
  }
  char digits[16];
  // The mask limits the value to one byte, so exactly two digits are written.
  std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(alpha) & 0xffu);
  return "#" + std::string(digits) + color->substr(color->size() - 6);
}

OverlayPtr SmcIndicator::BuildOverlay(const SmcEngine& engine, const SmcSettings& settings,
                                      double last_open_time, double timeframe_seconds) {
  const std::vector<SmcBar>& bars = engine.Bars();
  if (bars.empty()) return Overlay::Empty();
  // Lines still in force reach the end of the last closed candle rather than its opening.
  const double right_edge = last_open_time + timeframe_seconds;
  const auto time_of = [&bars](int bar) { return bars[static_cast<size_t>(bar)].OpenTime; };
  const std::string bullish_color = Text(settings.BullishColor);
  const std::string bearish_color = Text(settings.BearishColor);
  const auto color_of = [&](bool bullish) { return bullish ? bullish_color : bearish_color; };
  OverlayBuilder builder;

  for (const StructureBreak& b : engine.StructureBreaks()) {
    // The two scales have separate switches and separate filters, so hiding one leaves the other
    // as it is.
    const bool drawn = b.IsInternal
                           ? settings.ShowInternal && Wanted(b.IsChoch, settings.InternalShow)
                           : settings.ShowSwing && Wanted(b.IsChoch, settings.SwingShow);
    if (!drawn) continue;
    builder.Add(Segment{.StartTime = time_of(b.PivotBar),
                        .StartPrice = b.Level,
                        .EndTime = time_of(b.BreakBar),
                        .EndPrice = b.Level,
                        .Color = color_of(b.IsBullish),
                        .Width = b.IsInternal ? 1.0 : 2.0,
                        .Dashed = b.IsInternal,
                        .Label = ""});
    // The tag sits on the middle bar, rounded down: a pivot on 10 broken on 15 is labelled on 12.
    builder.Add(TextMarker(time_of((b.PivotBar + b.BreakBar) / 2), b.Level, color_of(b.IsBullish),
                           b.Tag(), b.IsBullish ? 1 : -1));
  }

  if (settings.ShowSwing && settings.ShowSwingPoints) {
    for (const SwingPoint& point : engine.SwingPoints()) {
      // Highs take the bearish colour and lows the bullish one, hence the negation.
      builder.Add(TextMarker(time_of(point.Bar), point.Price, color_of(!point.IsHigh), point.Text,
                             point.IsHigh ? 1 : -1));
    }
  }

  if (settings.ShowEqual) {
    for (const EqualLevel& level : engine.EqualLevels()) {
      // color_of returns a new string, and binding it to a const reference keeps it alive for the
      // rest of this iteration.
      const std::string& color = color_of(!level.IsHigh);
      // Joins the two actual pivot prices, so the line may slope slightly when they are only
      // nearly equal.
      builder.Add(Segment{.StartTime = time_of(level.FirstBar),
                          .StartPrice = level.FirstPrice,
                          .EndTime = time_of(level.SecondBar),
                          .EndPrice = level.SecondPrice,
                          .Color = color,
                          .Width = 1,
                          .Dashed = true,
                          .Label = ""});
      builder.Add(TextMarker(time_of(level.LabelBar), level.SecondPrice, color,
                             level.IsHigh ? "EQH" : "EQL", level.IsHigh ? 1 : -1));
    }
  }

  // Each extreme is empty until its first swing pivot, so the lines and zones below wait for both
  // a high and a low.
  const bool both_extremes = engine.TrailingTop() && engine.TrailingBottom();
  if (settings.ShowStrongWeak && both_extremes) {
    const double top = *engine.TrailingTop();
    const double bottom = *engine.TrailingBottom();
    // The high is strong only in a bearish swing trend and the low only in a bullish one; before
    // the first swing break the trend is 0 and both are weak.
    builder.Add(Segment{.StartTime = time_of(engine.TrailingTopBar()),
                        .StartPrice = top,
                        .EndTime = right_edge,
                        .EndPrice = top,
                        .Color = bearish_color,
                        .Width = 1,
                        .Dashed = false,
                        .Label = engine.SwingTrend() == -1 ? "Strong High" : "Weak High"});
    builder.Add(Segment{.StartTime = time_of(engine.TrailingBottomBar()),
                        .StartPrice = bottom,
                        .EndTime = right_edge,
                        .EndPrice = bottom,
                        .Color = bullish_color,
                        .Width = 1,
                        .Dashed = false,
                        .Label = engine.SwingTrend() == 1 ? "Strong Low" : "Weak Low"});
  }

  struct PeriodRow {
    const char* Name;
    bool Shown;
    // Refers to the caller's settings without copying, which is fine because the rows do not
    // outlive this call.
    const std::optional<std::string>& Color;
    const char* HighLabel;
    const char* LowLabel;
  };
  const PeriodRow periods[] = {
      {"day", settings.ShowDaily, settings.DailyColor, "PDH", "PDL"},
      {"week", settings.ShowWeekly, settings.WeeklyColor, "PWH", "PWL"},
      {"month", settings.ShowMonthly, settings.MonthlyColor, "PMH", "PML"},
  };
  for (const PeriodRow& row : periods) {
    // Looked up before the row's switch is tested, so even a hidden row needs a name that
    // PreviousPeriod knows, or it throws.
    const std::optional<PeriodLevels>& levels = engine.PreviousPeriod(row.Name);
    if (!row.Shown || !levels) continue;
    const std::string color = Text(row.Color);
    // Starts at the bar that made the high inside the completed period, not at that period's end.
    builder.Add(Segment{.StartTime = time_of(levels->HighBar),
                        .StartPrice = levels->High,
                        .EndTime = right_edge,
                        .EndPrice = levels->High,
                        .Color = color,
                        .Width = 1,
                        .Dashed = true,
                        .Label = row.HighLabel});
    builder.Add(Segment{.StartTime = time_of(levels->LowBar),
                        .StartPrice = levels->Low,
                        .EndTime = right_edge,
                        .EndPrice = levels->Low,
                        .Color = color,
                        .Width = 1,
                        .Dashed = true,
                        .Label = row.LowLabel});
  }

  if (settings.ShowZones && both_extremes) {
    const double top = *engine.TrailingTop();
    const double bottom = *engine.TrailingBottom();
    const int last_bar = static_cast<int>(bars.size()) - 1;
    // The anchor is the latest swing pivot of either kind, so the zones move forward whenever a
    // new one is confirmed.
    const double start = time_of(std::min(engine.TrailingAnchorBar(), last_bar));
    const auto zone = [&](double zone_bottom, double zone_top,
                          const std::optional<std::string>& color, const char* label) {
      // No end time is set, unlike the lines above, which stop at right_edge. WithAlpha throws for
      // a missing or short colour, so such a setting fails the whole overlay while zones are
      // shown.
      builder.Add(Zone{.StartTime = start,
                       .EndTime = std::nullopt,
                       .Bottom = zone_bottom,
                       .Top = zone_top,
                       .FillColor = WithAlpha(color, 40),
                       .BorderColor = Text(color),
                       .Label = label});
    };
    // The outer zones cover 5% of the range each and the middle one 5% around its centre. For a
    // top of 200 and a bottom of 100, Premium is 195 to 200, Equilibrium 147.5 to 152.5 and
    // Discount 100 to 105.
    zone(0.95 * top + 0.05 * bottom, top, settings.BearishColor, "Premium");
    zone(0.525 * bottom + 0.475 * top, 0.525 * top + 0.475 * bottom, settings.EquilibriumColor,
         "Equilibrium");
    zone(bottom, 0.95 * bottom + 0.05 * top, settings.BullishColor, "Discount");
  }
  return builder.Build();
}

}  // namespace vc::core
