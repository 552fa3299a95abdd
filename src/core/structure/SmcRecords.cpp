/*
 * Compares and prints the SMC records field by field. Equality uses SameDouble for doubles and
 * plain == for indexes, flags, dates and text, so records holding NaN prices can still match. The
 * text form hands the stored fields, in declaration order, to a RecordText builder and takes the
 * finished string from Str(). Nothing here is generated from a field list, so a field added to a
 * record has to be added by hand to both its comparison and its text.
 */
#include "core/structure/SmcRecords.h"

#include <chrono>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"
#include "core/util/ZoneConverter.h"

namespace vc::core {

// With plain == on the doubles, a bar with a NaN price would differ from itself.
bool SmcBar::operator==(const SmcBar& other) const {
  return SameDouble(OpenTime, other.OpenTime) && SameDouble(Open, other.Open) &&
         SameDouble(High, other.High) && SameDouble(Low, other.Low) &&
         SameDouble(Close, other.Close) && TradingDate == other.TradingDate;
}

// Tag() is not compared because it follows from IsChoch alone.
bool StructureBreak::operator==(const StructureBreak& other) const {
  return IsInternal == other.IsInternal && IsBullish == other.IsBullish &&
         IsChoch == other.IsChoch && PivotBar == other.PivotBar && BreakBar == other.BreakBar &&
         SameDouble(Level, other.Level);
}

bool SwingPoint::operator==(const SwingPoint& other) const {
  return IsHigh == other.IsHigh && Bar == other.Bar && SameDouble(Price, other.Price) &&
         Text == other.Text;
}

bool EqualLevel::operator==(const EqualLevel& other) const {
  return IsHigh == other.IsHigh && FirstBar == other.FirstBar &&
         SameDouble(FirstPrice, other.FirstPrice) && SecondBar == other.SecondBar &&
         SameDouble(SecondPrice, other.SecondPrice) && LabelBar == other.LabelBar;
}

bool PeriodLevels::operator==(const PeriodLevels& other) const {
  return SameDouble(High, other.High) && HighBar == other.HighBar && SameDouble(Low, other.Low) &&
         LowBar == other.LowBar;
}

std::string ToString(const SmcBar& bar) {
  // The conversion runs even for a date that is not ok(), but its day count is used only once ok()
  // has passed; otherwise the field gets empty text. The count is in days since 1970-01-01, so
  // 1970-01-02 gives 1.
  const std::chrono::sys_days day{bar.TradingDate};
  return RecordText("SmcBar")
      .Field("OpenTime", bar.OpenTime)
      .Field("Open", bar.Open)
      .Field("High", bar.High)
      .Field("Low", bar.Low)
      .Field("Close", bar.Close)
      .Field("TradingDate", bar.TradingDate.ok()
                                ? ZoneConverter::DateText(day.time_since_epoch().count())
                                : std::string())
      .Str();
}

// Tag is printed although it is not stored, which puts the drawn name, CHoCH or BOS, beside the
// flag it comes from.
std::string ToString(const StructureBreak& structure_break) {
  return RecordText("StructureBreak")
      .Field("IsInternal", structure_break.IsInternal)
      .Field("IsBullish", structure_break.IsBullish)
      .Field("IsChoch", structure_break.IsChoch)
      .Field("PivotBar", structure_break.PivotBar)
      .Field("BreakBar", structure_break.BreakBar)
      .Field("Level", structure_break.Level)
      .Field("Tag", structure_break.Tag())
      .Str();
}

std::string ToString(const SwingPoint& point) {
  return RecordText("SwingPoint")
      .Field("IsHigh", point.IsHigh)
      .Field("Bar", point.Bar)
      .Field("Price", point.Price)
      .Field("Text", point.Text)
      .Str();
}

std::string ToString(const EqualLevel& level) {
  return RecordText("EqualLevel")
      .Field("IsHigh", level.IsHigh)
      .Field("FirstBar", level.FirstBar)
      .Field("FirstPrice", level.FirstPrice)
      .Field("SecondBar", level.SecondBar)
      .Field("SecondPrice", level.SecondPrice)
      .Field("LabelBar", level.LabelBar)
      .Str();
}

std::string ToString(const PeriodLevels& levels) {
  return RecordText("PeriodLevels")
      .Field("High", levels.High)
      .Field("HighBar", levels.HighBar)
      .Field("Low", levels.Low)
      .Field("LowBar", levels.LowBar)
      .Str();
}

}  // namespace vc::core
