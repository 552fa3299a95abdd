/*
 * Filters results down to those of one status not seen before, recording each one it returns in
 * the caller's set.
 */
#include "core/structure/CrtSetupTracker.h"

namespace vc::core {

std::vector<CrtResult> CrtSetupTracker::Fresh(std::span<const CrtResult> results, CrtStatus status,
                                              SeenSet& seen) {
  std::vector<CrtResult> fresh;
  for (const CrtResult& result : results) {
    if (result.Status != status) continue;
    // emplace reports true only when the key was inserted, so a duplicate within the same call is
    // dropped too.
    if (seen.emplace(result.Direction, result.RangeTime, result.SweepTime).second) {
      fresh.push_back(result);
    }
  }
  return fresh;
}

}  // namespace vc::core
