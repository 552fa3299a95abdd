#include "core/strategies/HedgeRealBook.h"

#include <algorithm>

#include "core/strategies/HedgeSettings.h"

namespace vc::core {

HedgeRealBook HedgeRealBook::Restore(const HedgeRealState& state) {
  HedgeRealBook book;
  book.open_contracts_ = std::max(0, state.OpenContracts);
  if (state.AppliedExecutions) {
    for (const std::string& id : *state.AppliedExecutions) book.Remember(id);
  }
  return book;
}

HedgeRealState HedgeRealBook::State() const {
  return HedgeRealState{open_contracts_, std::vector<std::string>(order_.begin(), order_.end())};
}

bool HedgeRealBook::Remember(const std::string& id) {
  // Brokers that give no execution id leave it empty: such fills cannot be told apart, so each
  // one counts rather than the second being taken for the first.
  if (id.empty()) return true;
  if (!ids_.insert(id).second) return false;
  order_.push_back(id);
  while (order_.size() > RememberedExecutions) {
    ids_.erase(order_.front());
    order_.pop_front();
  }
  return true;
}

bool HedgeRealBook::Apply(const ExecutionReport& report, bool check_repeats) {
  if (report.StrategyKey != HedgeStrategyKey) return false;
  if (check_repeats && !Remember(report.ExecId)) return false;
  const int64_t signed_quantity =
      report.Side == Side::Sell ? int64_t{report.Quantity} : -int64_t{report.Quantity};
  open_contracts_ =
      static_cast<int32_t>(std::clamp<int64_t>(open_contracts_ + signed_quantity, 0, INT32_MAX));
  return true;
}

}  // namespace vc::core
