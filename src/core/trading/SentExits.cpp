/*
 * Keeps count of exits on their way to the broker, so that protection already sent isn't sent
 * twice. Send opens an entry under a ticket, Placed marks it accepted, and Abandon drops it if it
 * was not. Observe removes entries as snapshots list them, remembering each snapshot's order ids
 * to recognise new orders in the next.
 */
#include "core/trading/SentExits.h"

#include <algorithm>
#include <utility>

namespace vc::core {

int64_t SentExits::Send(const ExitOrder& exit) {
  const int64_t ticket = next_ticket_++;
  sent_.push_back({ticket, exit});
  return ticket;
}

void SentExits::Placed(int64_t ticket, int32_t order_id, double now) {
  for (Sent& sent : sent_) {
    if (sent.Ticket != ticket) continue;
    sent.Accepted = true;
    sent.OrderId = order_id;
    sent.AcceptedAt = now;
    // Listed already, before the session said so.
    if (order_id != 0 && known_ids_.contains(order_id)) {
      // The erase invalidates the loop's iterators, so the return that follows must stay.
      std::erase_if(sent_, [ticket](const Sent& s) { return s.Ticket == ticket; });
    }
    return;
  }
}

void SentExits::Abandon(int64_t ticket) {
  std::erase_if(sent_, [ticket](const Sent& s) { return s.Ticket == ticket && !s.Accepted; });
}

void SentExits::Observe(int32_t position, std::span<const Order> orders, double now) {
  std::set<int32_t> listed;
  for (const Order& order : orders) listed.insert(order.OrderId);
  // An order is the listing of one exit only.
  std::set<int32_t> claimed;
  // With two equal exits, one already known as order 7, a newly listed 7 must not remove the other
  // as well.
  for (const Sent& sent : sent_) {
    if (sent.OrderId != 0) claimed.insert(sent.OrderId);
  }
  std::erase_if(sent_, [&](const Sent& sent) {
    // Accepted at 100, an exit still counts at 115 and goes at the first snapshot after that; one
    // not accepted never expires this way.
    if (sent.Accepted && now - sent.AcceptedAt > UnlistedSeconds) return true;
    if (sent.OrderId != 0) return listed.contains(sent.OrderId);
    // The id is not known yet: a new own order just like it is this exit.
    for (const Order& order : orders) {
      if (order.External || known_ids_.contains(order.OrderId) || claimed.contains(order.OrderId) ||
          order.Side != sent.Exit.Side || order.Kind != sent.Exit.Kind ||
          order.Quantity != sent.Exit.Quantity) {
        continue;
      }
      claimed.insert(order.OrderId);
      return true;
    }
    return false;
  });
  // Replaced only after the matching, which needs the previous ids to tell new orders from old.
  known_ids_ = std::move(listed);
  if (position == 0) sent_.clear();
}

std::vector<ExitOrder> SentExits::Unlisted() const {
  std::vector<ExitOrder> exits;
  exits.reserve(sent_.size());
  for (const Sent& sent : sent_) exits.push_back(sent.Exit);
  return exits;
}

void SentExits::Clear() {
  sent_.clear();
  known_ids_.clear();
}

}  // namespace vc::core
