/*
 * Compares and prints the overlay a chart draws: equality follows the shared pointer to the
 * snapshot's contents, and the text form prints an overlay without a snapshot with an empty
 * Snapshot field.
 */
#include "core/options/GammaOverlay.h"

#include "core/util/RecordText.h"

namespace vc::core {

bool GammaOverlay::operator==(const GammaOverlay& other) const {
  const bool same_snapshot =
      Snapshot == other.Snapshot || (Snapshot && other.Snapshot && *Snapshot == *other.Snapshot);
  return same_snapshot && Settings == other.Settings && Error == other.Error;
}

std::string ToString(const GammaOverlay& overlay) {
  return RecordText("GammaOverlay")
      .Raw("Snapshot", overlay.Snapshot ? ToString(*overlay.Snapshot) : std::string())
      .Raw("Settings", ToString(overlay.Settings))
      .Field("Error", overlay.Error)
      .Str();
}

}  // namespace vc::core
