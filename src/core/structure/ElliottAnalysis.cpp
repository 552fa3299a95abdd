/*
 * Turns a wave count into text from the inside out: the analysis prints its groups, a group its
 * points and a point its pivot, each level using the text of the one below.
 */
#include "core/structure/ElliottAnalysis.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string_view ToString(ElliottKind kind) {
  switch (kind) {
    case ElliottKind::Impulse:
      return "Impulse";
    case ElliottKind::Correction:
      return "Correction";
    case ElliottKind::InProgress:
      return "InProgress";
  }
  // A value outside the enum gives an empty view; the other views point at string literals, so
  // they never dangle.
  return "";
}

std::string ToString(const ElliottPoint& point) {
  return RecordText("ElliottPoint")
      .Raw("Pivot", ToString(point.Pivot))
      .Field("Text", point.Text)
      .Field("Running", point.Running)
      .Str();
}

std::string ToString(const ElliottGroup& group) {
  return RecordText("ElliottGroup")
      .Field("Kind", ToString(group.Kind))
      .Raw("Points", RecordValueText(group.Points))
      .Str();
}

std::string ToString(const ElliottAnalysis& analysis) {
  return RecordText("ElliottAnalysis")
      .Raw("Groups", RecordValueText(analysis.Groups))
      .Field("Status", analysis.Status)
      .Raw("StatusPivot", RecordValueText(analysis.StatusPivot))
      .Str();
}

}  // namespace vc::core
