#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// The settings the "smc" structure engine is built and fed from. Settings with equal keys compute
// the same structure; the rest of SmcSettings only changes what is drawn of it.
struct SmcEngineKey {
  int32_t SwingLength = 0;
  int32_t EqualLength = 0;
  double EqualThreshold = 0;
  int32_t DayStartsAt = 0;
  bool ConfluenceFilter = false;

  // Two NaN thresholds are equal.
  bool operator==(const SmcEngineKey& other) const;
};

// Settings of the "smc" indicator; a new value holds the defaults.
struct SmcSettings {
  // draw the internal structure (breaks of 5-bar legs)
  bool ShowInternal = true;
  // internal breaks drawn: "all" (BOS and CHoCH), "bos" (BOS only), "choch" (CHoCH only); any other
  // text acts as "bos"
  std::optional<std::string> InternalShow = "all";
  // filter of the internal breaks by the upper and lower wick of the breaking bar
  bool ConfluenceFilter = false;
  // draw the swing structure
  bool ShowSwing = true;
  // swing breaks drawn; values as for InternalShow
  std::optional<std::string> SwingShow = "all";
  // swing leg length, bars
  int32_t SwingLength = 50;
  // label the swing points HH, HL, LH, LL
  bool ShowSwingPoints = false;
  // draw the strong and weak high and low
  bool ShowStrongWeak = true;
  // draw equal highs and lows (EQH, EQL)
  bool ShowEqual = true;
  // leg length of the equal-high and equal-low pivots, bars
  int32_t EqualLength = 3;
  // largest gap between two equal highs or lows, multiple of the 200-bar ATR
  double EqualThreshold = 0.1;
  // draw the previous day's high and low (PDH, PDL)
  bool ShowDaily = false;
  // colour of the daily levels
  std::optional<std::string> DailyColor = "#ff2f81f7";
  // draw the previous week's high and low (PWH, PWL)
  bool ShowWeekly = false;
  // colour of the weekly levels
  std::optional<std::string> WeeklyColor = "#ffa371f7";
  // draw the previous month's high and low (PMH, PML)
  bool ShowMonthly = false;
  // colour of the monthly levels
  std::optional<std::string> MonthlyColor = "#ffdb61a2";
  // hour of New York time at which the trading day starts
  int32_t DayStartsAt = 18;
  // draw the premium, equilibrium and discount zones
  bool ShowZones = false;
  // colour of bullish breaks, lows and the discount zone
  std::optional<std::string> BullishColor = "#ff089981";
  // colour of bearish breaks, highs and the premium zone
  std::optional<std::string> BearishColor = "#fff23645";
  // colour of the equilibrium zone
  std::optional<std::string> EquilibriumColor = "#ff8b949e";

  SmcEngineKey EngineKey() const {
    return {SwingLength, EqualLength, EqualThreshold, DayStartsAt, ConfluenceFilter};
  }

  static const FieldTable<SmcSettings>& Table();
  bool operator==(const SmcSettings& other) const;
};

std::string ToString(const SmcSettings& settings);

}  // namespace vc::core
