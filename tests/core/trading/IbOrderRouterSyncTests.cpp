/*
 * Exercises how the router brings its own list of orders into line with what the broker reports.
 * Tests usually arm the router and place orders, then feed it polls, statuses, errors, positions
 * or executions by calling its callbacks directly, in the sequence a gateway might deliver them.
 * The results are read from the last snapshot, the tracked own orders, the calls recorded by the
 * gateway and the log. Several rules depend on elapsed time, so the clock is moved by exact steps
 * to hit both sides of a limit.
 */
#include "IbOrderRouterFixture.h"

namespace vc::core {
namespace {

using Lines = std::vector<std::string>;
using std::chrono::seconds;

class IbOrderRouterSyncTest : public IbOrderRouterTest {
 protected:
  IbOrderRouterSyncTest() {
    router_.SetOrderRejected([this](const std::string& text) { rejections_.push_back(text); });
  }

  // The last argument is the cost of one contract, not a price: 25000 divided by the point value
  // of 5 gives an average price of 5000.
  void Position(int32_t quantity) { router_.OnPosition("DU123456", kConId, quantity, 25000); }
  // One answered open-order poll reporting these orders.
  void Poll(const std::vector<IbOpenOrder>& orders) {
    // The sequence matters: the request opens the poll, the reports mark orders as seen, and the
    // end call settles which ones were missing.
    router_.PollOpenOrders();
    for (const IbOpenOrder& order : orders) router_.OnOpenOrder(order);
    router_.OnOpenOrderEnd();
  }
};

TEST_F(IbOrderRouterSyncTest, AnOwnReferenceOfAnotherClientIsExternal) {
  router_.SetArmed(true);
  IbOpenOrder foreign = Open(5, "SELL", "LMT", 1, 5020);
  // The reference still says KVX, yet client id 99 differs from this router's 17, and that decides
  // ownership. The order is listed under its PermId, 777, and a cancellation by that id is
  // refused.
  foreign.ClientId = 99;
  foreign.PermId = 777;
  Poll({foreign});
  EXPECT_EQ(LastOrders(), Lines{"#777 Sell Limit 1 @ 5020 external"});
  EXPECT_NE(RefusalOf([&] { router_.Cancel(777); }), "");

  // Another contract or account is none of this router's business.
  IbOpenOrder other_contract = Open(6, "SELL", "LMT", 1, 5020, "tv");
  other_contract.ConId = 1;
  IbOpenOrder other_account = Open(7, "SELL", "LMT", 1, 5020, "tv");
  other_account.Account = "U999";
  // An unchanged snapshot count shows that both reports are ignored completely, not merely hidden
  // from the list.
  const size_t published = snapshots_.size();
  router_.OnOpenOrder(other_contract);
  router_.OnOpenOrder(other_account);
  EXPECT_EQ(snapshots_.size(), published);
}

TEST_F(IbOrderRouterSyncTest, ATerminalExternalOrderLeavesAfterTheNextPoll) {
  IbOpenOrder external = Open(5, "BUY", "STP", 1, 5030, "tv");
  Poll({external});
  EXPECT_EQ(LastOrders().size(), 1u);
  // The second poll still reports the order, now with a terminal status; it must be gone once that
  // poll ends.
  external.Status = "Cancelled";
  Poll({external});
  EXPECT_TRUE(LastOrders().empty());
}

TEST_F(IbOrderRouterSyncTest, OwnOrdersMissingFromTwoAnsweredPollsAreDropped) {
  router_.SetArmed(true);
  router_.Place(Side::Buy, OrderKind::Limit, 4990, 1, false, std::nullopt);  // #100
  // The request goes out between the two placements. Its answer may fairly lack #101, which did
  // not exist yet, so only #100 collects a miss; counting #101 too could drop a live order.
  router_.PollOpenOrders();
  router_.Place(Side::Buy, OrderKind::Limit, 4980, 1, false, std::nullopt);  // #101, during it
  router_.OnOpenOrderEnd();
  EXPECT_EQ(router_.FindOwn(100)->Misses, 1);
  EXPECT_EQ(router_.FindOwn(101)->Misses, 0);

  // This is the second answered poll without #100, which drops it. Listing #101 keeps it alive,
  // and the empty poll below then gives it a first miss, which is not enough to remove it.
  Poll({Open(101, "BUY", "LMT", 1, 4980)});
  EXPECT_EQ(router_.FindOwn(100), nullptr);
  EXPECT_EQ(LogCount("La orden propia #100 no esta viva en IBKR: deja de listarse"), 1);
  Poll({});
  EXPECT_NE(router_.FindOwn(101), nullptr);  // one miss so far
  EXPECT_EQ(LastOrders(), Lines{"#101 Buy Limit 1 @ 4980"});
}

TEST_F(IbOrderRouterSyncTest, AnUnansweredPollIsRetriedAfterTenSeconds) {
  router_.PollOpenOrders();
  Advance(seconds(9));
  // Nine seconds after the request the first poll still counts as pending, so nothing is sent. At
  // exactly ten seconds it is given up and asked again.
  router_.PollOpenOrders();
  EXPECT_EQ(gateway_.open_order_requests, 1);
  Advance(seconds(1));
  router_.PollOpenOrders();
  EXPECT_EQ(gateway_.open_order_requests, 2);
  // An answer ends the wait, so the next poll goes out without any time passing.
  router_.OnOpenOrderEnd();
  router_.PollOpenOrders();
  EXPECT_EQ(gateway_.open_order_requests, 3);
}

TEST_F(IbOrderRouterSyncTest, ErrorsRemoveRejectOrChangeNothingByCode) {
  router_.SetArmed(true);
  router_.Place(Side::Buy, OrderKind::Limit, 4990, 1, false, std::nullopt);  // #100
  router_.Place(Side::Buy, OrderKind::Limit, 4980, 1, false, std::nullopt);  // #101
  // A warning code for an own order and a rejection code for an unknown id must both leave the
  // tracked orders alone.
  router_.OnOrderError(100, 2109, "Order Event Warning");
  router_.OnOrderError(55, 201, "not ours");
  EXPECT_NE(router_.FindOwn(100), nullptr);

  // Code 202 confirms a cancellation: the order goes, but nobody is told of a rejection.
  router_.OnOrderError(100, 202, "Order Canceled - reason:");
  EXPECT_EQ(router_.FindOwn(100), nullptr);
  EXPECT_TRUE(rejections_.empty());
  router_.OnOpenOrder(Open(100, "BUY", "LMT", 1, 4990));  // forgotten: never comes back
  EXPECT_EQ(router_.FindOwn(100), nullptr);

  // Code 201 removes the order as well, and this time the user gets a message built from the code
  // and the text.
  router_.OnOrderError(101, 201, "Order rejected - reason: insufficient margin");
  EXPECT_EQ(router_.FindOwn(101), nullptr);
  ASSERT_EQ(rejections_.size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix test; the tail of the
  // message stays unchecked here.
  EXPECT_EQ(rejections_[0].rfind("IBKR rechazó la orden #101 en MES: margen insuficiente", 0), 0u)
      << rejections_[0];
  EXPECT_EQ(LogCount("IBKR rechaza la orden #101 (201: Order rejected - reason: insufficient "
                     "margin)"),
            1);
  EXPECT_TRUE(LastOrders().empty());
}

TEST_F(IbOrderRouterSyncTest, ARefusedChangeFallsBackToTheConfirmedTicket) {
  router_.SetArmed(true);
  router_.Place(Side::Sell, OrderKind::Stop, 4990, 1, false, std::nullopt);  // #100
  // The broker's report turns 4990 into the confirmed ticket, the state the router returns to when
  // the later change is refused.
  router_.OnOpenOrder(Open(100, "SELL", "STP", 1, 4990));
  router_.Modify(100, 4995);
  EXPECT_EQ(LastOrders(), Lines{"#100 Sell Stop 1 @ 4995"});

  // The refusal concerns the change, not the order, so #100 stays listed with its old price
  // instead of disappearing.
  router_.OnOrderError(100, 10149, "cannot modify");
  EXPECT_EQ(LastOrders(), Lines{"#100 Sell Stop 1 @ 4990"});
  ASSERT_EQ(rejections_.size(), 1u);
  EXPECT_EQ(rejections_[0].rfind("IBKR rechazó modificar la orden #100 en MES: ", 0), 0u);
  EXPECT_EQ(LogCount("IBKR rechaza modificar #100 (10149: cannot modify): se vuelve a lo "
                     "confirmado"),
            1);
}

TEST_F(IbOrderRouterSyncTest, ARefusedCancellationLeavesTheOrderCancellable) {
  router_.SetArmed(true);
  router_.Place(Side::Sell, OrderKind::Stop, 4990, 1, false, std::nullopt);
  router_.Cancel(100);
  // The router acts on code 161, not on the wording: despite "Filled" in the text, the order stays
  // tracked and only its pending cancellation is cleared.
  router_.OnOrderError(100, 161, "Cancel attempted when order is in state Filled");
  EXPECT_FALSE(router_.FindOwn(100)->CancelRequested);
  EXPECT_EQ(rejections_.at(0).rfind("IBKR rechazó cancelar la orden #100 en MES: ", 0), 0u);
  EXPECT_EQ(LogCount("IBKR rechaza cancelar #100 (161: Cancel attempted when order is in state "
                     "Filled): sigue viva"),
            1);
  // A pending cancellation makes Modify do nothing, so a newly sent ticket proves the order can be
  // controlled again.
  router_.Modify(100, 4991);
  EXPECT_EQ(gateway_.placed.back().AuxPrice, 4991);
}

TEST_F(IbOrderRouterSyncTest, AChangeMadeElsewhereWinsUnlessThisRouterJustSentOne) {
  router_.SetArmed(true);
  router_.Place(Side::Sell, OrderKind::Limit, 5010, 1, false, std::nullopt);
  router_.Modify(100, 5012);
  // Three seconds after the change a report with the old price still counts as late news: the
  // wanted 5012 is kept, while Confirmed records the reported 5010.
  Advance(seconds(3));
  router_.OnOpenOrder(Open(100, "SELL", "LMT", 1, 5010));  // IB has not taken the change yet
  EXPECT_EQ(router_.FindOwn(100)->Ticket.LmtPrice, 5012);
  EXPECT_EQ(router_.FindOwn(100)->Confirmed->LmtPrice, 5010);

  // At 3001 milliseconds the grace period is over, so a differing report is taken as a change made
  // elsewhere and replaces the wanted price.
  Advance(std::chrono::milliseconds(1));
  router_.OnOpenOrder(Open(100, "SELL", "LMT", 1, 5020));  // moved in TWS
  EXPECT_EQ(router_.FindOwn(100)->Ticket.LmtPrice, 5020);
  EXPECT_EQ(LastOrders(), Lines{"#100 Sell Limit 1 @ 5020"});

  // An own order of another panel on the same connection becomes controllable here.
  router_.OnOpenOrder(Open(200, "BUY", "STP", 2, 5030, "KVX-BE:strongob"));
  // The reference supplies the extra details: "-BE" marks the stop as protective and the part
  // after the colon becomes the strategy key.
  EXPECT_EQ(LastOrders().back(), "#200 Buy Stop 2 @ 5030 protective :strongob");
}

TEST_F(IbOrderRouterSyncTest, TerminalStatusesForgetOwnOrders) {
  router_.SetArmed(true);
  router_.Place(Side::Buy, OrderKind::Limit, 4990, 3, false, std::nullopt);
  // The last argument is the filled total, not an increment: 1 of 3 filled leaves 2 to show.
  router_.OnOrderStatus(100, "Submitted", 1);
  EXPECT_EQ(LastOrders(), Lines{"#100 Buy Limit 2 @ 4990"});
  router_.OnOrderStatus(100, "Filled", 3);
  EXPECT_TRUE(LastOrders().empty());
  // A report arriving after the fill must not bring the finished order back into the list.
  router_.OnOpenOrder(Open(100, "BUY", "LMT", 3, 4990));
  EXPECT_EQ(router_.FindOwn(100), nullptr);
}

TEST_F(IbOrderRouterSyncTest, AClosedPositionCancelsItsStopAndExitsOnlyWhileArmed) {
  router_.SetArmed(true);
  Position(2);
  router_.Place(Side::Sell, OrderKind::Stop, 4990, 2, true, std::nullopt);    // #100
  router_.Place(Side::Sell, OrderKind::Limit, 5010, 1, false, std::nullopt);  // #101
  router_.Place(Side::Sell, OrderKind::Limit, 5020, 1, false, std::nullopt);  // #102
  // With a long position a buy is no exit, so this order must survive the closing.
  router_.Place(Side::Buy, OrderKind::Limit, 4980, 1, false, std::nullopt);   // #103

  // Going flat while disarmed sends nothing, not even cancellations.
  router_.SetArmed(false);
  Position(0);
  EXPECT_TRUE(gateway_.cancelled.empty());

  router_.SetArmed(true);
  // The position has to open again first, because the cleanup reacts to the change from open to
  // flat. It then cancels the protective stop and both sell limits, and leaves #103 working.
  Position(2);
  Position(0);
  EXPECT_EQ(gateway_.cancelled, (std::vector<int32_t>{100, 101, 102}));
  EXPECT_EQ(LogCount("Posicion cerrada: se cancela la orden de salida sobrante #101"), 1);
  EXPECT_EQ(LogCount("Posicion cerrada: se cancela la orden de salida sobrante #102"), 1);
}

TEST_F(IbOrderRouterSyncTest, ExitsAndTheProtectiveStopFollowThePositionSize) {
  router_.SetArmed(true);
  Position(1);
  router_.Place(Side::Sell, OrderKind::Limit, 5010, 1, false, std::nullopt);  // #100
  router_.Place(Side::Sell, OrderKind::Stop, 4990, 1, true, std::nullopt);    // #101
  // Taken before the resizing, to compare the group that both exits joined with the groups of
  // later tickets.
  const std::string old_group = gateway_.placed[0].OcaGroup;

  // Going from 1 to 3 contracts raises the limit and the stop to 3 each, so that either one alone
  // covers the whole position.
  Position(3);
  EXPECT_EQ(LogCount("Salida real #100: de 1 a 3 contratos pendientes para cubrir la posicion"), 1);
  EXPECT_EQ(LastOrders(),
            (Lines{"#100 Sell Limit 3 @ 5010", "#101 Sell Stop 3 @ 4990 protective"}));
  EXPECT_EQ(gateway_.placed.back().OcaGroup, old_group);  // a resize keeps its group

  Position(1);
  EXPECT_EQ(LastOrders(),
            (Lines{"#100 Sell Limit 1 @ 5010", "#101 Sell Stop 1 @ 4990 protective"}));
  // The position never reached zero, yet an exit placed after these size changes starts another
  // group. Only the fixed start of its name is checked.
  router_.Place(Side::Sell, OrderKind::Limit, 5020, 1, false, std::nullopt);
  EXPECT_NE(gateway_.placed.back().OcaGroup, old_group);
  EXPECT_EQ(gateway_.placed.back().OcaGroup.rfind("KVX-495512563-", 0), 0u);
}

TEST_F(IbOrderRouterSyncTest, ExecutionsAreReportedOnceAndReplaysOldestFirst) {
  router_.SetExecutionSink([this](const ExecutionReport& report) { reports_.push_back(report); });
  router_.OnExecution(Fill("E2", "BOT", 2, 5000, 20));
  // The repeated ExecId must be recognised, or the same fill would be reported twice.
  router_.OnExecution(Fill("E2", "BOT", 2, 5000, 20));
  EXPECT_EQ(Last().PositionQuantity, 0);  // IB's position rules what is shown
  // The change of position is what asks the gateway for executions, once at this point.
  Position(2);
  EXPECT_EQ(Last().PositionQuantity, 2);
  EXPECT_EQ(Last().AveragePrice, 5000);
  EXPECT_EQ(gateway_.execution_requests, 1);

  IbExecution foreign = Fill("E4", "SLD", 1, 5005, 40);
  foreign.OrderRef = "tv:x";
  // The replay arrives unsorted, with times 30, 20, 40 and 10. Sorted by time it reads E1, E2, E3,
  // E4; E2 was already reported live, so E1, E3 and E4 follow it. The replay also settles the
  // pending request.
  router_.ReplayExecutions({Fill("E3", "SLD", 1, 5010, 30), Fill("E2", "BOT", 2, 5000, 20), foreign,
                            Fill("E1", "BOT", 1, 4990, 10)});
  EXPECT_FALSE(router_.ExecutionSyncPending());
  Lines ids;
  for (const ExecutionReport& report : reports_) ids.push_back(report.ExecId);
  EXPECT_EQ(ids, (Lines{"E2", "E1", "E3", "E4"}));
  EXPECT_EQ(reports_[0].Side, Side::Buy);
  EXPECT_EQ(reports_[0].StrategyKey, "scalp");
  EXPECT_EQ(reports_[3].Side, Side::Sell);
  // "tv:x" has a colon too, but without the router's own prefix the part after it is no strategy
  // key. The fill is reported all the same.
  EXPECT_EQ(reports_[3].StrategyKey, std::nullopt);
}

TEST_F(IbOrderRouterSyncTest, AnOutstandingExecutionRequestIsRepeatedAfterThirtySeconds) {
  router_.SetExecutionSink([](const ExecutionReport&) {});
  Position(1);
  // A position change at 29 seconds sends no second request while the first is unanswered; the
  // change at 30 seconds does.
  Advance(seconds(29));
  Position(2);
  EXPECT_EQ(gateway_.execution_requests, 1);
  Advance(seconds(1));
  Position(1);
  EXPECT_EQ(gateway_.execution_requests, 2);
  // Clearing the pending flag lifts the wait, so the next position change asks again immediately.
  router_.SetExecutionSyncPending(false);
  Position(2);
  EXPECT_EQ(gateway_.execution_requests, 3);
}

TEST_F(IbOrderRouterSyncTest, APositionInAnotherLetterCaseOfTheAccountIsFollowed) {
  // Account names match regardless of case. A short position has a negative quantity, but its
  // average price stays positive: 25000 / 5 = 5000.
  router_.OnPosition("du123456", kConId, -2, 25000);
  EXPECT_EQ(Last().PositionQuantity, -2);
  EXPECT_EQ(Last().AveragePrice, 5000);
  const size_t published = snapshots_.size();
  // A foreign account and a foreign contract are each tried with the other value valid, so both
  // checks are needed to keep the snapshot count still.
  router_.OnPosition("DU999", kConId, 4, 25000);
  router_.OnPosition("DU123456", 1, 4, 25000);
  EXPECT_EQ(snapshots_.size(), published);
}

}  // namespace
}  // namespace vc::core
