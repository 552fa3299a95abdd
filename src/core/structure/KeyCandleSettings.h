#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "key_candle" indicator; a new value holds the defaults.
struct KeyCandleSettings {
  // bars left of a pivot
  int32_t PivotLeftBars = 10;
  // bars right of a pivot, which confirm it; the level is drawn that many bars late
  int32_t PivotRightBars = 10;
  // unbroken levels kept per side (resistances, supports)
  int32_t MaxActiveLevels = 5;
  // the body of the breakout candle must exceed this multiple of the 14-bar ATR
  double BreakoutStrengthMultiplier = 0.5;
  // bars by which the gap box drawn at a breakout reaches past the breakout candle
  int32_t FvgBoxExtendBars = 5;
  // oldest level, bars, whose breakout still signals; an older one is drawn in ExpiredColor
  int32_t MaxLevelAgeBars = 50;
  // mark only breakouts in the direction of the trend
  bool OnlyWithTrend = false;
  // label each breakout with its kind: "BOS", "CHoCH", "pivot" or "S/E"
  bool ShowStructureLabels = true;
  // smallest swing reaction, multiple of the ATR, that confirms the structure
  double StructureReactionAtr = 2;
  // colour of resistances and bullish breakouts
  std::optional<std::string> ResistanceColor = "#FF089981";
  // colour of supports and bearish breakouts
  std::optional<std::string> SupportColor = "#FFF23645";
  // colour of the breakout of a level older than MaxLevelAgeBars
  std::optional<std::string> ExpiredColor = "#FF787B86";
  // transparency of the box fill, percent (0 opaque)
  int32_t BoxBackgroundTransparency = 85;

  static const FieldTable<KeyCandleSettings>& Table();
  bool operator==(const KeyCandleSettings& other) const;
};

std::string ToString(const KeyCandleSettings& settings);

}  // namespace vc::core
