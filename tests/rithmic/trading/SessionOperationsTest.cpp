/*
 * Checks the operations a user can ask of a session: placing, moving and cancelling orders,
 * break-even and closing everything. Each returns a future; a refusal is its failure, whose text
 * FailureOf gives, and an empty text means success. The tests then compare the requests the order
 * plant received, template 312 for new orders, 314 for changes and 316 for cancels, with the log
 * and the published book. Operations need an armed session, and orders placed in the fake book
 * beforehand get the ids 1, 2, 3 in the order they were added.
 */
#include "SessionFixture.h"
#include "core/util/Utf8.h"
#include "rithmic/proto/request_cancel_order.pb.h"
#include "rithmic/proto/request_modify_order.pb.h"
#include "rithmic/proto/request_new_order.pb.h"
#include "rithmic/proto/response_new_order.pb.h"

namespace vc::rithmic::test {
namespace {

constexpr int kStopMarket = 4;
constexpr const char* kDisarmed = "Operativa real desactivada";
// The 5 is the default maximum that the fixture's Start() and Armed() pass on; a test with another
// maximum would need another text.
constexpr const char* kTooMany = "Cantidad no permitida: el máximo por orden es 5";
constexpr const char* kExternal =
    "La orden es de otra plataforma conectada a Rithmic: gestiónala allí, desde aquí no se puede "
    "cancelar ni mover";

TEST_F(SessionTest, EveryOperationIsRefusedWhileDisarmedBeforeAnythingElse) {
  book_.SetPosition({.Net = 1, .Average = 5000, .Buys = 1});
  // An own order with id 1, so cancelling and moving it below can only fail because of the switch.
  book_.AddOrder({.Tag = "KVX~1-1", .Sell = true, .Price = 5010});
  RithmicTradingSession& session = Start();
  ASSERT_EQ(session.Latest()->Orders->size(), 1U);

  // The quantity is wrong too: the switch is checked first.
  EXPECT_EQ(FailureOf(session.PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, 0, false,
                                         std::nullopt)),
            kDisarmed);
  EXPECT_EQ(FailureOf(session.CancelAsync(1)), kDisarmed);
  EXPECT_EQ(FailureOf(session.ModifyAsync(1, 5011)), kDisarmed);
  EXPECT_EQ(FailureOf(session.BreakEvenAsync(5005, 5005.25, 0)), kDisarmed);
  EXPECT_EQ(FailureOf(session.CloseAllAsync()), kDisarmed);
  EXPECT_TRUE(Sent(312).empty());
  EXPECT_TRUE(Sent(314).empty());
  EXPECT_TRUE(Sent(316).empty());
}

TEST_F(SessionTest, QuantitiesFromOneToTheMaximumAreAccepted) {
  RithmicTradingSession& session = Armed();
  // Both sides of the range: 0 and -1 below it, 6 just above the maximum of 5. Too small a
  // quantity gets the same text as too large a one.
  for (const int32_t quantity : {0, -1, 6}) {
    EXPECT_EQ(FailureOf(session.PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, quantity,
                                           false, std::nullopt)),
              kTooMany)
        << quantity;
  }
  EXPECT_EQ(FailureOf(session.PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, 5, false,
                                         std::nullopt)),
            "");
  // One request in all, so the three refused quantities never reached the gateway.
  ASSERT_EQ(Sent(312).size(), 1U);
  EXPECT_EQ(As<rti::RequestNewOrder>(Sent(312).front()).quantity(), 5);
}

TEST_F(SessionTest, APriceBetweenTicksIsRoundedInTheRequestTheLogAndTheResult) {
  RithmicTradingSession& session = Armed();
  // 5000.125 lies exactly between the ticks 5000 and 5000.25 and goes up to 5000.25.
  QFuture<core::Order> placed =
      session.PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000.125, 1, false, "abc");
  ASSERT_EQ(FailureOf(placed), "");
  EXPECT_DOUBLE_EQ(As<rti::RequestNewOrder>(Sent(312).front()).price(), 5000.25);
  EXPECT_EQ(LogLinesWith("ORDEN REAL RITHMIC: Buy Limit 1 @ 5000.25 (ESZ6)"), 1);
  // The working order the reread found.
  const core::Order order = placed.result();
  EXPECT_DOUBLE_EQ(order.Price, 5000.25);
  EXPECT_EQ(order.OrderId, 1);
  EXPECT_EQ(order.StrategyKey, "abc");
  EXPECT_FALSE(order.External);
  EXPECT_EQ(session.Latest()->Orders->size(), 1U);
}

TEST_F(SessionTest, NewOrdersCarryThePriceFieldsOfTheirKindAndFillAtOnceAtMarket) {
  // The price at which the fake fills the market order below.
  book_.SetMarketPrice(5002.5);
  RithmicTradingSession& session = Armed();
  ASSERT_EQ(FailureOf(session.PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, 1, false,
                                         std::nullopt)),
            "");
  // The last flag marks the stop as protective, which shows only in its tag, "KVX-BE~" instead of
  // "KVX~".
  ASSERT_EQ(FailureOf(session.PlaceAsync(core::Side::Sell, core::OrderKind::Stop, 4990, 2, true,
                                         std::nullopt)),
            "");
  QFuture<core::Order> market =
      session.PlaceAsync(core::Side::Buy, core::OrderKind::Market, 0, 3, false, "hedge");
  ASSERT_EQ(FailureOf(market), "");

  const std::vector<FakeRithmicReceived> sent = Sent(312);
  ASSERT_EQ(sent.size(), 3U);
  // A limit carries only the price, a stop only the trigger and a market order neither. Price is
  // compared with whichever field the kind uses; for the market order that is the unset price,
  // which reads as 0.
  const struct {
    int TransactionType;
    int PriceType;
    bool HasPrice;
    bool HasTrigger;
    double Price;
    std::string TagStart;
  } expected[] = {
      {rti::RequestNewOrder::BUY, rti::RequestNewOrder::LIMIT, true, false, 5000, "KVX~"},
      {rti::RequestNewOrder::SELL, rti::RequestNewOrder::STOP_MARKET, false, true, 4990, "KVX-BE~"},
      {rti::RequestNewOrder::BUY, rti::RequestNewOrder::MARKET, false, false, 0, "KVX:hedge~"},
  };
  for (size_t i = 0; i < sent.size(); ++i) {
    const auto& request = As<rti::RequestNewOrder>(sent[i]);
    EXPECT_EQ(request.transaction_type(), expected[i].TransactionType) << i;
    EXPECT_EQ(request.price_type(), expected[i].PriceType) << i;
    EXPECT_EQ(request.has_price(), expected[i].HasPrice) << i;
    EXPECT_EQ(request.has_trigger_price(), expected[i].HasTrigger) << i;
    EXPECT_DOUBLE_EQ(expected[i].HasTrigger ? request.trigger_price() : request.price(),
                     expected[i].Price)
        << i;
    // Only the start is compared; what follows the tilde is left open.
    EXPECT_TRUE(request.user_tag().starts_with(expected[i].TagStart)) << request.user_tag();
    EXPECT_EQ(request.duration(), rti::RequestNewOrder::DAY);
    EXPECT_EQ(request.manual_or_auto(), rti::RequestNewOrder::MANUAL);
    EXPECT_EQ(request.trade_route(), "Rithmic-SIM");
    EXPECT_EQ(request.symbol(), "ESZ6");
    EXPECT_EQ(request.exchange(), "CME");
    EXPECT_EQ(request.account_id(), "ACC-1");
    EXPECT_EQ(request.fcm_id(), "FCM1");
    EXPECT_EQ(request.ib_id(), "IB1");
  }

  // The market order filled at once: never in the book, reported, and the position follows.
  const core::Order filled = market.result();
  EXPECT_EQ(filled.Kind, core::OrderKind::Market);
  EXPECT_EQ(filled.Quantity, 3);
  EXPECT_EQ(filled.OrderId, 3);  // the two resting orders took 1 and 2
  // The order handed back for an immediate fill has no strategy key, though its tag was sent with
  // one. The key arrives with the execution report instead.
  EXPECT_EQ(filled.StrategyKey, std::nullopt);
  ASSERT_TRUE(executions_.WaitForCount(1));
  EXPECT_EQ(executions_.Values().front().StrategyKey, "hedge");
  EXPECT_DOUBLE_EQ(executions_.Values().front().Price, 5002.5);
  EXPECT_TRUE(PositionShows(3));
  EXPECT_TRUE(OrderCountShows(2));
}

TEST_F(SessionTest, PlacingWhileTheOrderPlantReconnectsIsRefusedWithoutLogOrRequest) {
  RithmicTradingSession& session = Armed();
  // Refusing comes before dropping: the other way round the plant could log in again before the
  // refusal takes effect.
  fake_.SetRefuseConnections(true);
  fake_.DropConnections(kSessionOrderPlant);
  ASSERT_TRUE(Eventually([&] { return !account_->OrderPlant()->LoggedIn(); }));
  EXPECT_EQ(FailureOf(session.PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, 1, false,
                                         std::nullopt)),
            "Rithmic no acepta la orden: la sesión de órdenes está desconectada y reconectando. "
            "Si se repite, hay otra sesión abierta con el mismo usuario");
  EXPECT_TRUE(Sent(312).empty());
  // The connection is checked before the order is logged, so the log names no real order that was
  // never sent.
  EXPECT_EQ(LogLinesWith("ORDEN REAL RITHMIC"), 0);
}

TEST_F(SessionTest, AGatewayErrorBecomesARefusalQuotingItsFirst160Characters) {
  std::string words;
  // Each letter is one UTF-16 unit but two bytes in UTF-8, so a cut counted in bytes would end
  // elsewhere. The text before the words takes 31 units, which leaves room for 129 of the 300
  // letters; 129 bytes would end in the middle of one.
  for (int i = 0; i < 300; ++i) words += "ñ";
  // Replaces the fake's usual answer to new orders on the order plant. The first code is the error
  // number and the second its text, and the session joins them with a bar.
  fake_.OnRequest(
      312,
      [words](const FakeRithmicReceived&) {
        auto answer = std::make_shared<rti::ResponseNewOrder>();
        answer->set_template_id(313);
        answer->add_rp_code("3");
        answer->add_rp_code(words);
        return std::vector<FakeRithmic::Reply>{answer};
      },
      kSessionOrderPlant);
  RithmicTradingSession& session = Armed();
  const std::string quoted = "Rithmic devolvio un error: 3 | " + words;
  EXPECT_EQ(FailureOf(session.PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 5000, 1, false,
                                         std::nullopt)),
            "Rithmic no acepta la orden: " + core::Utf16Prefix(quoted, 160));
  EXPECT_EQ(core::Utf16Length(core::Utf16Prefix(quoted, 160)), 160U);
  EXPECT_EQ(LogLinesWith("Rithmic no aceptó la orden"), 1);
}

TEST_F(SessionTest, MovingAndCancellingTouchOnlyOwnOrdersWithTheirKindsFields) {
  book_.AddOrder({.BasketId = "B1",
                  .Tag = "KVX~1-1",
                  .Sell = true,
                  .PriceType = kStopMarket,
                  .TriggerPrice = 4990,
                  .Quantity = 2});
  book_.AddOrder({.BasketId = "B2", .Tag = "KVX~1-2", .Sell = true, .Price = 5010, .Quantity = 3});
  book_.AddOrder({.BasketId = "B3", .Price = 4980});
  RithmicTradingSession& session = Armed();

  // 4991.1 is no tick price and goes to the nearest one, 4991, in both the request and the log.
  ASSERT_EQ(FailureOf(session.ModifyAsync(1, 4991.1)), "");
  ASSERT_EQ(FailureOf(session.ModifyAsync(2, 5011)), "");
  const std::vector<FakeRithmicReceived> moves = Sent(314);
  ASSERT_EQ(moves.size(), 2U);
  const auto& stop = As<rti::RequestModifyOrder>(moves[0]);
  EXPECT_EQ(stop.basket_id(), "B1");
  EXPECT_EQ(stop.price_type(), rti::RequestModifyOrder::STOP_MARKET);
  EXPECT_DOUBLE_EQ(stop.trigger_price(), 4991);
  // The field of the other kind must be absent, not zero. The quantity, by contrast, is sent along
  // unchanged, although only the price moves.
  EXPECT_FALSE(stop.has_price());
  EXPECT_EQ(stop.quantity(), 2);
  EXPECT_EQ(stop.manual_or_auto(), rti::RequestModifyOrder::MANUAL);
  const auto& limit = As<rti::RequestModifyOrder>(moves[1]);
  EXPECT_EQ(limit.price_type(), rti::RequestModifyOrder::LIMIT);
  EXPECT_DOUBLE_EQ(limit.price(), 5011);
  EXPECT_FALSE(limit.has_trigger_price());
  EXPECT_EQ(limit.quantity(), 3);
  EXPECT_EQ(LogLinesWith("MUEVE ORDEN REAL RITHMIC KVX~1-1 a 4991"), 1);

  EXPECT_EQ(FailureOf(session.ModifyAsync(3, 4981)), kExternal);
  EXPECT_EQ(FailureOf(session.CancelAsync(3)), kExternal);
  // An id that is not in the book counts as already gone: the call succeeds and sends nothing.
  EXPECT_EQ(FailureOf(session.CancelAsync(99)), "");
  ASSERT_EQ(FailureOf(session.CancelAsync(2)), "");
  const std::vector<FakeRithmicReceived> cancels = Sent(316);
  // Only the cancel of order 2 was sent, none for the external order or the unknown id.
  ASSERT_EQ(cancels.size(), 1U);
  EXPECT_EQ(As<rti::RequestCancelOrder>(cancels[0]).basket_id(), "B2");
  EXPECT_EQ(As<rti::RequestCancelOrder>(cancels[0]).manual_or_auto(),
            rti::RequestCancelOrder::MANUAL);
  EXPECT_EQ(LogLinesWith("CANCELA ORDEN REAL RITHMIC KVX~1-2"), 1);
  EXPECT_TRUE(OrderCountShows(2));
}

TEST_F(SessionTest, BreakEvenPlacesAProtectiveStopForTheWholePositionOrMovesTheOwnStops) {
  book_.SetPosition({.Net = 2, .Average = 5000, .Buys = 2});
  RithmicTradingSession& session = Armed();
  // The stop goes to the average price plus the last argument in ticks. With 0 ticks that is 5000,
  // for the whole position of 2.
  QFuture<core::BreakEvenResult> placed = session.BreakEvenAsync(5005, 5005.25, 0);
  ASSERT_EQ(FailureOf(placed), "");
  EXPECT_EQ(placed.result(), core::BreakEvenResult::Applied);
  ASSERT_EQ(Sent(312).size(), 1U);
  const auto& request = As<rti::RequestNewOrder>(Sent(312).front());
  EXPECT_EQ(request.transaction_type(), rti::RequestNewOrder::SELL);
  EXPECT_EQ(request.price_type(), rti::RequestNewOrder::STOP_MARKET);
  EXPECT_DOUBLE_EQ(request.trigger_price(), 5000);
  EXPECT_EQ(request.quantity(), 2);
  EXPECT_TRUE(request.user_tag().starts_with("KVX-BE~"));

  // The stop now rests below the new break-even price: it moves, resized to the position.
  book_.PushPosition({.Net = 3, .Average = 5001, .Buys = 3});
  // Break-even works from the session's own position, so the new size and average must have
  // arrived first.
  ASSERT_TRUE(PositionShows(3));
  QFuture<core::BreakEvenResult> moved = session.BreakEvenAsync(5006, 5006.25, 1);
  ASSERT_EQ(FailureOf(moved), "");
  EXPECT_EQ(moved.result(), core::BreakEvenResult::Applied);
  // The growth alone did not touch the protective stop; this one request comes from the break-even
  // call. It sets both the trigger, 5001 plus one tick of 0.25, and the quantity, from 2 to 3.
  ASSERT_EQ(Sent(314).size(), 1U);
  const auto& move = As<rti::RequestModifyOrder>(Sent(314).front());
  EXPECT_DOUBLE_EQ(move.trigger_price(), 5001.25);
  EXPECT_EQ(move.quantity(), 3);
  EXPECT_EQ(LogLinesWith("BREAK EVEN REAL RITHMIC: se mueve el stop KVX-BE~"), 1);

  // Nothing to do: the planner's answer, nothing sent.
  EXPECT_EQ(session.BreakEvenAsync(std::nullopt, std::nullopt, 0).result(),
            core::BreakEvenResult::NoQuote);
  // Still the one new order and the one change from before.
  EXPECT_EQ(Sent(312).size() + Sent(314).size(), 2U);
}

TEST_F(SessionTest, BreakEvenAboveTheMaximumIsRefusedWithTheQuantityText) {
  // 7 contracts are more than the maximum of 5. The stop is refused as a whole, not placed for a
  // part of the position.
  book_.SetPosition({.Net = 7, .Average = 5000, .Buys = 7});
  RithmicTradingSession& session = Armed();
  EXPECT_EQ(FailureOf(session.BreakEvenAsync(5005, 5005.25, 0)), kTooMany);
  EXPECT_TRUE(Sent(312).empty());
}

TEST_F(SessionTest, CloseAllCancelsTheOwnOrdersAndClosesAtMarketWhateverTheMaximum) {
  // A short of 7 has to be bought back with 7, more than an ordinary order may have. Closing is
  // exempt from the maximum, so that a large position can still be left.
  book_.SetPosition({.Net = -7, .Average = 5000, .Sells = 7});
  book_.AddOrder({.BasketId = "B1", .Tag = "KVX~1-1", .Sell = true, .Price = 5010, .Quantity = 7});
  book_.AddOrder({.BasketId = "B2", .Price = 4980});
  RithmicTradingSession& session = Armed();
  ASSERT_EQ(session.CurrentQuantity(), -7);

  ASSERT_EQ(FailureOf(session.CloseAllAsync()), "");
  ASSERT_EQ(Sent(316).size(), 1U);
  EXPECT_EQ(As<rti::RequestCancelOrder>(Sent(316).front()).basket_id(), "B1");
  ASSERT_EQ(Sent(312).size(), 1U);
  const auto& close = As<rti::RequestNewOrder>(Sent(312).front());
  EXPECT_EQ(close.transaction_type(), rti::RequestNewOrder::BUY);
  EXPECT_EQ(close.price_type(), rti::RequestNewOrder::MARKET);
  EXPECT_EQ(close.quantity(), 7);
  EXPECT_TRUE(close.user_tag().starts_with("KVX~"));
  EXPECT_EQ(LogLinesWith("CIERRE REAL A MERCADO RITHMIC: Buy 7"), 1);
  EXPECT_TRUE(PositionShows(0));
  // The external order B2 is the one that remains.
  EXPECT_TRUE(OrderCountShows(1));
}

TEST_F(SessionTest, CloseAllWhileFlatOnlyCancelsTheOwnOrders) {
  book_.AddOrder({.BasketId = "B1", .Tag = "KVX~1-1", .Sell = true, .Price = 5020});
  book_.AddOrder({.BasketId = "B2", .Price = 4980});
  RithmicTradingSession& session = Armed();
  ASSERT_EQ(FailureOf(session.CloseAllAsync()), "");
  ASSERT_EQ(Sent(316).size(), 1U);
  EXPECT_EQ(As<rti::RequestCancelOrder>(Sent(316).front()).basket_id(), "B1");
  // With no position there is nothing to close, so no market order goes out.
  EXPECT_TRUE(Sent(312).empty());
  EXPECT_TRUE(OrderCountShows(1));
}

}  // namespace
}  // namespace vc::rithmic::test
