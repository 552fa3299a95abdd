/*
 * Drives TwsOptionOrders against a fake TWS server and checks what goes over the wire, what the
 * caller's future holds and which updates follow. A submission connects if needed, looks up the
 * contract id of each leg, sends placeOrder and waits for the first decisive answer, which ends
 * the future; later statuses arrive as Updated signals on the reader thread. The fixture answers
 * contract lookups, while the tests set their own answer to placeOrder or leave it unanswered to
 * try the waits. Updates are written by one thread and read by another, so they go through a
 * locked log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "ibkr/options/TwsOptionOrders.h"
#include "support/CapturedLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TwsMessages.h"

namespace vc::ibkr {
namespace {

using namespace std::chrono_literals;
using core::OptionOrderLeg;
using core::OptionOrderPlan;
using core::OptionRight;
using core::StrategyLeg;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

constexpr int kPlaceOrder = 3;
constexpr int kCancelOrder = 4;
constexpr int kReqContractData = 9;

// Positions after the message id: placeOrder.
constexpr size_t kOrderIdField = 0;
constexpr size_t kConIdField = 1;
constexpr size_t kSymbolField = 2;
constexpr size_t kSecTypeField = 3;
constexpr size_t kExchangeField = 8;
constexpr size_t kCurrencyField = 10;
constexpr size_t kActionField = 15;
constexpr size_t kQuantityField = 16;
constexpr size_t kOrderTypeField = 17;
constexpr size_t kLimitField = 18;
constexpr size_t kTifField = 20;
constexpr size_t kAccountField = 22;
constexpr size_t kOrderRefField = 25;
constexpr size_t kComboCountField = 34;  // a "BAG" only; eight fields per leg follow
// reqContractDetails.
constexpr size_t kLookupIdField = 1;
constexpr size_t kLookupSymbolField = 3;
constexpr size_t kLookupExpiryField = 5;
constexpr size_t kLookupStrikeField = 6;
constexpr size_t kLookupRightField = 7;
constexpr size_t kLookupMultiplierField = 8;
constexpr size_t kLookupClassField = 13;

// The largest double as text, which stands in a message for a figure that was not given.
constexpr const char* kUnsetDouble = "1.7976931348623157E308";

StrategyLeg Leg(double strike, OptionRight right, int quantity) {
  return StrategyLeg{.Underlying = "SPX",
                     .Expiry = "20251219",
                     .TradingClass = "SPXW",
                     .Multiplier = 100,
                     .Right = right,
                     .Strike = strike,
                     .Quantity = quantity,
                     .Price = 1.5,
                     .SecType = "OPT",
                     .Exchange = "SMART",
                     .Currency = "USD"};
}

OptionOrderPlan Single(double strike, int contracts = 2) {
  return OptionOrderPlan{.Legs = {OptionOrderLeg{Leg(strike, OptionRight::Call, 1), 1, "BUY"}},
                         .Contracts = contracts,
                         .NaturalNetPerShare = 1.5};
}

// A put credit spread: sell the 5000 put, buy the 4950 put.
OptionOrderPlan Spread() {
  // The negative net is a credit per share. The tests pass their own limit, so -1.2 should not
  // turn up in an order.
  return OptionOrderPlan{.Legs = {OptionOrderLeg{Leg(5000, OptionRight::Put, -1), 1, "SELL"},
                                  OptionOrderLeg{Leg(4950, OptionRight::Put, 1), 1, "BUY"}},
                         .Contracts = 3,
                         .NaturalNetPerShare = -1.2};
}

// The contract id the fake gives an option: the strike, with 100,000 added for a put.
int ConIdOf(double strike, const std::string& right) {
  // The cast cuts off a fraction, so strikes must be whole to get distinct ids. The 5000 put
  // becomes 105000.
  return static_cast<int>(strike) + (right == "P" ? 100000 : 0);
}

int OrderIdOf(const TwsRequest& request) { return std::stoi(request.Fields[kOrderIdField]); }

TwsFields OpenOrder(int order_id, TwsMessages::OpenOrderFields fields) {
  fields.OrderId = order_id;
  return TwsMessages::OpenOrder(200, fields);
}

// The updates raised, with the thread that raised them.
class UpdateLog {
 public:
  // Both vectors grow under one lock, which keeps index i of one matching index i of the other.
  void Add(const OptionOrderUpdate& update) {
    std::lock_guard lock(mutex_);
    updates_.push_back(update);
    threads_.push_back(core::AppLog::CurrentThreadName());
  }
  std::vector<OptionOrderUpdate> Updates() const {
    std::lock_guard lock(mutex_);
    return updates_;
  }
  std::vector<std::string> Threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  // Polls every 2 ms without running an event loop and gives up after kFutureBound. It returns
  // true for more updates than asked for too, so tests that need an exact number compare the list
  // or its size afterwards.
  bool WaitForCount(size_t count) const {
    const auto end = std::chrono::steady_clock::now() + test::kFutureBound;
    while (Updates().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<OptionOrderUpdate> updates_;
  std::vector<std::string> threads_;
};

class TwsOptionOrdersTest : public testing::Test {
 protected:
  TwsOptionOrdersTest() {
    // Default answer to contract lookups; a test that registers its own handler replaces it. No
    // end message follows, so one contract record must be enough to settle a lookup.
    tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[kLookupIdField]);
      const double strike = std::stod(request.Fields[kLookupStrikeField]);
      const std::string& right = request.Fields[kLookupRightField];
      return std::vector<TwsFields>{TwsMessages::ContractData(
          id, {.Contract = {.ConId = ConIdOf(strike, right), .Symbol = "SPX", .SecType = "OPT"}})};
    });
  }

  // The first wait bounds opening the connection up to its first order id, the second the answer
  // to a request. Tests shorten the one they expect to run out. A port is given only to reach
  // something other than the fake.
  std::unique_ptr<TwsOptionOrders> Orders(TwsOptionOrderWaits waits = {10s, 10s},
                                          std::optional<int> port = std::nullopt) {
    auto orders = std::make_unique<TwsOptionOrders>(
        TwsConnectionSettings{"127.0.0.1", port.value_or(tws_.Port()), 1235, "DU777", "CME"},
        waits);
    // A direct connection runs the lambda on the emitting thread. With a queued one the recorded
    // name would be the test's thread, and updates would sit waiting until that thread ran its
    // event loop, which WaitForCount does not do.
    QObject::connect(
        orders.get(), &TwsOptionOrders::Updated, orders.get(),
        [this](const OptionOrderUpdate& update) { updates_.Add(update); }, Qt::DirectConnection);
    return orders;
  }

  static OptionOrderOutcome OutcomeOf(const QFuture<OptionOrderOutcome>& future) {
    // An unfinished future gives a default outcome, since result() would block without limit. A
    // failed one rethrows its exception here, so failures are read with FailureOf instead.
    EXPECT_TRUE(test::WaitFinished(future));
    return future.isFinished() ? future.result() : OptionOrderOutcome{};
  }

  test::CapturedLog log_;
  test::FakeTws tws_;
  UpdateLog updates_;
};

TEST_F(TwsOptionOrdersTest, AWhatIfCheckReturnsTheFiguresAndTheWarning) {
  struct Case {
    std::string Commission;
    std::string Warning;
    std::optional<double> ExpectedCommission;
    std::string ExpectedMessage;
  };
  // A warning of blanks alone counts as none and gives the stock acceptance text, while a real one
  // becomes the message without refusing the order. The unset commission must come out empty, not
  // as a huge number.
  const std::vector<Case> cases{
      {"2.5", "   ", 2.5, "IBKR acepta la orden"},
      {kUnsetDouble, "Margen insuficiente", std::nullopt, "Margen insuficiente"},
  };
  for (const Case& c : cases) {
    tws_.OnRequest(kPlaceOrder, [&c](const TwsRequest& request) {
      return std::vector<TwsFields>{
          OpenOrder(OrderIdOf(request), {.WhatIf = true,
                                         .Status = "PreSubmitted",
                                         .InitMarginChange = "1250.5",
                                         .MaintMarginChange = "1000",
                                         .CommissionAndFees = c.Commission,
                                         .MarginCurrency = "USD",
                                         .WarningText = c.Warning})};
    });
    // A new object each round opens its own connection, so both orders get id 1 and the log line
    // below appears twice.
    std::unique_ptr<TwsOptionOrders> orders = Orders();
    QFuture<OptionOrderOutcome> future = orders->SubmitAsync(Single(5000), 1.25, true);
    // Continued off the connection's own threads.
    QFuture<std::string> thread =
        future.then([](const OptionOrderOutcome&) { return core::AppLog::CurrentThreadName(); });
    const OptionOrderOutcome outcome = OutcomeOf(future);
    EXPECT_EQ(outcome, (OptionOrderOutcome{1, true, "PreSubmitted", c.ExpectedMessage,
                                           c.ExpectedCommission, "1250.5", "1000", "USD"}));
    EXPECT_TRUE(orders->IsConnected());
    ASSERT_TRUE(test::WaitFinished(thread));
    // A continuation attached without a context runs on the thread that finishes the future, or on
    // the attaching thread if it has already finished. Neither may be one of these two, because a
    // caller's code that blocks there could hold up the connection.
    EXPECT_NE(thread.result(), "TWS option orders reader");
    EXPECT_NE(thread.result(), "TWS option orders");
  }

  const std::vector<TwsRequest> sent = tws_.RequestsWithId(kPlaceOrder);
  ASSERT_EQ(sent.size(), 2u);
  const TwsFields& order = sent[0].Fields;
  EXPECT_EQ(sent[0].ClientId, 1235);
  EXPECT_EQ(order[kConIdField], "5000");
  EXPECT_EQ(order[kExchangeField], "SMART");
  EXPECT_EQ(order[kActionField], "BUY");
  EXPECT_EQ(order[kQuantityField], "2");
  EXPECT_EQ(order[kOrderTypeField], "LMT");
  // The limit is the argument of SubmitAsync; the leg price and the natural net are both 1.5 and
  // must not be used.
  EXPECT_EQ(order[kLimitField], "1.25");
  EXPECT_EQ(order[kTifField], "DAY");
  EXPECT_EQ(order[kAccountField], "DU777");
  EXPECT_EQ(order[kOrderRefField], "KVO");
  EXPECT_EQ(log_.Count("ORDEN OPCIONES what-if: id 1 compra 2 SPX 20251219 5000C BUY 2 lmt 1.25"),
            2);
}

TEST_F(TwsOptionOrdersTest, ARealOrderIsSentAndFollowedThroughItsStatus) {
  tws_.OnRequest(kPlaceOrder, [](const TwsRequest& request) {
    const int id = OrderIdOf(request);
    // The OpenOrder settles the future and raises no update, so the only entry in the log is the
    // fill that follows: 2 filled, 0 remaining, at 1.2.
    return std::vector<TwsFields>{OpenOrder(id, {.Status = "Submitted"}),
                                  TwsMessages::OrderStatus(id, "Filled", 2, 0, 1.2)};
  });
  std::unique_ptr<TwsOptionOrders> orders = Orders();
  EXPECT_EQ(OutcomeOf(orders->SubmitAsync(Single(5000), 1.25, false)),
            (OptionOrderOutcome{1, true, "Submitted", "Orden enviada a IBKR"}));
  ASSERT_TRUE(updates_.WaitForCount(1));
  EXPECT_EQ(updates_.Updates(), (std::vector<OptionOrderUpdate>{{1, "Filled", 2, 1.2}}));
  EXPECT_EQ(updates_.Threads(), std::vector<std::string>{"TWS option orders reader"});
  EXPECT_EQ(log_.Count("ORDEN OPCIONES REAL: id 1 compra 2 SPX 20251219 5000C BUY 2 lmt 1.25"), 1);

  orders->Cancel(1);
  const std::optional<TwsRequest> cancel = tws_.WaitForRequest(kCancelOrder);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->Fields[0], "1");
  EXPECT_EQ(log_.Count("ORDEN OPCIONES cancelada: id 1"), 1);

  // A cancellation that cannot be sent says nothing about the order at IBKR.
  tws_.CloseClient(1235);
  // The close is noticed with some delay. Cancelling before that could still send the request and
  // miss the case being tested.
  ASSERT_TRUE(test::RunEventsUntil([&] { return !orders->IsConnected(); }));
  orders->Cancel(1);
  EXPECT_EQ(log_.Count("Gateway opciones id 1 codigo 504"), 1);
  EXPECT_EQ(updates_.Updates().size(), 1u);
}

TEST_F(TwsOptionOrdersTest, BrokerErrorsRejectOrCancelAndNoticesOnlyLog) {
  std::unique_ptr<TwsOptionOrders> orders = Orders();
  // 201 before any other answer rejects the submission itself.
  tws_.OnRequest(kPlaceOrder, [](const TwsRequest& request) {
    return std::vector<TwsFields>{
        TwsMessages::Error(OrderIdOf(request), 201, "Order rejected - margin")};
  });
  // A refusal by the broker is an outcome with its second field false, not a failed future. The
  // same error also raises an update, in which the status reads Rejected rather than Rechazada.
  EXPECT_EQ(OutcomeOf(orders->SubmitAsync(Single(5000), 1.25, false)),
            (OptionOrderOutcome{1, false, "Rechazada", "Order rejected - margin"}));
  ASSERT_TRUE(updates_.WaitForCount(1));
  EXPECT_EQ(updates_.Updates().back(), (OptionOrderUpdate{1, "Rejected", 0, 0}));

  // Notices with the order's id neither reject nor end the wait; 202 later cancels it.
  tws_.OnRequest(kPlaceOrder, [](const TwsRequest& request) {
    const int id = OrderIdOf(request);
    return std::vector<TwsFields>{TwsMessages::Error(id, 2104, "Market data farm is OK"),
                                  TwsMessages::Error(id, 399, "Order message: warning"),
                                  OpenOrder(id, {.Status = "PreSubmitted"})};
  });
  EXPECT_EQ(OutcomeOf(orders->SubmitAsync(Single(5000), 1.25, false)),
            (OptionOrderOutcome{2, true, "PreSubmitted", "Orden enviada a IBKR"}));
  // The notices arrived ahead of the OpenOrder that settled the outcome, so they have been handled
  // by now and no pause is needed to see that they raised nothing.
  EXPECT_EQ(updates_.Updates().size(), 1u);
  tws_.Send(TwsMessages::Error(2, 202, "Order Canceled - reason:"));
  ASSERT_TRUE(updates_.WaitForCount(2));
  EXPECT_EQ(updates_.Updates().back(), (OptionOrderUpdate{2, "Cancelled", 0, 0}));
  EXPECT_EQ(log_.Count("Gateway opciones id 2 codigo 2104: Market data farm is OK"), 1);
  EXPECT_EQ(log_.Count("Gateway opciones id 2 codigo 399: Order message: warning"), 1);
  EXPECT_EQ(log_.Count("Gateway opciones id 2 codigo 202: Order Canceled - reason:"), 1);
}

TEST_F(TwsOptionOrdersTest, WithoutAnAnswerTheOutcomeSaysSoAndALateAnswerStillCounts) {
  // placeOrder has no handler here, so the 200 ms wait runs out for both orders, while the lookup
  // is still answered by the fixture.
  std::unique_ptr<TwsOptionOrders> orders = Orders({10s, 200ms});
  EXPECT_EQ(OutcomeOf(orders->SubmitAsync(Single(5000), 1.25, true)),
            (OptionOrderOutcome{1, false, "Sin respuesta", "IBKR no respondió a la validación"}));
  // A real order may still be working at IBKR: it stays accepted, so it is never sent twice.
  EXPECT_EQ(OutcomeOf(orders->SubmitAsync(Single(5000), 1.25, false)),
            (OptionOrderOutcome{
                2, true, "Sin respuesta",
                "IBKR no ha confirmado la orden todavía: míralo en TWS antes de reenviarla"}));
  // The second future has already finished, but the order is still followed: the status reaches
  // listeners as an update.
  tws_.Send(TwsMessages::OrderStatus(2, "Submitted", 0, 2, 0));
  ASSERT_TRUE(updates_.WaitForCount(1));
  EXPECT_EQ(updates_.Updates(), (std::vector<OptionOrderUpdate>{{2, "Submitted", 0, 0}}));
}

TEST_F(TwsOptionOrdersTest, TwoLegsGoAsABagAndEachLegIsLookedUpOnce) {
  tws_.OnRequest(kPlaceOrder, [](const TwsRequest& request) {
    return std::vector<TwsFields>{OpenOrder(OrderIdOf(request), {.Status = "Submitted"})};
  });
  std::unique_ptr<TwsOptionOrders> orders = Orders();
  EXPECT_EQ(OutcomeOf(orders->SubmitAsync(Spread(), -1.1, false)).Message, "Orden enviada a IBKR");
  EXPECT_EQ(OutcomeOf(orders->SubmitAsync(Spread(), -1.05, false)).Message, "Orden enviada a IBKR");

  const std::vector<TwsRequest> lookups = tws_.RequestsWithId(kReqContractData);
  // Two submissions of two legs need two lookups, not four: the contract ids are kept between
  // submissions.
  ASSERT_EQ(lookups.size(), 2u);
  const TwsFields& lookup = lookups[0].Fields;
  // Lookup ids start far above order ids such as 1 and 2, since an error reply carries nothing but
  // an id to tell which request it belongs to.
  EXPECT_EQ(lookup[kLookupIdField], "720000001");
  EXPECT_EQ(lookup[kLookupSymbolField], "SPX");
  EXPECT_EQ(lookup[kLookupExpiryField], "20251219");
  EXPECT_EQ(lookup[kLookupStrikeField], "5000");
  EXPECT_EQ(lookup[kLookupRightField], "P");
  EXPECT_EQ(lookup[kLookupMultiplierField], "100");
  EXPECT_EQ(lookup[kLookupClassField], "SPXW");
  EXPECT_EQ(lookups[1].Fields[kLookupStrikeField], "4950");

  const std::vector<TwsRequest> sent = tws_.RequestsWithId(kPlaceOrder);
  ASSERT_EQ(sent.size(), 2u);
  const TwsFields& bag = sent[0].Fields;
  EXPECT_EQ(bag[kConIdField], "0");
  EXPECT_EQ(bag[kSymbolField], "SPX");
  EXPECT_EQ(bag[kSecTypeField], "BAG");
  EXPECT_EQ(bag[kExchangeField], "SMART");
  EXPECT_EQ(bag[kCurrencyField], "USD");
  // The bag itself is bought even for a credit. Direction lies in the actions of the legs, and the
  // credit in the negative limit.
  EXPECT_EQ(bag[kActionField], "BUY");
  EXPECT_EQ(bag[kQuantityField], "3");
  EXPECT_EQ(bag[kLimitField], "-1.1");
  ASSERT_EQ(bag[kComboCountField], "2");
  // With the count at 34 and eight fields per leg, the action of the second leg is at 34 + 1 + 8 *
  // 1 + 2 = 45.
  const auto leg = [&bag](size_t index, size_t field) {
    return bag[kComboCountField + 1 + 8 * index + field];
  };
  EXPECT_EQ(std::vector<std::string>({leg(0, 0), leg(0, 1), leg(0, 2), leg(0, 3)}),
            std::vector<std::string>({"105000", "1", "SELL", "SMART"}));
  EXPECT_EQ(std::vector<std::string>({leg(1, 0), leg(1, 1), leg(1, 2), leg(1, 3)}),
            std::vector<std::string>({"104950", "1", "BUY", "SMART"}));
}

TEST_F(TwsOptionOrdersTest, ALookupFailureOrSilenceSendsNothing) {
  std::unique_ptr<TwsOptionOrders> orders = Orders({10s, 200ms});
  tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
    return std::vector<TwsFields>{TwsMessages::Error(std::stoi(request.Fields[kLookupIdField]), 200,
                                                     "No security definition")};
  });
  EXPECT_EQ(test::FailureOf(orders->SubmitAsync(Single(5000), 1.25, true)),
            "IBKR no encontró el contrato: No security definition");
  tws_.OnRequest(kReqContractData, [](const TwsRequest&) { return std::vector<TwsFields>{}; });
  // Same leg as before: the failed lookup was not kept, so it is asked again, and silence until
  // the 200 ms run out gives a message that names the contract instead.
  EXPECT_EQ(test::FailureOf(orders->ResolveAsync(Leg(5000, OptionRight::Call, 1))),
            "IBKR no encontró el contrato SPX 20251219 5000");
  EXPECT_TRUE(tws_.RequestsWithId(kPlaceOrder).empty());
}

TEST_F(TwsOptionOrdersTest, ASecondSubmissionWaitsForTheFirstOutcome) {
  std::unique_ptr<TwsOptionOrders> orders = Orders();
  // Both are submitted without waiting, and placeOrder has no handler, so the first stays open
  // until the test answers it.
  QFuture<OptionOrderOutcome> first = orders->SubmitAsync(Single(5000), 1.25, false);
  QFuture<OptionOrderOutcome> second = orders->SubmitAsync(Single(5050), 2.5, false);
  ASSERT_TRUE(tws_.WaitForRequest(kPlaceOrder, 0));
  // However long the first waits for its answer, the second has not gone out.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(tws_.RequestsWithId(kPlaceOrder).size(), 1u);
  EXPECT_FALSE(second.isFinished());

  tws_.Send(OpenOrder(1, {.Status = "Submitted"}));
  EXPECT_EQ(OutcomeOf(first).Status, "Submitted");
  const std::optional<TwsRequest> next = tws_.WaitForRequest(kPlaceOrder, 1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Fields[kConIdField], "5050");
  tws_.Send(OpenOrder(2, {.Status = "PreSubmitted"}));
  EXPECT_EQ(OutcomeOf(second).Status, "PreSubmitted");
}

TEST_F(TwsOptionOrdersTest, AConnectionThatDoesNotOpenOrHandsOutNoIdFails) {
  int closed_port = 0;
  {
    // The fake is destroyed at the end of this block, which leaves a port number that was just in
    // use and now refuses connections.
    test::FakeTws gone;
    closed_port = gone.Port();
  }
  std::unique_ptr<TwsOptionOrders> refused = Orders({10s, 10s}, closed_port);
  EXPECT_EQ(test::FailureOf(refused->SubmitAsync(Single(5000), 1.25, true)),
            "No se pudo abrir la conexión de órdenes de opciones con el Gateway");
  EXPECT_FALSE(refused->IsConnected());

  // This welcome lacks the next valid id. The connection opens, but without an id no order can be
  // numbered, so the 200 ms wait ends in failure and the connection is closed again.
  tws_.SetWelcome({TwsMessages::ManagedAccounts("DU777")});
  std::unique_ptr<TwsOptionOrders> silent = Orders({200ms, 10s});
  EXPECT_EQ(
      test::FailureOf(silent->SubmitAsync(Single(5000), 1.25, true)),
      "El Gateway no respondió a la conexión de órdenes de opciones; ¿está su clientId en uso?");
  EXPECT_FALSE(silent->IsConnected());
  EXPECT_TRUE(tws_.RequestsWithId(kPlaceOrder).empty());

  // A connection that closed is opened again by the next submission.
  tws_.SetWelcome({TwsMessages::NextValidId(40)});
  tws_.OnRequest(kPlaceOrder, [](const TwsRequest& request) {
    return std::vector<TwsFields>{OpenOrder(OrderIdOf(request), {.Status = "Submitted"})};
  });
  EXPECT_EQ(OutcomeOf(silent->SubmitAsync(Single(5000), 1.25, false)).OrderId, 40);
  tws_.CloseClient(1235);
  ASSERT_TRUE(test::RunEventsUntil([&] { return !silent->IsConnected(); }));
  // The new connection hands out 40 again, and numbering follows it rather than going on from 41.
  EXPECT_EQ(OutcomeOf(silent->SubmitAsync(Single(5000), 1.25, false)).OrderId, 40);
  // Three connections, all from the second object: the one without an id and the two that got 40.
  // The refused one went to another port.
  EXPECT_EQ(tws_.ClientsSeen(), 3);
}

}  // namespace
}  // namespace vc::ibkr
