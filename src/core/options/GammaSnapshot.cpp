/*
 * Gives the gamma lines, the futures basis and the published snapshot their value equality and
 * text form. Comparing a snapshot descends through its chains, levels and lines, so two separately
 * built snapshots with equal contents count as the same; GammaOverlay relies on this when its
 * pointers differ.
 */
#include "core/options/GammaSnapshot.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool GammaLine::operator==(const GammaLine& other) const {
  return Label == other.Label && SameDouble(IndexLevel, other.IndexLevel) && Color == other.Color;
}

std::string ToString(const GammaLine& line) {
  return RecordText("GammaLine")
      .Field("Label", line.Label)
      .Field("IndexLevel", line.IndexLevel)
      .Field("Color", line.Color)
      .Str();
}

bool GammaBasis::operator==(const GammaBasis& other) const {
  // Points goes through SameDouble like the other floating-point fields here, while the date and
  // the flag compare directly.
  return SameDouble(Points, other.Points) && FutureExpiry == other.FutureExpiry &&
         Expired == other.Expired;
}

std::string ToString(const GammaBasis& basis) {
  return RecordText("GammaBasis")
      .Field("Points", basis.Points)
      .Field("FutureExpiry", IsoDay(basis.FutureExpiry))
      .Field("Expired", basis.Expired)
      .Str();
}

bool GammaSnapshot::operator==(const GammaSnapshot& other) const {
  // The comparison stops at the first difference, so the small Underlying field is tested before
  // the chains. Lists must match in order as well as in content.
  return Underlying == other.Underlying && Chain == other.Chain && EtfChain == other.EtfChain &&
         Levels == other.Levels && EtfError == other.EtfError &&
         ZeroDteStrikes == other.ZeroDteStrikes && SourceLabel == other.SourceLabel &&
         SourceNote == other.SourceNote && ExtraLines == other.ExtraLines &&
         SameOptionalDouble(MaxPain, other.MaxPain) && Comparison == other.Comparison;
}

std::string ToString(const GammaSnapshot& snapshot) {
  // Nested records are added with Raw, already turned into text, and plain values with Field. A
  // missing ETF chain gives empty text.
  return RecordText("GammaSnapshot")
      .Raw("Underlying", ToString(snapshot.Underlying))
      .Raw("Chain", ToString(snapshot.Chain))
      .Raw("EtfChain", snapshot.EtfChain ? ToString(*snapshot.EtfChain) : std::string())
      .Raw("Levels", ToString(snapshot.Levels))
      .Field("EtfError", snapshot.EtfError)
      .Raw("ZeroDteStrikes", RecordValueText(snapshot.ZeroDteStrikes))
      .Field("SourceLabel", snapshot.SourceLabel)
      .Field("SourceNote", snapshot.SourceNote)
      .Raw("ExtraLines", RecordValueText(snapshot.ExtraLines))
      .Field("MaxPain", snapshot.MaxPain)
      .Raw("Comparison", RecordValueText(snapshot.Comparison))
      .Str();
}

}  // namespace vc::core
