#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/indicators/ProfileSettings.h"

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "ziroduva" indicator; a new value holds the defaults.
struct ZiroduvaSettings {
  // start of the RTH session, "HH:mm" in Timezone
  std::optional<std::string> RthStart = "15:30";
  // end of the RTH session, "HH:mm" in Timezone
  std::optional<std::string> RthEnd = "22:15";
  // time zone of the session times and session dates
  std::optional<std::string> Timezone = "Europe/Madrid";
  // draw the overnight high and low (ONH, ONL)
  bool ShowOvernight = true;
  // number of overnight sessions drawn
  int32_t OvernightSessionsToLoad = 1;
  // colour of ONH and ONL
  std::optional<std::string> OvernightColor = "#ff87cefa";
  // draw the daily levels (high, low, value area, point of control)
  bool ShowYesterday = true;
  // number of daily sessions drawn
  int32_t DailySessionsToLoad = 5;
  // colour of the daily high and low
  std::optional<std::string> YesterdayHighLowColor = "#ff808080";
  // colour of the daily value-area high and low
  std::optional<std::string> ValueAreaColor = "#ffffa500";
  // colour of the daily point of control
  std::optional<std::string> PocColor = "#ffff0000";
  // width of the daily lines
  int32_t LineWidth = 2;
  // draw the weekly levels
  bool ShowWeekly = true;
  // number of weeks drawn
  int32_t WeeklySessionsToLoad = 1;
  // colour of the weekly high and low
  std::optional<std::string> WeeklyHighLowColor = "#ff505050";
  // colour of the weekly value-area high and low
  std::optional<std::string> WeeklyValueAreaColor = "#ffff8c00";
  // colour of the weekly point of control
  std::optional<std::string> WeeklyPocColor = "#ff8b0000";
  // width of the weekly lines
  int32_t WeeklyLineWidth = 4;
  // share of the session volume inside the value area, percent
  int32_t ValueAreaPercent = 70;
  // step of the value area, price levels
  int32_t ValueAreaStep = 1;
  // draw the volume profile of the current RTH session
  bool ShowVolumeProfile = false;
  // drop a level once a later candle has touched it
  bool InvalidateOnPriceCross = true;
  // which candles count as that touch: "rth_only" (RTH candles only) or "any_session" (any candle);
  // any other text acts as "rth_only"
  std::optional<std::string> InvalidationMode = "rth_only";
  // draw the liquidity levels (unswept pivots)
  bool ShowLiquidity = true;
  // candles on each side of a pivot
  int32_t LiquidityPivotBars = 10;
  // candles searched back for pivots
  int32_t LiquidityLookbackBars = 3000;
  // most liquidity levels kept per side, the nearest first
  int32_t LiquidityLevelsPerSide = 4;
  // colour of the liquidity levels
  std::optional<std::string> LiquidityColor = "#ffc77dff";
  // write the labels of the levels
  bool ShowLabels = true;

  // The profile defaults with this record's value-area share and step.
  ProfileSettings ToProfileSettings() const {
    return ProfileSettings{.ValueAreaPercent = ValueAreaPercent, .ValueAreaStep = ValueAreaStep};
  }

  static const FieldTable<ZiroduvaSettings>& Table();
  bool operator==(const ZiroduvaSettings& other) const;
};

std::string ToString(const ZiroduvaSettings& settings);

}  // namespace vc::core
