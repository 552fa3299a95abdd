#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>

#include "core/strategies/HedgeRealState.h"
#include "core/trading/ExecutionReport.h"

namespace vc::core {

// The MES contracts the hedge itself holds short, counted from its own fills, each fill once.
// Used on the UI thread only.
class HedgeRealBook {
 public:
  // Execution ids remembered to tell a repeated fill; remembering one more drops the oldest.
  static constexpr size_t RememberedExecutions = 300;

  HedgeRealBook() = default;
  // A book of max(0, OpenContracts) remembering the ids in order, the newest 300 of them.
  static HedgeRealBook Restore(const HedgeRealState& state);

  int32_t OpenContracts() const { return open_contracts_; }
  // The open contracts and the remembered ids, oldest first.
  HedgeRealState State() const;
  // False when the id is already remembered; an empty id is never remembered and never seen.
  bool Remember(const std::string& id);
  // Applies a fill of a "hedge" order: a Sell adds its quantity, a Buy takes it away (never
  // below 0). False, with the book unchanged, for any other fill and for a fill whose id was
  // already applied; `check_repeats` false counts every hedge fill (a book of paper fills).
  bool Apply(const ExecutionReport& report, bool check_repeats = true);

 private:
  int32_t open_contracts_ = 0;
  std::deque<std::string> order_;
  std::unordered_set<std::string> ids_;
};

}  // namespace vc::core
