/*
 * Follows orders in both directions: tickets and cancellations to the fields that reach TWS, and
 * open orders, statuses, errors and executions back to the routers behind the order dispatcher.
 * Executions take two paths: those answering a request are held until its end message and replayed
 * together, live ones go out at once. The tests push raw messages, call Drain so that the reader
 * has handled them, and then compare the routers' recorded calls. Those records accumulate through
 * a test, so later checks include earlier lines.
 */
#include <gtest/gtest.h>

#include "GatewayHarness.h"
#include "core/trading/IbOrderTicket.h"
#include "core/util/Errors.h"
#include "support/LogFileReader.h"
#include "support/TwsMessages.h"

using vc::core::IbOrderTicket;
using vc::test::CountLinesWith;
using vc::test::GatewayHarness;
using vc::test::TwsFields;
using vc::test::TwsMessages;
using Lines = std::vector<std::string>;

namespace {

constexpr int kPlaceOrder = 3;
constexpr int kCancelOrder = 4;
constexpr int kReqExecutions = 7;
constexpr int kReqPositions = 61;

// Positions after the message id of placeOrder.
constexpr size_t kExchangeField = 8;
// These are indexes into Fields, where 0 is the order id and 1 the contract id.
constexpr size_t kActionField = 15;
constexpr size_t kQuantityField = 16;
constexpr size_t kLimitField = 18;
constexpr size_t kAuxField = 19;
constexpr size_t kOcaGroupField = 21;
constexpr size_t kAccountField = 22;
constexpr size_t kOrderRefField = 25;

// Leaves the account and the auxiliary price unset, so that the tests see what the gateway puts in
// their place.
IbOrderTicket LimitTicket(int order_id, std::string exchange) {
  return IbOrderTicket{.OrderId = order_id,
                       .ConId = 495512563,
                       .Action = "BUY",
                       .OrderType = "LMT",
                       .TotalQuantity = 2,
                       .LmtPrice = 5012.25,
                       .OrderRef = "KVX",
                       .Tif = "DAY",
                       .OutsideRth = true,
                       .OcaGroup = "KVX-1",
                       .OcaType = 2,
                       .Exchange = std::move(exchange)};
}

// The 2.9 shares are deliberate: a routed execution has to show 2, the fraction cut off and not
// rounded up to 3.
TwsMessages::ExecutionFields Fill(std::string exec_id, std::string time) {
  return TwsMessages::ExecutionFields{.OrderId = 17,
                                      .Contract = {.ConId = 495512563, .Symbol = "MES"},
                                      .ExecId = std::move(exec_id),
                                      .Time = std::move(time),
                                      .AcctNumber = "DU123456",
                                      .Side = "BOT",
                                      .Shares = 2.9,
                                      .Price = 5012.25,
                                      .OrderRef = "KVX:hedge"};
}

class TwsGatewayOrders : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h_.ConnectAndWait()); }

  // Every message sent before has been handled once this returns.
  void Drain() { ASSERT_TRUE(h_.Drain()); }

  GatewayHarness h_;
};

TEST_F(TwsGatewayOrders, ATicketGoesOutWithItsExchangeOrTheConfiguredOne) {
  h_.Gateway->PlaceOrder(LimitTicket(17, ""));
  h_.Gateway->PlaceOrder(LimitTicket(18, "NYMEX"));

  auto first = h_.Tws.WaitForRequest(kPlaceOrder, 0);
  auto second = h_.Tws.WaitForRequest(kPlaceOrder, 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Fields[0], "17");
  EXPECT_EQ(first->Fields[1], "495512563");
  // An empty exchange in the ticket falls back to the configured one, CME here, while a named one
  // such as NYMEX is kept.
  EXPECT_EQ(first->Fields[kExchangeField], "CME");
  EXPECT_EQ(second->Fields[kExchangeField], "NYMEX");
  EXPECT_EQ(first->Fields[kActionField], "BUY");
  EXPECT_EQ(first->Fields[kQuantityField], "2");
  EXPECT_EQ(first->Fields[kLimitField], "5012.25");
  // The unset auxiliary price goes out as an empty field, although the log line below prints it as
  // 0.
  EXPECT_EQ(first->Fields[kAuxField], "");
  EXPECT_EQ(first->Fields[kOcaGroupField], "KVX-1");
  // The ticket names no account; the gateway fills in the one it is using.
  EXPECT_EQ(first->Fields[kAccountField], "DU123456");
  EXPECT_EQ(first->Fields[kOrderRefField], "KVX");
  EXPECT_EQ(CountLinesWith(h_.LogLines(),
                           "ORDEN enviada al Gateway: id 17 conId 495512563 BUY 2 LMT lmt "
                           "5012.25 aux 0 oca KVX-1 ref KVX"),
            1);

  h_.Gateway->CancelOrder(17);
  auto cancel = h_.Tws.WaitForRequest(kCancelOrder);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->Fields, (TwsFields{"17", "", "", ""}));
  EXPECT_EQ(CountLinesWith(h_.LogLines(), "ORDEN cancelada en el Gateway: id 17"), 1);

  // Without a connection the order is still logged, then refused.
  h_.Gateway->Disconnect();
  EXPECT_THROW(h_.Gateway->PlaceOrder(LimitTicket(19, "")), vc::core::InvalidOperationError);
  // The space after 19 ends the number, so a longer id that begins with 19 would not be counted.
  EXPECT_EQ(CountLinesWith(h_.LogLines(), "ORDEN enviada al Gateway: id 19 "), 1);
}

TEST_F(TwsGatewayOrders, OrderCallbacksReachTheRouters) {
  // PermId 3000000001 is above 2147483647, so it would not survive a signed 32-bit integer. No
  // limit price is set either: it arrives as the largest double, TWS's mark for an unset price,
  // and not as 0.
  TwsMessages::OpenOrderFields open{.OrderId = 17,
                                    .Contract = {.ConId = 495512563, .Symbol = "MES"},
                                    .Action = "SELL",
                                    .TotalQuantity = "2",
                                    .OrderType = "STP",
                                    .AuxPrice = "5000.5",
                                    .Account = "DU123456",
                                    .OrderRef = "KVX-BE",
                                    .ClientId = 17,
                                    .PermId = 3000000001};
  // Five messages go in and four calls come out: the error for order 17 reaches the routers, while
  // the notice with id -1 belongs to no order.
  h_.Tws.Send({TwsMessages::OpenOrder(200, open), TwsMessages::OpenOrderEnd(),
               TwsMessages::OrderStatus(17, "Filled", 2, 0, 5000.5),
               TwsMessages::Error(17, 201, "Order rejected"),
               TwsMessages::Error(-1, 2104, "Market data farm connection is OK")});
  Drain();

  EXPECT_EQ(
      h_.Routers.Lines(),
      (Lines{"OnOpenOrder IbOpenOrder { OrderId = 17, PermId = 3000000001, ConId = "
             "495512563, Action = SELL, OrderType = STP, TotalQuantity = 2, LmtPrice = "
             "1.7976931348623157E+308, AuxPrice = 5000.5, OrderRef = KVX-BE, OcaGroup = , "
             "Filled = 0, Status = Submitted, ClientId = 17, Account = DU123456 }",
             "OnOpenOrderEnd", "OnOrderStatus 17 Filled 2", "OnOrderError 17 201 Order rejected"}));

  // Without a dispatcher order callbacks are dropped.
  h_.Gateway->SetOrderDispatcher(nullptr);
  h_.Tws.Send(TwsMessages::OpenOrderEnd());
  Drain();
  // Still the four calls from before; the second OpenOrderEnd was not recorded.
  EXPECT_EQ(h_.Routers.Lines().size(), 4u);
}

TEST_F(TwsGatewayOrders, LinkLossAndRestoreAskForPositionsAndAPoll) {
  h_.Tws.Send(TwsMessages::Error(-1, 1100, "Connectivity between IB and TWS has been lost."));
  Drain();
  EXPECT_FALSE(h_.Gateway->LinkToBrokerUp());
  // Taken before the link comes back. As indexes start at 0, the count is also the index of the
  // next positions request.
  const size_t positions = h_.Tws.RequestsWithId(kReqPositions).size();

  // Restoring the link renews what may have changed meanwhile: the gateway asks TWS for positions
  // itself and tells the routers to poll the open orders.
  h_.Tws.Send(TwsMessages::Error(-1, 1102, "Connectivity restored - data maintained."));
  Drain();

  EXPECT_TRUE(h_.Gateway->LinkToBrokerUp());
  EXPECT_TRUE(h_.Tws.WaitForRequest(kReqPositions, positions));
  EXPECT_EQ(h_.Routers.Lines(), Lines{"PollOpenOrders"});
  EXPECT_TRUE(h_.Events.WaitFor("message -1 1102 Connectivity restored - data maintained."));
}

TEST_F(TwsGatewayOrders, ExecutionsOfTheRequestAreReplayedOnceAtTheirEnd) {
  h_.Gateway->RequestExecutions();
  auto request = h_.Tws.WaitForRequest(kReqExecutions);
  ASSERT_TRUE(request);
  // The executions request uses the fixed id 900000001, which the answers below must carry to be
  // taken as its own.
  EXPECT_EQ(request->Fields, (TwsFields{"3", "900000001", "0", "", "", "", "", "", "", "", "0"}));

  // E1 and E2 answer the request and are held back. E9 carries the id of another request and never
  // shows up in the routed calls.
  h_.Tws.Send({TwsMessages::ExecDetails(200, 900000001, Fill("E1", "20240102-15:30:00")),
               TwsMessages::ExecDetails(200, 900000001, Fill("E2", "20240102 16:30:05 US/Eastern")),
               TwsMessages::ExecDetails(200, 700000005, Fill("E9", "20240102-15:30:00"))});
  Drain();
  // Nothing may be routed before the end message, or the routers would get a partial replay.
  EXPECT_TRUE(h_.Routers.Lines().empty());

  // The end for 700000005 must not release anything. E3 has id -1, so it is live and skips the
  // buffer, and its unreadable time does not keep it from being routed.
  h_.Tws.Send({TwsMessages::ExecDetailsEnd(900000001), TwsMessages::ExecDetailsEnd(700000005),
               TwsMessages::ExecDetails(200, -1, Fill("E3", "not a time"))});
  Drain();
  const Lines routed = h_.Routers.Lines();
  ASSERT_EQ(routed.size(), 2u);
  // One call carries both executions, in the order they arrived.
  EXPECT_EQ(routed[0], "ReplayExecutions E1 E2");
  // Compared only up to "Time = ", because the input gives no readable time to expect after it.
  EXPECT_EQ(routed[1].rfind("OnExecution IbExecution { ExecId = E3, OrderId = 17, ConId = "
                            "495512563, Side = BOT, Shares = 2, Price = 5012.25, Time = ",
                            0),
            0u)
      << routed[1];

  // An error for the request empties the buffer: its end replays nothing.
  h_.Gateway->RequestExecutions();
  // E4 is buffered and then thrown away by the error, which also ends the pending sync. The end
  // message still makes its call, but with no execution ids.
  h_.Tws.Send({TwsMessages::ExecDetails(200, 900000001, Fill("E4", "20240102-15:30:00")),
               TwsMessages::Error(900000001, 321, "Error validating request"),
               TwsMessages::ExecDetailsEnd(900000001)});
  Drain();
  EXPECT_EQ(h_.Routers.Lines(),
            (Lines{routed[0], routed[1], "SetExecutionSyncPending false", "ReplayExecutions"}));
}

TEST_F(TwsGatewayOrders, ExecutionTimesCarryTheirZone) {
  // Three forms of time: a dash between date and time means UTC, a zone name at the end is
  // applied, and a time without either falls back to the gateway's zone.
  h_.Tws.Send({TwsMessages::ExecDetails(200, -1, Fill("E1", "20240102-15:30:00")),
               TwsMessages::ExecDetails(200, -1, Fill("E2", "20240102 16:30:05 US/Eastern")),
               TwsMessages::ExecDetails(200, -1, Fill("E3", "20240702 16:30:05"))});
  Drain();
  const Lines routed = h_.Routers.Lines();
  ASSERT_EQ(routed.size(), 3u);
  EXPECT_NE(routed[0].find("Time = 2024-01-02T15:30:00Z,"), std::string::npos) << routed[0];
  // US/Eastern is five hours behind UTC in January. The local time is kept and the offset
  // attached, not converted to UTC; the comma in the search text makes sure the whole offset
  // matches.
  EXPECT_NE(routed[1].find("Time = 2024-01-02T16:30:05-05:00,"), std::string::npos) << routed[1];
  // Without a zone name, the gateway's (Europe/Madrid here).
  EXPECT_NE(routed[2].find("Time = 2024-07-02T16:30:05+02:00,"), std::string::npos) << routed[2];
}

}  // namespace
