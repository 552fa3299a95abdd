/*
 * Compares each snapshot of a session's orders and position with the one before and answers with
 * at most one sound event. Observe stores the new snapshot before it decides, so the members
 * describe the latest one on every return. A stop or target leg that vanishes while the position
 * stands still stays silent at first and waits in pending_exit_roles_ for the next call.
 */
#include "core/app/TradingSoundMonitor.h"

#include <algorithm>

#include "core/app/SoundSettings.h"

namespace vc::core {

namespace {

// Stop is tested before Target, so when both legs vanished together the close counts as a stop.
std::string_view ClosedBy(const std::set<ExitRole>& roles) {
  if (roles.contains(ExitRole::Stop)) return SoundEvents::PositionClosedByStop;
  if (roles.contains(ExitRole::Target)) return SoundEvents::PositionClosedByTarget;
  return SoundEvents::PositionClosed;
}

}  // namespace

std::optional<std::string_view> TradingSoundMonitor::Observe(
    int64_t session_id, const std::vector<OrderExitRole>& orders, int32_t position) {
  std::map<int32_t, std::optional<ExitRole>> roles;
  for (const OrderExitRole& order : orders) roles[order.OrderId] = order.Role;

  if (!observed_ || session_id != session_id_) {
    observed_ = true;
    session_id_ = session_id;
    order_roles_ = std::move(roles);
    position_ = position;
    pending_exit_roles_.clear();
    return std::nullopt;
  }

  const bool added = std::ranges::any_of(
      roles, [this](const auto& entry) { return !order_roles_.contains(entry.first); });
  bool removed = false;
  bool only_exits_removed = true;
  std::set<ExitRole> removed_exit_roles;
  for (const auto& [id, role] : order_roles_) {
    if (roles.contains(id)) continue;
    removed = true;
    if (role) {
      removed_exit_roles.insert(*role);
    } else {
      only_exits_removed = false;
    }
  }
  const int32_t previous = position_;
  order_roles_ = std::move(roles);
  position_ = position;

  if (previous != 0 && position == 0) {
    const std::set<ExitRole> exit_roles =
        pending_exit_roles_.empty() ? removed_exit_roles : pending_exit_roles_;
    pending_exit_roles_.clear();
    return ClosedBy(exit_roles);
  }
  if (previous == 0 && position != 0) {
    pending_exit_roles_.clear();
    return SoundEvents::PositionOpened;
  }
  // The position did not go flat, so the held legs count as cancelled; this answer outranks an
  // order added in the same snapshot.
  if (!pending_exit_roles_.empty()) {
    pending_exit_roles_.clear();
    return SoundEvents::OrderCancelled;
  }
  // A removal together with a change of size, such as 2 to 1, is not reported as a cancellation.
  if (!removed || position != previous) {
    if (added) return SoundEvents::OrderPlaced;
    return std::nullopt;
  }
  if (removed_exit_roles.empty() || !only_exits_removed) return SoundEvents::OrderCancelled;
  pending_exit_roles_ = std::move(removed_exit_roles);
  return std::nullopt;
}

}  // namespace vc::core
