/*
 * Follows one order from the router through a real gateway to a FakeTws and back, until it is
 * filled and shows as a position. Commands leave through the gateway, and the fake's reports
 * return through the order dispatcher to the router. Snapshots and execution reports go into one
 * log, so the final comparison checks their order as well as their content. A shared lock keeps
 * the test's thread and the gateway's callbacks from using the router at the same time.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "GatewayHarness.h"
#include "core/trading/IbOrderRouter.h"
#include "core/util/NumberFormat.h"
#include "support/TwsMessages.h"

using vc::core::ExecutionReport;
using vc::core::IbOrderRouter;
using vc::core::TradingSnapshot;
using vc::core::NumberFormat::General;
using vc::test::GatewayHarness;
using vc::test::TwsMessages;

namespace {

constexpr int kPlaceOrder = 3;
constexpr int kReqExecutions = 7;
constexpr int kConId = 495512563;

// "position 2 @ 5012.25: #1 Buy 2 @ 5012.25"
std::string Describe(const TradingSnapshot& snapshot) {
  std::string text = "position " + std::to_string(snapshot.PositionQuantity) + " @ " +
                     General(snapshot.AveragePrice) + ":";
  // With no orders left the text ends at the colon.
  for (const vc::core::Order& order : *snapshot.Orders) {
    text += " #" + std::to_string(order.OrderId) + " " + std::string(ToString(order.Side)) + " " +
            std::to_string(order.Quantity) + " @ " + General(order.Price);
  }
  return text;
}

// A router on the harness's gateway. Its actor is played by one lock: the gateway's callbacks
// and the test's commands take turns on the router.
TEST(IbOrderRouterOverTws, APlacedOrderFollowsIbReportsToItsFill) {
  GatewayHarness h;
  ASSERT_TRUE(h.ConnectAndWait());
  std::mutex turn;
  vc::test::LineLog published;
  IbOrderRouter router(*h.Gateway,
                       {.Account = "DU123456",
                        .ClientId = 17,
                        .ConId = kConId,
                        .PointValue = 5,
                        .TickSize = 0.25,
                        .Symbol = "MES",
                        .Exchange = "CME"},
                       [&](const TradingSnapshot& snapshot) { published.Add(Describe(snapshot)); });
  // The sink writes to the same log as the snapshots, which is what lets the test see that a fill
  // is reported before the snapshot that follows it. A report without a strategy key shows "-".
  router.SetExecutionSink([&](const ExecutionReport& report) {
    published.Add("report " + report.ExecId + " " + std::to_string(report.Quantity) + " @ " +
                  General(report.Price) + " " + report.StrategyKey.value_or("-"));
  });
  // Replaces the harness's dispatcher, so order callbacks now reach this router and no longer
  // h.Routers. It is set before the order is placed, so that the reports on that order come here.
  h.Gateway->SetOrderDispatcher([&](vc::core::IbOrderAction action) {
    std::lock_guard lock(turn);
    action(router);
  });
  {
    // The lock is held for the commands alone. Keeping it during the waits below would block the
    // dispatcher, and the awaited snapshot could not be published.
    std::lock_guard lock(turn);
    router.SetArmed(true);
    // 5012.37 lies between the ticks 5012.25 and 5012.50; the order shows as 5012.25 from its
    // first snapshot on.
    router.Place(vc::core::Side::Buy, vc::core::OrderKind::Limit, 5012.37, 2, false, "scalp");
  }
  auto placed = h.Tws.WaitForRequest(kPlaceOrder);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->Fields[0], "1");  // the first order id TWS handed out

  const TwsMessages::ContractFields mes{.ConId = kConId, .Symbol = "MES", .SecType = "FUT"};
  // The messages go out in the order they are to be handled: order confirmed, submitted, executed,
  // filled, then the new position. The order id 1 ties the first four to the placed order, and the
  // reference "KVX:scalp" comes back in the fill's report as the key "scalp".
  h.Tws.Send({TwsMessages::OpenOrder(200, {.OrderId = 1,
                                           .Contract = mes,
                                           .Action = "BUY",
                                           .TotalQuantity = "2",
                                           .OrderType = "LMT",
                                           .LmtPrice = "5012.25",
                                           .Account = "DU123456",
                                           .OrderRef = "KVX:scalp",
                                           .ClientId = 17,
                                           .PermId = 555,
                                           .Status = "Submitted"}),
              TwsMessages::OrderStatus(1, "Submitted", 0, 2, 0, 555, 17),
              TwsMessages::ExecDetails(200, -1,
                                       {.OrderId = 1,
                                        .Contract = mes,
                                        .ExecId = "E1",
                                        .Time = "20240102-15:30:00",
                                        .AcctNumber = "DU123456",
                                        .Side = "BOT",
                                        .Shares = 2,
                                        .Price = 5012.25,
                                        .OrderRef = "KVX:scalp"}),
              TwsMessages::OrderStatus(1, "Filled", 2, 0, 5012.25, 555, 17),
              TwsMessages::Position("DU123456", mes, "2", 25061.25)});
  // Waits for the last expected line, so the earlier ones are already in the log when it is
  // compared. The position message carries the cost with the point value in it: 25061.25 / 5 =
  // 5012.25, the average price shown here.
  ASSERT_TRUE(published.WaitForPrefix("position 2 @ 5012.25:"));

  // The whole log is compared, so an extra, missing or misplaced snapshot fails the test. The fill
  // alone leaves the position at 0; it becomes 2 with the position message.
  EXPECT_EQ(published.Lines(),
            (std::vector<std::string>{
                "position 0 @ 0: #1 Buy 2 @ 5012.25",  // placed
                "position 0 @ 0: #1 Buy 2 @ 5012.25",  // confirmed by openOrder
                "position 0 @ 0: #1 Buy 2 @ 5012.25",  // orderStatus Submitted
                "report E1 2 @ 5012.25 scalp",         // the fill, before its snapshot
                "position 0 @ 0: #1 Buy 2 @ 5012.25",  // IB's position is what shows
                "position 0 @ 0:",                     // orderStatus Filled
                "position 2 @ 5012.25:",               // the position update
            }));
  // The position update asks for the day's executions, to report fills missed meanwhile.
  EXPECT_TRUE(h.Tws.WaitForRequest(kReqExecutions));
  // The harness is declared before the router and would outlive it, so its gateway is ended by
  // hand here. Otherwise a late callback could still reach a destroyed router or lock.
  h.Gateway.reset();  // its reader thread ends before the router goes
}

}  // namespace
