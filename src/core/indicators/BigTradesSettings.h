#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "big_trades" indicator; a new value holds the defaults.
struct BigTradesSettings {
  // a trade is big from this many times the session's mean trade size
  double Multiplier = 8;
  // minimum size of a big trade, contracts; the larger of the two thresholds applies
  double MinimumSize = 5;
  // trades of the session needed before any trade is marked
  int32_t WarmupTrades = 50;
  // start of the session, "HH:mm" in Timezone
  std::optional<std::string> SessionStart = "00:00";
  // time zone of SessionStart
  std::optional<std::string> Timezone = "Europe/Madrid";
  // also restart the session mean at the regular-hours open and close
  bool RestartAtRth = true;
  // regular-hours open, "HH:mm" New York time
  std::optional<std::string> RthOpen = "09:30";
  // regular-hours close, "HH:mm" New York time
  std::optional<std::string> RthClose = "16:00";
  // mark big buys (trades at the ask)
  bool ShowBuys = true;
  // mark big sells (trades at the bid)
  bool ShowSells = true;
  // colour of buy bubbles
  std::optional<std::string> BuyColor = "#ff3fb950";
  // colour of sell bubbles
  std::optional<std::string> SellColor = "#fff85149";
  // fill opacity of the bubbles, percent
  int32_t OpacityPercent = 30;
  // smallest bubble diameter, px
  int32_t MinDiameter = 6;
  // largest bubble diameter, px
  int32_t MaxDiameter = 26;
  // show the trade size inside large bubbles
  bool ShowLabels = true;

  static const FieldTable<BigTradesSettings>& Table();
  bool operator==(const BigTradesSettings& other) const;
};

std::string ToString(const BigTradesSettings& settings);

}  // namespace vc::core
