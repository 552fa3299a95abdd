#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "core/trading/Bracket.h"
#include "core/trading/Order.h"

namespace vc::core {

// A plan whose exits are due: its entry filled into a position on its side. EntryOrderId is 0
// for a plan that never learnt its entry's id.
struct DuePlan {
  Bracket Plan;
  int32_t EntryOrderId = 0;
};

// The bracket plans of one trading panel, tied to their entry orders: a plan is attached (bound
// to its entry id, or unbound for up to 15 s until an order matches it), waits up to 10 s once
// its entry leaves the working orders, and is handed out once when a position on its side
// exists. A session may list an entry working and filled before the panel learns the entry's id,
// so a plan attached under an id already seen to leave waits for its position at once, and one
// whose id is not seen working within 15 s is dropped. Times are seconds of a monotonic clock
// supplied by the caller. Not thread-safe: the panel uses it on the UI thread.
class BracketPlans {
 public:
  using PlanMap = std::map<int32_t, Bracket>;

  // The plans bound to their entry order id.
  const PlanMap& Plans() const { return plans_; }
  // The bound plan of an entry, to change its strategy key or break-even rule; null when none.
  Bracket* Find(int32_t entry_order_id);

  // Files a plan under its entry id (replacing any), or unbound when the id is not known yet (0).
  // An entry already seen working and gone has filled (or ended) before its plan came: the plan
  // waits for its position straight away.
  void Attach(int32_t entry_order_id, Bracket plan, double now);
  // Binds unbound plans to new working orders that match them.
  void Adopt(std::span<const Order> orders, double now);
  void Discard(int32_t entry_order_id);
  void MoveLeg(int32_t entry_order_id, std::string_view leg, std::optional<double> price);
  // Takes a snapshot's working order ids and position; returns the plans whose exits are due now.
  std::vector<DuePlan> Observe(std::span<const int32_t> working_order_ids, int32_t position,
                               double now);
  // Drops the bound plans whose entry has not been seen working within 15 s of being filed;
  // returns their entry ids.
  std::vector<int32_t> DropUnseen(double now);
  // A new session numbers its orders afresh: the ids seen so far say nothing about its orders.
  void ForgetSeenOrders();

 private:
  struct TimedPlan {
    Bracket Plan;
    double Since = 0;
  };

  PlanMap plans_;
  std::map<int32_t, double> unseen_;  // bound plans whose entry was never seen working, by filing
  std::set<int32_t> known_ids_;
  std::map<int32_t, double> gone_;        // ids seen working and then gone, since they left
  std::map<int32_t, TimedPlan> waiting_;  // by entry id, since the entry left the working orders
  std::vector<TimedPlan> unbound_;        // in attach order, since attached
};

}  // namespace vc::core
