/*
 * Checks the record of exits that were sent but that no snapshot lists yet. An exit enters with
 * Send, may get its order id through Placed or be dropped through Abandon, and stops counting once
 * Observe finds a matching order, a flat position or too much time gone by. Times are plain
 * numbers passed in by the test, so no clock is involved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/trading/BracketHelpers.h"
#include "core/trading/Order.h"
#include "core/trading/SentExits.h"

namespace vc::core {
namespace {

const ExitOrder kSentStop{4995, Side::Sell, OrderKind::Stop, 1};
const ExitOrder kSentTarget{5010, Side::Sell, OrderKind::Limit, 1};

TEST(SentExitsTest, AnExitCountsUntilASnapshotListsIt) {
  SentExits sent;
  const int64_t stop = sent.Send(kSentStop);
  const int64_t target = sent.Send(kSentTarget);
  sent.Observe(1, std::vector<Order>{}, 0);
  EXPECT_EQ(sent.Unlisted(), (std::vector<ExitOrder>{kSentStop, kSentTarget}));

  // Listed before the session answered: a new own order like it, not another client's.
  const std::vector<Order> listed = {
      Order(3, Side::Sell, OrderKind::Stop, 4995, 1, true, /*external=*/true),
      Order(4, Side::Sell, OrderKind::Stop, 4995, 1, true)};
  sent.Observe(1, listed, 1);
  EXPECT_EQ(sent.Unlisted(), (std::vector<ExitOrder>{kSentTarget}));
  // The answer arrives after the listing already settled this exit, and must not make it count
  // again.
  sent.Placed(stop, 4, 1);

  // Accepted first and listed later, by its id; an order listed before is not it.
  sent.Placed(target, 6, 2);
  const std::vector<Order> older = {Order(4, Side::Sell, OrderKind::Stop, 4995, 1, true),
                                    Order(5, Side::Sell, OrderKind::Limit, 5010, 1)};
  sent.Observe(1, older, 3);
  EXPECT_EQ(sent.Unlisted(), (std::vector<ExitOrder>{kSentTarget}));
  const std::vector<Order> with_target = {Order(6, Side::Sell, OrderKind::Limit, 5010, 1)};
  sent.Observe(1, with_target, 4);
  EXPECT_TRUE(sent.Unlisted().empty());
}

TEST(SentExitsTest, OneListedOrderStandsForOneExit) {
  SentExits sent;
  sent.Send(kSentStop);
  sent.Send(kSentStop);
  const std::vector<Order> one = {Order(4, Side::Sell, OrderKind::Stop, 4995, 1, true)};
  // The two exits are identical, so one listed order may settle just one of them; matching by
  // likeness alone would clear both.
  sent.Observe(2, one, 0);
  EXPECT_EQ(sent.Unlisted(), (std::vector<ExitOrder>{kSentStop}));
}

TEST(SentExitsTest, RefusedFlatOrLongUnlistedExitsNoLongerCount) {
  SentExits sent;
  const int64_t refused = sent.Send(kSentStop);
  const int64_t accepted = sent.Send(kSentTarget);
  sent.Placed(accepted, 7, 0);
  sent.Abandon(refused);
  sent.Abandon(accepted);  // accepted: still on its way
  // The accepted exit still counts at 15 after its acceptance at 0, and no longer at 15.5.
  sent.Observe(1, std::vector<Order>{}, 15);
  EXPECT_EQ(sent.Unlisted(), (std::vector<ExitOrder>{kSentTarget}));
  sent.Observe(1, std::vector<Order>{}, 15.5);
  EXPECT_TRUE(sent.Unlisted().empty());

  sent.Send(kSentStop);
  // A flat position has nothing left to exit, so the exit is dropped at once, without waiting for
  // the time to run out.
  sent.Observe(0, std::vector<Order>{}, 16);
  EXPECT_TRUE(sent.Unlisted().empty());
}

}  // namespace
}  // namespace vc::core
