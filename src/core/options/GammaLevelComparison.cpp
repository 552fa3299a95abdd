/*
 * Compares two gamma level records, prints them and works out how far the Ruvuro level lies from
 * the program's own.
 */
#include "core/options/GammaLevelComparison.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::optional<double> GammaLevelComparison::Difference() const {
  // One side missing gives no value instead of 0, which would read as agreement.
  if (!Own || !Ruvuro) return std::nullopt;
  // Own 5000 and Ruvuro 5010 give 10.
  return *Ruvuro - *Own;
}

bool GammaLevelComparison::operator==(const GammaLevelComparison& other) const {
  return Label == other.Label && SameOptionalDouble(Own, other.Own) &&
         SameOptionalDouble(Ruvuro, other.Ruvuro);
}

std::string ToString(const GammaLevelComparison& comparison) {
  return RecordText("GammaLevelComparison")
      .Field("Label", comparison.Label)
      .Field("Own", comparison.Own)
      .Field("Ruvuro", comparison.Ruvuro)
      .Field("Difference", comparison.Difference())
      .Str();
}

}  // namespace vc::core
