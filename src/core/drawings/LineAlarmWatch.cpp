/*
 * Keeps a near/far flag per drawing between calls and reports the drawings whose flag turns to
 * near.
 */
#include "core/drawings/LineAlarmWatch.h"

#include <optional>
#include <unordered_set>

namespace vc::core {

std::vector<DrawingPtr> LineAlarmWatch::Check(std::span<const DrawingPtr> drawings, double price,
                                              double time, double tick_size,
                                              int32_t distance_ticks) {
  // Tick 0.25 and distance 4 give 1.00025, so rounding noise in a distance of exactly 1.00 cannot
  // push it outside.
  const double threshold = tick_size * distance_ticks + tick_size / 1000;
  std::vector<DrawingPtr> fired;
  for (const DrawingPtr& drawing : drawings) {
    if (!drawing) continue;
    const std::optional<double> distance = drawing->AlarmDistance(price, time);
    if (!distance) continue;
    // A quiet drawing keeps no new state: once re-armed (a new object) it learns it first.
    if (!drawing->Alarm || drawing->AlarmFired) continue;
    const bool near = *distance <= threshold;
    // An existing entry is left untouched here, so entry->second still holds the previous check's
    // state for the comparison below.
    const auto [entry, added] = inside_.try_emplace(drawing, near);
    if (!added) {
      if (!entry->second && near) fired.push_back(drawing);
      entry->second = near;
    }
  }
  // Pruning waits until the map outgrows its bound, more than 56 entries for 10 drawings, so
  // ordinary checks skip building the set.
  if (inside_.size() > 4 * drawings.size() + 16) {
    std::unordered_set<const Drawing*> given;
    for (const DrawingPtr& drawing : drawings) given.insert(drawing.get());
    std::erase_if(inside_, [&](const auto& entry) { return !given.contains(entry.first.get()); });
  }
  return fired;
}

}  // namespace vc::core
