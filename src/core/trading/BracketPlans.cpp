/*
 * Moves each plan between containers until Observe hands it out or a time limit drops it. Attach
 * files it in plans_, unbound_ or waiting_, Adopt moves unbound plans to plans_, and Observe moves
 * plans whose entry left the working orders to waiting_. Adopt skips ids in known_ids_, which
 * Observe fills, so for one snapshot Adopt has to run first or a new order can no longer claim its
 * plan.
 */
#include "core/trading/BracketPlans.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/trading/BracketLegs.h"

namespace vc::core {
namespace {

Side SideOfPosition(int32_t position) { return position > 0 ? Side::Buy : Side::Sell; }

}  // namespace

Bracket* BracketPlans::Find(int32_t entry_order_id) {
  auto it = plans_.find(entry_order_id);
  return it == plans_.end() ? nullptr : &it->second;
}

void BracketPlans::Attach(int32_t entry_order_id, Bracket plan, double now) {
  if (entry_order_id == BracketLegs::UnknownOrderId) {
    unbound_.push_back({std::move(plan), now});
    return;
  }
  if (gone_.contains(entry_order_id)) {
    // Clears any earlier plan and timer under this id, so that it is not both bound and waiting.
    Discard(entry_order_id);
    waiting_.insert_or_assign(entry_order_id, TimedPlan{std::move(plan), now});
    return;
  }
  plans_.insert_or_assign(entry_order_id, std::move(plan));
  if (known_ids_.contains(entry_order_id)) {
    unseen_.erase(entry_order_id);
  } else {
    unseen_.insert_or_assign(entry_order_id, now);
  }
}

void BracketPlans::Adopt(std::span<const Order> orders, double now) {
  std::erase_if(unbound_, [now](const TimedPlan& unbound) {
    return now - unbound.Since > BracketLegs::UnboundPlanSeconds;
  });
  // The oldest matching plan wins, and it leaves unbound_ at once, so two identical plans bind to
  // two different orders.
  for (const Order& order : orders) {
    if (plans_.contains(order.OrderId) || known_ids_.contains(order.OrderId)) continue;
    auto match = std::find_if(unbound_.begin(), unbound_.end(), [&](const TimedPlan& unbound) {
      return unbound.Plan.MatchesEntry(order);
    });
    if (match == unbound_.end()) continue;
    plans_.insert_or_assign(order.OrderId, std::move(match->Plan));
    unbound_.erase(match);
  }
}

void BracketPlans::Discard(int32_t entry_order_id) {
  plans_.erase(entry_order_id);
  unseen_.erase(entry_order_id);
  waiting_.erase(entry_order_id);
}

void BracketPlans::MoveLeg(int32_t entry_order_id, std::string_view leg,
                           std::optional<double> price) {
  // SetPrice drops the leg's tick distance, so a dragged leg keeps its price when the entry fills.
  // An id without a bound plan is ignored.
  if (Bracket* plan = Find(entry_order_id)) plan->SetPrice(leg, price);
}

std::vector<DuePlan> BracketPlans::Observe(std::span<const int32_t> working_order_ids,
                                           int32_t position, double now) {
  std::set<int32_t> working(working_order_ids.begin(), working_order_ids.end());
  std::vector<int32_t> vanished;
  // Both sets are sorted, as set_difference requires. Known {1, 2} against working {2, 3} leaves
  // {1}.
  std::set_difference(known_ids_.begin(), known_ids_.end(), working.begin(), working.end(),
                      std::back_inserter(vanished));
  for (int32_t id : working) unseen_.erase(id);
  known_ids_ = std::move(working);

  std::erase_if(gone_, [now](const auto& entry) {
    return now - entry.second > BracketLegs::UnboundPlanSeconds;
  });
  for (int32_t id : vanished) {
    // Remembered even when no plan is bound, since Attach may still bring one for this id.
    gone_.insert_or_assign(id, now);
    auto plan = plans_.find(id);
    if (plan == plans_.end()) continue;
    waiting_.insert_or_assign(id, TimedPlan{std::move(plan->second), now});
    plans_.erase(plan);
  }
  // Expiry runs before the flat check, so plans also time out while there is no position.
  std::erase_if(waiting_, [now](const auto& entry) {
    return now - entry.second.Since > BracketLegs::WaitForPositionSeconds;
  });
  if (position == 0) return {};

  const Side side = SideOfPosition(position);
  std::vector<DuePlan> due;
  for (auto it = unbound_.begin(); it != unbound_.end();) {
    // An unbound plan is matched by side alone, because its entry may have filled without ever
    // being listed.
    if (it->Plan.EntrySide() != side) {
      ++it;
      continue;
    }
    due.push_back({std::move(it->Plan), BracketLegs::UnknownOrderId});
    it = unbound_.erase(it);
  }
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->second.Plan.EntrySide() != side) {
      ++it;
      continue;
    }
    due.push_back({std::move(it->second.Plan), it->first});
    it = waiting_.erase(it);
  }
  return due;
}

std::vector<int32_t> BracketPlans::DropUnseen(double now) {
  std::vector<int32_t> dropped;
  for (auto it = unseen_.begin(); it != unseen_.end();) {
    // A plan aged exactly 15 s is kept. The id is read before erase invalidates the iterator.
    if (now - it->second <= BracketLegs::UnboundPlanSeconds) {
      ++it;
      continue;
    }
    dropped.push_back(it->first);
    plans_.erase(it->first);
    it = unseen_.erase(it);
  }
  return dropped;
}

void BracketPlans::ForgetSeenOrders() {
  // Plans and their timers stay. Old ids left here would make Adopt skip a reused number and
  // Attach treat its entry as already gone.
  known_ids_.clear();
  gone_.clear();
}

}  // namespace vc::core
