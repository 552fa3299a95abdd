#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "core/trading/BracketHelpers.h"
#include "core/trading/Order.h"

namespace vc::core {

// The exits a panel has sent for its position that no snapshot has listed yet. A broker shows an
// exit some time after it was sent; a plan falling due meanwhile must count it, or two entries
// filled one after the other would each protect the whole position. Times are seconds of a
// monotonic clock supplied by the caller. Not thread-safe: the panel uses it on the UI thread.
class SentExits {
 public:
  // How long an exit the session accepted may stay unlisted before it no longer counts.
  static constexpr double UnlistedSeconds = 15;

  // An exit handed to the session; returns its ticket.
  int64_t Send(const ExitOrder& exit);
  // The session accepted it under that order id.
  void Placed(int64_t ticket, int32_t order_id, double now);
  // Forgets an exit unless the session accepted it: one refused, or never sent after another
  // was refused, is not on its way. An accepted one stays until a snapshot lists it.
  void Abandon(int64_t ticket);
  // Takes a snapshot: an exit it lists (by id, or, before the id is known, as a new own order of
  // the same side, kind and quantity) is counted there from now on; a flat position leaves
  // nothing to protect.
  void Observe(int32_t position, std::span<const Order> orders, double now);
  // The exits sent and not listed yet, in the order sent.
  std::vector<ExitOrder> Unlisted() const;
  void Clear();

 private:
  struct Sent {
    int64_t Ticket = 0;
    ExitOrder Exit;
    bool Accepted = false;
    int32_t OrderId = 0;  // 0 while not known
    double AcceptedAt = 0;
  };

  std::vector<Sent> sent_;
  std::set<int32_t> known_ids_;  // the ids of the orders listed at the last observation
  int64_t next_ticket_ = 1;
};

}  // namespace vc::core
