/*
 * Checks what the gateway asks for once TWS has named the accounts and the next order id, which
 * account it settles on, and how the answers become events and router calls. The fake's welcome is
 * set before connecting, since its messages and their order decide which requests follow. Exact
 * lists of request ids are compared, so an extra or reordered request fails a test. Where nothing
 * more should have been sent, Sync first pushes the exchange to a known point.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GatewayHarness.h"
#include "support/LogFileReader.h"
#include "support/TwsMessages.h"

using vc::test::CountLinesWith;
using vc::test::GatewayHarness;
using vc::test::TwsFields;
using vc::test::TwsMessages;
using Ids = std::vector<int>;
using Lines = std::vector<std::string>;

namespace {

constexpr int kReqPositions = 61;
constexpr int kReqAccountSummary = 62;
constexpr int kReqPnl = 92;
constexpr int kCancelPnl = 93;
constexpr int kReqAccountUpdates = 6;
constexpr int kPing = 105;

// Waits until the fake has as many requests of each id as the list holds.
void WaitForRequests(const GatewayHarness& h, const Ids& ids) {
  for (int id : ids) {
    // An id listed twice has to arrive twice. In the "order id first" case the account summary is
    // listed two times, so count is 2 and the wait is for index 1.
    const size_t count = static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
    ASSERT_TRUE(h.Tws.WaitForRequest(id, count - 1)) << id;
  }
}

// Once the reader has handled everything sent so far (a notice pushed last has arrived), a
// latency request goes out and is waited for: whatever the handlers sent has arrived before it.
void Sync(GatewayHarness& h) {
  // The number of earlier pings makes the notice text unique and is also the index of the next
  // ping: the first call sends "sync 0" and waits for ping 0, the second uses 1.
  const size_t pings = h.Tws.RequestsWithId(kPing).size();
  h.Tws.Send(TwsMessages::Error(-1, 2104, "sync " + std::to_string(pings)));
  ASSERT_TRUE(h.Events.WaitFor("message -1 2104 sync " + std::to_string(pings)));
  h.Gateway->MeasureLatency();
  ASSERT_TRUE(h.Tws.WaitForRequest(kPing, pings));
}

TEST(TwsGatewayAccount, AMainGatewayAsksForPositionsAndAccountFiguresOnceItHasBoth) {
  struct Case {
    std::string Name;
    std::vector<TwsFields> Welcome;
    Ids Requests;
  };
  const Case cases[] = {
      {"accounts first",
       {TwsMessages::ManagedAccounts("DU123456"), TwsMessages::NextValidId(1)},
       {kReqPositions, kReqAccountSummary, kReqPnl, kReqAccountUpdates}},
      // Without an account yet the figures go out without PnL, and again once it is known.
      {"order id first",
       {TwsMessages::NextValidId(1), TwsMessages::ManagedAccounts("DU123456")},
       {kReqPositions, kReqAccountSummary, kReqAccountUpdates, kCancelPnl, kReqAccountSummary,
        kReqPnl, kReqAccountUpdates}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GatewayHarness h;
    h.Tws.SetWelcome(c.Welcome);
    ASSERT_TRUE(h.ConnectAndWait());
    WaitForRequests(h, c.Requests);
    // Compares order as well as content; the wait above only ensures that enough requests of each
    // kind are there.
    EXPECT_EQ(h.RequestIds(), c.Requests);
    EXPECT_EQ(h.Gateway->Account(), "DU123456");
    // Looks at the last request of its kind, because in the second case the summary goes out
    // twice. Both rounds use the same fixed request id.
    EXPECT_EQ(h.Tws.RequestsWithId(kReqAccountSummary).back().Fields,
              (TwsFields{"1", "900000002", "All", "NetLiquidation,AvailableFunds,$LEDGER:USD"}));
    EXPECT_EQ(h.Tws.RequestsWithId(kReqPnl).back().Fields,
              (TwsFields{"900000003", "DU123456", ""}));
    EXPECT_EQ(h.Tws.RequestsWithId(kReqAccountUpdates).back().Fields,
              (TwsFields{"2", "1", "DU123456"}));
  }
}

TEST(TwsGatewayAccount, ADataOnlyGatewayAsksNothingAfterTheOrderId) {
  GatewayHarness h(200, "", true);
  ASSERT_TRUE(h.ConnectAndWait());
  // An absent request can only be checked after a later one has arrived: the ping is last on the
  // same socket, so anything sent earlier would be listed before it.
  Sync(h);
  EXPECT_EQ(h.RequestIds(), Ids{kPing});
}

TEST(TwsGatewayAccount, ManagedAccountsReplaceASavedAccountThatIsNotAmongThem) {
  struct Case {
    std::string Saved;
    std::string InUse;
    int Warnings;
  };
  // U9 is not among the accounts, so U1 replaces it with one warning. u2 matches U2 regardless of
  // case and keeps its saved spelling. An empty saved account takes the first one without a
  // warning.
  const Case cases[] = {{"U9", "U1", 1}, {"u2", "u2", 0}, {"", "U1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Saved);
    GatewayHarness h(200, c.Saved);
    // The list is trimmed, its empty entry dropped and repeats that differ in case removed: "U1,
    // U2,,u1" becomes U1 and U2.
    h.Tws.SetWelcome({TwsMessages::ManagedAccounts("U1, U2,,u1"), TwsMessages::NextValidId(1)});
    ASSERT_TRUE(h.ConnectAndWait());
    WaitForRequests(h, {kReqPositions, kReqAccountSummary, kReqPnl, kReqAccountUpdates});

    EXPECT_EQ(h.Gateway->ManagedAccounts(), (Lines{"U1", "U2"}));
    EXPECT_EQ(h.Gateway->Account(), c.InUse);
    EXPECT_EQ(CountLinesWith(h.LogLines(),
                             "La cuenta guardada U9 no pertenece a este Gateway (U1, U2): se usa "
                             "U1. Con una cuenta ajena la app no veia las posiciones ni el PnL"),
              c.Warnings);
    EXPECT_EQ(h.Tws.RequestsWithId(kReqPnl).back().Fields, (TwsFields{"900000003", c.InUse, ""}));

    // Told again once connected, with the account in use among them: nothing changes.
    h.Tws.Send(TwsMessages::ManagedAccounts("U1, U2,,u1"));
    Sync(h);
    // The ping of Sync is the one addition; the repeated account list set off no new
    // subscriptions.
    EXPECT_EQ(h.RequestIds(),
              (Ids{kReqPositions, kReqAccountSummary, kReqPnl, kReqAccountUpdates, kPing}));
  }
}

TEST(TwsGatewayAccount, AccountFiguresAndPositionsBecomeEvents) {
  GatewayHarness h;
  ASSERT_TRUE(h.ConnectAndWait());
  const TwsMessages::ContractFields mes{
      .ConId = 495512563, .Symbol = "MES", .SecType = "FUT", .LocalSymbol = "MESM4"};

  // Mixes messages that become events with others that are dropped. " +1.5e3 " is read as 1500,
  // while "1,234.5" with its thousands separator yields no event. Figures under request id
  // 700000001 do not belong to the gateway's subscriptions, and CashBalance is not passed on where
  // ExchangeRate is.
  h.Tws.Send({
      TwsMessages::AccountSummary(900000002, "DU123456", "NetLiquidation", " +1.5e3 ", "USD"),
      TwsMessages::AccountSummary(900000002, "DU123456", "AvailableFunds", "1,234.5", "USD"),
      TwsMessages::AccountSummary(700000001, "DU123456", "NetLiquidation", "9", "USD"),
      TwsMessages::AccountValue("ExchangeRate", "0.92", "EUR", "DU123456"),
      TwsMessages::AccountValue("CashBalance", "10", "USD", "DU123456"),
      TwsMessages::Pnl(900000003, -12.5, 30, 0),
      TwsMessages::Pnl(700000001, 1, 1, 1),
      TwsMessages::Position("DU123456", mes, "-2.7", 25062.5),
      TwsMessages::PositionEnd(),
  });

  // Sent last, so the messages before it have been handled when it shows up.
  ASSERT_TRUE(h.Events.WaitFor("positions loaded"));
  // The quantity -2.7 becomes -2: the fraction is cut toward zero, where rounding would give -3.
  EXPECT_EQ(
      h.Events.Lines(),
      (Lines{"state Connecting", "state Connected", "account DU123456 NetLiquidation 1500 USD",
             "account DU123456 ExchangeRate 0.92 EUR", "pnl -12.5 30 0",
             "TwsPosition { Account = DU123456, ConId = 495512563, Symbol = MES, "
             "LocalSymbol = MESM4, Quantity = -2, AverageCost = 25062.5 }",
             "positions loaded"}));
  // Of this batch the position alone goes to the order routers as well; account figures and PnL
  // stay events.
  EXPECT_EQ(h.Routers.Lines(), Lines{"OnPosition DU123456 495512563 -2 25062.5"});
}

}  // namespace
