/*
 * Turns a tracked range into text, once as a short Spanish touch count and once as a full record.
 * The record leaves out the two previous-touch flags.
 */
#include "core/structure/TrackedRange.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string TrackedRange::TouchesText() const {
  // An unconfirmed top gives the bottom count without a look at ConfirmedBottom, so a range still
  // being built reads this way too.
  if (!ConfirmedTop) return std::to_string(BottomTouches) + " toques abajo";
  if (ConfirmedBottom) {
    return std::to_string(TopTouches) + " toques arriba y " + std::to_string(BottomTouches) +
           " abajo";
  }
  // Bottom touches go unmentioned here, however many there are.
  return std::to_string(TopTouches) + " toques arriba";
}

std::string ToString(const TrackedRange& range) {
  return RecordText("TrackedRange")
      .Field("Impulse", ToString(range.Impulse))
      .Field("ImpulseEndIndex", range.ImpulseEndIndex)
      .Field("ImpulseOrigin", range.ImpulseOrigin)
      .Field("Top", range.Top)
      .Field("Bottom", range.Bottom)
      .Field("TopTouches", range.TopTouches)
      .Field("BottomTouches", range.BottomTouches)
      .Field("ConfirmedTop", range.ConfirmedTop)
      .Field("ConfirmedBottom", range.ConfirmedBottom)
      .Field("ConfirmedIndex", range.ConfirmedIndex)
      .Field("EndIndex", range.EndIndex)
      .Field("EndReason", range.EndReason)
      .Field("BreakIndex", range.BreakIndex)
      .Str();
}

}  // namespace vc::core
