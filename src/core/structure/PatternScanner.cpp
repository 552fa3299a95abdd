#include "core/structure/PatternScanner.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool PatternScanner::Pivot::operator==(const Pivot& other) const {
  return Index == other.Index && SameDouble(Price, other.Price);
}

bool PatternScanner::Line::operator==(const Line& other) const {
  return First == other.First && SameDouble(Slope, other.Slope) && Touches == other.Touches &&
         LastTouch == other.LastTouch;
}

std::string ToString(const PatternScanner::Pivot& pivot) {
  return RecordText("Pivot").Field("Index", pivot.Index).Field("Price", pivot.Price).Str();
}

std::string ToString(const PatternScanner::Line& line) {
  return RecordText("Line")
      .Raw("First", ToString(line.First))
      .Field("Slope", line.Slope)
      .Field("Touches", line.Touches)
      .Field("LastTouch", line.LastTouch)
      .Str();
}

}  // namespace vc::core
