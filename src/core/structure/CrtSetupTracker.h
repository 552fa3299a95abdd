#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "core/structure/CrtResult.h"

namespace vc::core {

// Tells which CRT setups of a chart are new since the last look, once while pending and once
// more when their entry is reached, so that each raises its alert once. A setup is known across
// publications by its direction, range time and sweep time. Owned by one chart window; its sets
// only grow. UI thread only, no lock.
class CrtSetupTracker {
 public:
  using Key = std::tuple<int32_t, double, double>;  // Direction, RangeTime, SweepTime
  using SeenSet = std::set<Key>;

  // The results, in order, of that status whose key is not in `seen` yet; their keys are added.
  static std::vector<CrtResult> Fresh(std::span<const CrtResult> results, CrtStatus status,
                                      SeenSet& seen);

  std::vector<CrtResult> NewPending(std::span<const CrtResult> results) {
    return Fresh(results, CrtStatus::Pending, pending_seen_);
  }
  std::vector<CrtResult> NewConfirmed(std::span<const CrtResult> results) {
    return Fresh(results, CrtStatus::Confirmed, confirmed_seen_);
  }
  // Marks every current setup as seen, so that those already on the chart raise nothing later.
  void IgnoreCurrent(std::span<const CrtResult> results) {
    NewPending(results);
    NewConfirmed(results);
  }

 private:
  SeenSet pending_seen_;
  SeenSet confirmed_seen_;
};

}  // namespace vc::core
