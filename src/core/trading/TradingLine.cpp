/*
 * Gives chart trading lines their identity, equality and text form. Key decides which id a line is
 * dragged by, and the text functions write lines and their chips as records.
 */
#include "core/trading/TradingLine.h"

#include "core/trading/BracketHelpers.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// An absent id becomes empty text, which keeps it distinct from 0, the entry id of a position leg.
std::string OptionalInt(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) : std::string();
}

}  // namespace

std::string ToString(const TradingChip& chip) {
  return RecordText("TradingChip")
      .Field("Leg", chip.Leg)
      .Raw("LineId", std::to_string(chip.LineId))
      .Field("Color", chip.Color)
      .Str();
}

std::optional<int64_t> TradingLine::Key() const {
  // An order id wins over a leg id. Leg lines need both the entry id and the leg; 0 counts as
  // present, so position legs have a key, while the position line has none.
  if (CancelOrderId) return *CancelOrderId;
  if (PlanOrderId && PlanLeg) return BracketHelpers::LegLineId(*PlanOrderId, *PlanLeg);
  return std::nullopt;
}

bool TradingLine::operator==(const TradingLine& other) const {
  return SameDouble(Price, other.Price) && Label == other.Label && Color == other.Color &&
         Dashed == other.Dashed && Badge == other.Badge && Closable == other.Closable &&
         CancelOrderId == other.CancelOrderId && PlanOrderId == other.PlanOrderId &&
         PlanLeg == other.PlanLeg && Chips == other.Chips;
}

std::string ToString(const TradingLine& line) {
  std::string chips;
  // No chip list gives empty text, an empty list gives "[]".
  if (line.Chips) {
    chips = "[";
    for (const TradingChip& chip : *line.Chips) {
      // The opening bracket already counts as one character, so the comma starts with the second
      // chip.
      if (chips.size() > 1) chips += ", ";
      chips += ToString(chip);
    }
    chips += "]";
  }
  return RecordText("TradingLine")
      .Field("Price", line.Price)
      .Field("Label", line.Label)
      .Field("Color", line.Color)
      .Field("Dashed", line.Dashed)
      .Field("Badge", line.Badge)
      .Field("Closable", line.Closable)
      .Raw("CancelOrderId", OptionalInt(line.CancelOrderId))
      .Raw("PlanOrderId", OptionalInt(line.PlanOrderId))
      .Field("PlanLeg", line.PlanLeg)
      .Raw("Chips", chips)
      .Str();
}

}  // namespace vc::core
