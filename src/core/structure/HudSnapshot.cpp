/*
 * Holds the snapshot's equality, its text form and the test for a ranging market. The label and
 * direction lists sit behind shared pointers that may be null, so each function here handles a
 * missing list as well as an empty one.
 */
#include "core/structure/HudSnapshot.h"

#include <algorithm>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

template <typename T>
bool SameList(const std::shared_ptr<const std::vector<T>>& a,
              const std::shared_ptr<const std::vector<T>>& b) {
  // The pointer test settles a shared list without reading it and makes two null lists equal. A
  // null list and an empty one differ.
  return a == b || (a && b && *a == *b);
}

template <typename T, typename Text>
std::string ListText(const std::shared_ptr<const std::vector<T>>& list, Text text) {
  // A null list gives empty text, an empty list gives [], so the two can be told apart.
  if (!list) return {};
  std::string out = "[";
  for (size_t i = 0; i < list->size(); ++i) {
    if (i) out += ", ";
    out += text((*list)[i]);
  }
  return out + "]";
}

const char* DirectionName(TrendDirection direction) {
  switch (direction) {
    case TrendDirection::Bullish:
      return "Bullish";
    case TrendDirection::Bearish:
      return "Bearish";
    case TrendDirection::None:
      break;
  }
  return "None";
}

const char* ConfluenceName(ConfluenceState state) {
  switch (state) {
    case ConfluenceState::BullishActive:
      return "BullishActive";
    case ConfluenceState::BearishActive:
      return "BearishActive";
    case ConfluenceState::Inactive:
      break;
  }
  return "Inactive";
}

}  // namespace

// True when more than half of the directions are None. Doubling the count avoids halving an odd
// size: 2 of 4 gives 4 > 4, false, and 3 of 4 gives 6 > 4, true. An empty list gives 0 > 0, false.
bool HudSnapshot::IsRanging() const {
  if (!Directions) return false;
  const auto none = std::count(Directions->begin(), Directions->end(), TrendDirection::None);
  return none * 2 > static_cast<std::ptrdiff_t>(Directions->size());
}

// The has_value comparison must stay ahead of the last line, which reads the other side's amount
// after testing just this one's.
bool HudSnapshot::operator==(const HudSnapshot& other) const {
  return SameList(Labels, other.Labels) && SameList(Directions, other.Directions) &&
         Confluence == other.Confluence && VolatilityTicks == other.VolatilityTicks &&
         SameDouble(VolatilityDollars, other.VolatilityDollars) &&
         SessionWarning == other.SessionWarning &&
         ClosedPnlDollars.has_value() == other.ClosedPnlDollars.has_value() &&
         (!ClosedPnlDollars || SameDouble(*ClosedPnlDollars, *other.ClosedPnlDollars));
}

// IsRanging is printed for the reader although it is derived from Directions, which is why
// equality does not compare it.
std::string ToString(const HudSnapshot& snapshot) {
  return RecordText("HudSnapshot")
      .Raw("Labels", ListText(snapshot.Labels, [](const std::string& label) { return label; }))
      .Raw("Directions", ListText(snapshot.Directions, DirectionName))
      .Field("Confluence", ConfluenceName(snapshot.Confluence))
      .Field("VolatilityTicks", snapshot.VolatilityTicks)
      .Field("VolatilityDollars", snapshot.VolatilityDollars)
      .Field("SessionWarning", snapshot.SessionWarning)
      .Field("ClosedPnlDollars", snapshot.ClosedPnlDollars)
      .Field("IsRanging", snapshot.IsRanging())
      .Str();
}

}  // namespace vc::core
