/*
 * Gives the comparison records their derived difference, their equality and their text form. Both
 * equality operators compare doubles through the SameDouble helpers instead of ==, and both
 * ToString functions list the fields in declaration order.
 */
#include "core/options/GammaComparisonSample.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// Signed: Own 6795.5 and Ruvuro 6790 give -5.5. GammaComparisonLog::Summarize takes the absolute
// value itself and skips samples where this is empty.
std::optional<double> GammaComparisonSample::Difference() const {
  if (!Own || !Ruvuro) return std::nullopt;
  return *Ruvuro - *Own;
}

// Difference is left out because it follows from Own and Ruvuro. A field added to the struct has
// to be added here as well.
bool GammaComparisonSample::operator==(const GammaComparisonSample& other) const {
  return SameDouble(SnapshotAt, other.SnapshotAt) && Symbol == other.Symbol &&
         Expiry == other.Expiry && Label == other.Label && SameOptionalDouble(Own, other.Own) &&
         SameOptionalDouble(Ruvuro, other.Ruvuro) && SameDouble(Tolerance, other.Tolerance);
}

// Difference is not stored but worked out for the text, and may be empty like Own and Ruvuro.
std::string ToString(const GammaComparisonSample& sample) {
  return RecordText("GammaComparisonSample")
      .Field("SnapshotAt", sample.SnapshotAt)
      .Field("Symbol", sample.Symbol)
      .Field("Expiry", IsoDay(sample.Expiry))
      .Field("Label", sample.Label)
      .Field("Own", sample.Own)
      .Field("Ruvuro", sample.Ruvuro)
      .Field("Tolerance", sample.Tolerance)
      .Field("Difference", sample.Difference())
      .Str();
}

bool GammaComparisonSummary::operator==(const GammaComparisonSummary& other) const {
  return Label == other.Label && Samples == other.Samples && Identical == other.Identical &&
         WithinTolerance == other.WithinTolerance &&
         SameDouble(MeanAbsoluteDifference, other.MeanAbsoluteDifference) &&
         SameDouble(MedianAbsoluteDifference, other.MedianAbsoluteDifference) &&
         SameDouble(MaxAbsoluteDifference, other.MaxAbsoluteDifference);
}

std::string ToString(const GammaComparisonSummary& summary) {
  return RecordText("GammaComparisonSummary")
      .Field("Label", summary.Label)
      .Field("Samples", summary.Samples)
      .Field("Identical", summary.Identical)
      .Field("WithinTolerance", summary.WithinTolerance)
      .Field("MeanAbsoluteDifference", summary.MeanAbsoluteDifference)
      .Field("MedianAbsoluteDifference", summary.MedianAbsoluteDifference)
      .Field("MaxAbsoluteDifference", summary.MaxAbsoluteDifference)
      .Str();
}

}  // namespace vc::core
