#pragma once

#include <QTimeZone>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/structure/SmcEngine.h"
#include "core/structure/SmcSettings.h"
#include "core/util/DayStamp.h"

namespace vc::core {

class ZoneConverter;

// The smart-money-concepts indicator: BOS and CHoCH on the swing and internal scales, swing
// labels, equal highs and lows, strong and weak extremes, previous day, week and month levels
// and the premium, equilibrium and discount zones, all from the closed candles. Stateless: each
// computation replays the closed candles through a new SmcEngine.
class SmcIndicator : public IndicatorOf<SmcSettings> {
 public:
  std::string_view Key() const override { return "smc"; }
  std::string_view Title() const override { return "SMC"; }

  using IndicatorOf<SmcSettings>::ComputeClosed;
  OverlayPtr ComputeClosed(const IndicatorInput& input, const SmcSettings& settings) const override;

  // A new engine fed every candle with its trading date.
  static SmcEngine Run(std::span<const FootprintCandle> candles, const SmcSettings& settings);
  // What the engine found, drawn up to the close of the last closed candle.
  static OverlayPtr BuildOverlay(const SmcEngine& engine, const SmcSettings& settings,
                                 double last_open_time, double timeframe_seconds);

  // New York's zone ("America/New_York", else the zone of "Eastern Standard Time", else UTC),
  // looked up once for the process.
  static const QTimeZone& ExchangeZone();
  // The trading date of a Unix time: its date in the zone once shifted forward by
  // (24 - day_starts_at) hours, so times from day_starts_at o'clock on belong to the next date.
  static CalendarDate TradingDateOf(double time, int day_starts_at);
  static CalendarDate TradingDateOf(double time, int day_starts_at, ZoneConverter& zone);

  // Whether a break is drawn under a show setting: "all", "choch", or breaks of structure only.
  static bool Wanted(bool is_choch, const std::optional<std::string>& show);
  // The colour with its alpha digits replaced; throws ArgumentError for a colour of fewer than
  // six characters.
  static std::string WithAlpha(const std::optional<std::string>& color, int alpha);
};

}  // namespace vc::core
