/*
 * Renders one progress report as a record text with its message and fraction.
 */
#include "core/replay/ReplayProgress.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const ReplayProgress& progress) {
  return RecordText("ReplayProgress")
      .Field("Message", progress.Message)
      .Field("Fraction", progress.Fraction)
      .Str();
}

}  // namespace vc::core
