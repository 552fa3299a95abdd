/*
 * Compares and prints the records that follow a pivot level from its break to the signal. Prices
 * go through SameDouble and the other members are compared exactly; an event's defaulted equality
 * in the header builds on the level and box comparisons here. Each text comes from one RecordText
 * chain, and an event nests the texts of its level and box.
 */
#include "core/structure/BreakoutLevel.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// A value other than Resistance, even one outside the enum, reads as Support.
std::string_view ToString(BreakoutLevelType type) {
  return type == BreakoutLevelType::Resistance ? "Resistance" : "Support";
}

// The crossing bar takes part, so noting a crossing makes a level differ from its uncrossed twin;
// an empty bar equals only another empty one, not bar 0.
bool BreakoutLevel::operator==(const BreakoutLevel& other) const {
  return SameDouble(price_, other.price_) && type_ == other.type_ &&
         pivot_bar_ == other.pivot_bar_ && crossed_at_bar_ == other.crossed_at_bar_;
}

std::string ToString(const BreakoutLevel& level) {
  return RecordText("BreakoutLevel")
      .Field("Price", level.Price())
      .Field("Type", ToString(level.Type()))
      .Field("PivotBar", level.PivotBar())
      .Raw("CrossedAtBar", RecordValueText(level.CrossedAtBar()))
      .Str();
}

bool BreakoutLine::operator==(const BreakoutLine& other) const {
  return SameDouble(Price, other.Price) && Type == other.Type && PivotBar == other.PivotBar &&
         EndBar == other.EndBar && IsExpired == other.IsExpired;
}

std::string ToString(const BreakoutLine& line) {
  return RecordText("BreakoutLine")
      .Field("Price", line.Price)
      .Field("Type", ToString(line.Type))
      .Field("PivotBar", line.PivotBar)
      .Field("EndBar", line.EndBar)
      .Field("IsExpired", line.IsExpired)
      .Str();
}

bool FvgBox::operator==(const FvgBox& other) const {
  return StartBar == other.StartBar && EndBar == other.EndBar && SameDouble(Top, other.Top) &&
         SameDouble(Bottom, other.Bottom) && Type == other.Type && IsExpired == other.IsExpired;
}

std::string ToString(const FvgBox& box) {
  return RecordText("FvgBox")
      .Field("StartBar", box.StartBar)
      .Field("EndBar", box.EndBar)
      .Field("Top", box.Top)
      .Field("Bottom", box.Bottom)
      .Field("Type", ToString(box.Type))
      .Field("IsExpired", box.IsExpired)
      .Str();
}

// The level and the box arrive as finished record texts and are therefore added with Raw.
std::string ToString(const BreakoutEvent& event) {
  return RecordText("BreakoutEvent")
      .Field("ConfirmBar", event.ConfirmBar)
      .Raw("Level", ToString(event.Level))
      .Raw("Box", ToString(event.Box))
      .Field("IsExpired", event.IsExpired)
      .Str();
}

}  // namespace vc::core
