/*
 * Gives pattern shapes and patterns their texts. A shape has two names: a Spanish one from NameOf
 * and the enumerator's own from ToString, which the pattern's record uses. Both come from switches
 * over the same enumerators, so a new shape needs a case in each.
 */
#include "core/structure/TrendPattern.h"

#include "core/util/RecordText.h"

namespace vc::core {

// The views point at string literals, so they stay valid for the whole run and callers need not
// copy them.
std::string_view NameOf(PatternShape shape) {
  switch (shape) {
    case PatternShape::Pennant:
      return "Banderín";
    case PatternShape::RisingWedge:
      return "Cuña ascendente";
    case PatternShape::FallingWedge:
      return "Cuña descendente";
    case PatternShape::SymmetricalTriangle:
      return "Triángulo simétrico";
    case PatternShape::AscendingTriangle:
      return "Triángulo ascendente";
    case PatternShape::DescendingTriangle:
      return "Triángulo descendente";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "";
}

std::string_view ToString(PatternShape shape) {
  switch (shape) {
    case PatternShape::Pennant:
      return "Pennant";
    case PatternShape::RisingWedge:
      return "RisingWedge";
    case PatternShape::FallingWedge:
      return "FallingWedge";
    case PatternShape::SymmetricalTriangle:
      return "SymmetricalTriangle";
    case PatternShape::AscendingTriangle:
      return "AscendingTriangle";
    case PatternShape::DescendingTriangle:
      return "DescendingTriangle";
  }
  return "";
}

// Names both sides whatever ConfirmedUpper and ConfirmedLower say, so a side without touches reads
// as 0.
std::string TrendPattern::TouchesText() const {
  return std::to_string(UpperTouches) + " toques arriba y " + std::to_string(LowerTouches) +
         " abajo";
}

// Writes the lines as start values and slopes, from which Upper and Lower compute a price at any
// index.
std::string ToString(const TrendPattern& pattern) {
  return RecordText("TrendPattern")
      .Field("Shape", ToString(pattern.Shape))
      .Field("StartIndex", pattern.StartIndex)
      .Field("ConfirmedIndex", pattern.ConfirmedIndex)
      .Field("UpperAtStart", pattern.UpperAtStart)
      .Field("UpperSlope", pattern.UpperSlope)
      .Field("LowerAtStart", pattern.LowerAtStart)
      .Field("LowerSlope", pattern.LowerSlope)
      .Field("UpperTouches", pattern.UpperTouches)
      .Field("LowerTouches", pattern.LowerTouches)
      .Field("ConfirmedUpper", pattern.ConfirmedUpper)
      .Field("ConfirmedLower", pattern.ConfirmedLower)
      .Field("VertexIndex", pattern.VertexIndex)
      .Field("EndIndex", pattern.EndIndex)
      .Field("EndReason", pattern.EndReason)
      .Field("BreakIndex", pattern.BreakIndex)
      .Field("BrokeAbove", pattern.BrokeAbove)
      .Str();
}

}  // namespace vc::core
