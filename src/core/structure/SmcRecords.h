#pragma once

#include <string>

#include "core/util/DayStamp.h"

namespace vc::core {

// One bar fed to the SMC structure engine, with the trading date it belongs to.
struct SmcBar {
  double OpenTime = 0;  // Unix seconds
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
  CalendarDate TradingDate{};

  // Two NaN prices are equal.
  bool operator==(const SmcBar& other) const;
};

// A close beyond a pivot level: PivotBar is the broken pivot's bar, BreakBar the bar whose close
// crossed it (indexes into the engine's bars).
struct StructureBreak {
  bool IsInternal = false;
  bool IsBullish = false;
  bool IsChoch = false;  // against the trend of its scale
  int PivotBar = 0;
  int BreakBar = 0;
  double Level = 0;

  std::string Tag() const { return IsChoch ? "CHoCH" : "BOS"; }
  bool operator==(const StructureBreak& other) const;
};

// A confirmed swing pivot with its label "HH", "LH", "LL" or "HL".
struct SwingPoint {
  bool IsHigh = false;
  int Bar = 0;
  double Price = 0;
  std::string Text;

  bool operator==(const SwingPoint& other) const;
};

// Two consecutive pivots of the equal-level scale lying within the threshold of each other.
struct EqualLevel {
  bool IsHigh = false;
  int FirstBar = 0;
  double FirstPrice = 0;
  int SecondBar = 0;
  double SecondPrice = 0;
  int LabelBar = 0;  // where the label goes, halfway between the pivots

  bool operator==(const EqualLevel& other) const;
};

// High and low of one completed period with the bars where they were first reached.
struct PeriodLevels {
  double High = 0;
  int HighBar = 0;
  double Low = 0;
  int LowBar = 0;

  bool operator==(const PeriodLevels& other) const;
};

std::string ToString(const SmcBar& bar);
std::string ToString(const StructureBreak& structure_break);
std::string ToString(const SwingPoint& point);
std::string ToString(const EqualLevel& level);
std::string ToString(const PeriodLevels& levels);

}  // namespace vc::core
