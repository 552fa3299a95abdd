#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/drawings/Drawing.h"

namespace vc::core {

// Decides, check by check, which armed drawings have just come near the price: a drawing fires
// on the change from not near to near, so the first check that sees a drawing only learns its
// state. Drawings are told apart by identity: an edited, moved or reloaded drawing is a new
// object and starts without history. The map holds the drawings themselves, so the address of
// one that is gone can never be taken by a new drawing that would then fire falsely. UI thread.
class LineAlarmWatch {
 public:
  // The drawings whose alarm fires now, in the order given. The distance is a whole number of
  // ticks; a thousandth of a tick more is allowed, so a distance of 0 still sees a line at
  // exactly the price.
  std::vector<DrawingPtr> Check(std::span<const DrawingPtr> drawings, double price, double time,
                                double tick_size, int32_t distance_ticks);

  // The drawings whose state is kept; at most 4 x (drawings of the last check) + 16 after it.
  size_t TrackedCount() const { return inside_.size(); }

 private:
  // Whether each drawing was near the price at the last check that looked at it.
  std::unordered_map<DrawingPtr, bool> inside_;
};

}  // namespace vc::core
