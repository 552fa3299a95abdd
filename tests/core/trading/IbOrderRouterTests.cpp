/*
 * Exercises the commands a user gives the router: placing, moving and cancelling orders, moving to
 * break even and closing everything. Most tests arm the router first and, where it matters, report
 * a position, because the position decides whether an order is an entry or an exit. They then
 * compare the tickets the gateway recorded with the snapshot and the log. Refused commands must
 * leave the gateway untouched, so those tests also check that nothing was sent.
 */
#include <functional>

#include "IbOrderRouterFixture.h"

namespace vc::core {
namespace {

using Lines = std::vector<std::string>;

TEST_F(IbOrderRouterTest, APlacedLimitIsRoundedToTheTickSentAndLogged) {
  router_.SetArmed(true);
  // 5012.37 / 0.25 is 20049.48 ticks, which rounds to 20049 and gives 5012.25. The returned view
  // carries the rounded price, not the requested one.
  const Order view = router_.Place(Side::Buy, OrderKind::Limit, 5012.37, 2, false, "scalp");

  ASSERT_EQ(gateway_.placed.size(), 1u);
  const IbOrderTicket& ticket = gateway_.placed[0];
  // Comparing the whole ticket also proves the fields left out here: AuxPrice stays 0 and there is
  // no OCA group, as the position is flat.
  EXPECT_EQ(ticket, (IbOrderTicket{.OrderId = 100,
                                   .ConId = kConId,
                                   .Action = "BUY",
                                   .OrderType = "LMT",
                                   .TotalQuantity = 2,
                                   .LmtPrice = 5012.25,
                                   .OrderRef = "KVX:scalp",
                                   .Tif = "DAY",
                                   .OutsideRth = true,
                                   .Exchange = "CME"}));
  EXPECT_EQ(view.OrderId, 100);
  EXPECT_EQ(view.Price, 5012.25);
  EXPECT_EQ(view.StrategyKey, "scalp");
  EXPECT_EQ(LastOrders(), Lines{"#100 Buy Limit 2 @ 5012.25 :scalp"});
  EXPECT_EQ(LogCount("ORDEN REAL: BUY LMT 2 @ 5012.25 (conId 495512563)"), 1);

  // A market order drops the price passed in, so neither price field nor the log line shows one.
  router_.Place(Side::Sell, OrderKind::Market, 5012.37, 1, false, std::nullopt);
  EXPECT_EQ(gateway_.placed[1].LmtPrice, 0);
  EXPECT_EQ(gateway_.placed[1].AuxPrice, 0);
  EXPECT_EQ(LogCount("ORDEN REAL: SELL MKT 1 (conId 495512563)"), 1);
  // A stop carries its price in AuxPrice: 5000.1 rounds to 5000. The protective flag is what turns
  // the reference into "KVX-BE".
  router_.Place(Side::Sell, OrderKind::Stop, 5000.1, 1, true, std::nullopt);
  EXPECT_EQ(gateway_.placed[2].AuxPrice, 5000);
  EXPECT_EQ(gateway_.placed[2].OrderRef, "KVX-BE");
}

TEST_F(IbOrderRouterTest, ExitsShareOneGroupUntilThePositionEnds) {
  router_.SetArmed(true);
  router_.Place(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt);
  EXPECT_EQ(gateway_.placed.back().OcaGroup, "");  // flat: an entry, not an exit
  router_.OnPosition("DU123456", kConId, 2, 25000);

  // This sell is against the long position but belongs to a strategy, so it stays out of the
  // shared exit group.
  router_.Place(Side::Sell, OrderKind::Limit, 5010, 2, false, "hedge");
  EXPECT_EQ(gateway_.placed.back().OcaGroup, "");
  EXPECT_EQ(gateway_.placed.back().OcaType, 0);

  // The name joins the contract id, the clock reading at the first grouped exit and a counter. It
  // is built before the clock moves, because the second exit must reuse the name instead of taking
  // a new stamp.
  const std::string group = "KVX-495512563-" + StampNow() + "-1";
  router_.Place(Side::Sell, OrderKind::Limit, 5010, 2, false, std::nullopt);
  Advance(std::chrono::seconds(1));
  router_.Place(Side::Sell, OrderKind::Stop, 4990, 2, true, std::nullopt);
  EXPECT_EQ(gateway_.placed[2].OcaGroup, group);
  EXPECT_EQ(gateway_.placed[3].OcaGroup, group);
  // Grouped exits carry type 2, while ungrouped orders keep 0.
  EXPECT_EQ(gateway_.placed[3].OcaType, 2);

  // Going flat ends the group. The exit for the next position takes the current clock reading and
  // raises the counter to 2.
  router_.OnPosition("DU123456", kConId, 0, 0);
  router_.OnPosition("DU123456", kConId, 1, 25000);
  router_.Place(Side::Sell, OrderKind::Limit, 5010, 1, false, std::nullopt);
  EXPECT_EQ(gateway_.placed.back().OcaGroup, "KVX-495512563-" + StampNow() + "-2");
}

TEST_F(IbOrderRouterTest, EveryCommandIsRefusedWhileDisarmed) {
  // An open position gives break even and closing something to act on, so their refusal comes from
  // being disarmed.
  router_.OnPosition("DU123456", kConId, 1, 25000);
  const std::vector<std::function<void()>> commands = {
      [&] { router_.Place(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt); },
      [&] { router_.Cancel(100); },
      [&] { router_.Modify(100, 5000); },
      [&] { router_.BreakEven(5010.0, 5010.25, 1); },
      [&] { router_.CloseAll(); },
  };
  for (const auto& command : commands) {
    EXPECT_EQ(RefusalOf(command), "Operativa real desactivada");
  }
  EXPECT_TRUE(gateway_.placed.empty());
  EXPECT_TRUE(gateway_.cancelled.empty());
  // The refusal comes before an id is requested, so no id is wasted.
  EXPECT_EQ(gateway_.next_order_id, 100);
}

TEST_F(IbOrderRouterTest, QuantitiesOutsideOneToTheMaximumAreRefused) {
  router_.SetArmed(true);
  // The values sit on both sides of the allowed range of 1 to 5: 0 and -1 below, 6 just above.
  for (int32_t quantity : {0, -1, 6}) {
    EXPECT_EQ(RefusalOf([&] {
                router_.Place(Side::Buy, OrderKind::Limit, 5000, quantity, false, std::nullopt);
              }),
              "Cantidad no permitida: el máximo por orden es 5");
  }
  EXPECT_TRUE(gateway_.placed.empty());
}

TEST_F(IbOrderRouterTest, ExternalOrdersAreShownByPermanentIdAndNeverCancelled) {
  router_.SetArmed(true);
  IbOpenOrder by_perm = Open(7, "SELL", "LMT", 3, 5020, "tv");
  by_perm.PermId = 90001;
  // One of three contracts is filled, so the listing shows the remaining 2.
  by_perm.Filled = 1;
  // Without a PermId the order is listed under its plain order id, 8.
  IbOpenOrder by_id = Open(8, "BUY", "STP", 1, 5030, "");
  // A trailing order is neither a limit nor a plain stop, and the expected list leaves it out.
  IbOpenOrder trailing = Open(9, "SELL", "TRAIL", 1, 4990, "");
  IbOpenOrder huge_perm = Open(10, "BUY", "LMT", 1, 4980, "");
  // 3000000001 does not fit a signed 32-bit id, whose limit is 2147483647. The listing falls back
  // to order id 10 instead of a wrapped number.
  huge_perm.PermId = 3000000001;
  router_.PollOpenOrders();
  for (const auto& order : {by_perm, by_id, trailing, huge_perm}) router_.OnOpenOrder(order);
  router_.OnOpenOrderEnd();

  EXPECT_EQ(LastOrders(),
            (Lines{"#90001 Sell Limit 2 @ 5020 external", "#8 Buy Stop 1 @ 5030 external",
                   "#10 Buy Limit 1 @ 4980 external"}));
  const std::string refusal =
      "La orden es de otro cliente de IBKR (TradingView, TWS u otro equipo): gestiónala allí, "
      "desde aquí no se puede cancelar ni mover";
  // Commands use the ids as displayed, so the refusal must find 90001 by PermId and 8 by order id.
  EXPECT_EQ(RefusalOf([&] { router_.Cancel(90001); }), refusal);
  EXPECT_EQ(RefusalOf([&] { router_.Modify(8, 5031); }), refusal);
  EXPECT_EQ(RefusalOf([&] { router_.Cancel(12345); }), "");  // neither own nor external
  EXPECT_TRUE(gateway_.cancelled.empty());
  EXPECT_TRUE(gateway_.placed.empty());
}

TEST_F(IbOrderRouterTest, CancelAndModifyActOnOwnOrdersOnly) {
  router_.SetArmed(true);
  router_.Place(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt);
  // 5001.1 rounds to 5001. The change is sent as a second ticket for the same order, which is why
  // two placements are expected at the end.
  router_.Modify(100, 5001.1);
  EXPECT_EQ(gateway_.placed.back().LmtPrice, 5001);
  EXPECT_EQ(LogCount("MUEVE ORDEN REAL #100 a 5001"), 1);

  router_.Cancel(100);
  EXPECT_EQ(gateway_.cancelled, std::vector<int32_t>{100});
  EXPECT_EQ(LogCount("CANCELA ORDEN REAL #100"), 1);
  router_.Modify(100, 5002);  // its cancellation is pending
  EXPECT_EQ(gateway_.placed.size(), 2u);
}

TEST_F(IbOrderRouterTest, CloseAllCancelsOwnOrdersAndClosesAtMarket) {
  router_.SetArmed(true);
  // With a short position of 3, buys are the exits and the closing order must buy 3.
  router_.OnPosition("DU123456", kConId, -3, 25000);
  router_.Place(Side::Buy, OrderKind::Limit, 4990, 3, false, std::nullopt);
  router_.Place(Side::Buy, OrderKind::Stop, 5010, 3, true, std::nullopt);
  router_.CloseAll();

  EXPECT_EQ(gateway_.cancelled, (std::vector<int32_t>{100, 101}));
  ASSERT_EQ(gateway_.placed.size(), 3u);
  EXPECT_EQ(gateway_.placed[2], (IbOrderTicket{.OrderId = 102,
                                               .ConId = kConId,
                                               .Action = "BUY",
                                               .OrderType = "MKT",
                                               .TotalQuantity = 3,
                                               .OrderRef = "KVX",
                                               .Tif = "DAY",
                                               .OutsideRth = true,
                                               .Exchange = "CME"}));
  // The closing market order is sent but not tracked as an own order, so it cannot be found
  // afterwards.
  EXPECT_EQ(router_.FindOwn(102), nullptr);
  EXPECT_EQ(LogCount("CIERRE REAL A MERCADO: BUY 3"), 1);

  router_.OnPosition("DU123456", kConId, 0, 0);
  // This order gets id 103, since closing used 102. Being flat, the second CloseAll cancels it but
  // sends no market order, so the count rises only from 3 to 4.
  router_.Place(Side::Buy, OrderKind::Limit, 4990, 1, false, std::nullopt);
  router_.CloseAll();
  EXPECT_EQ(gateway_.cancelled.back(), 103);
  EXPECT_EQ(gateway_.placed.size(), 4u);  // flat: nothing to close
}

TEST_F(IbOrderRouterTest, BreakEvenPlacesAProtectiveStopForThePosition) {
  router_.SetArmed(true);
  router_.OnPosition("DU123456", kConId, 2, 25000);  // long 2 at 5000
  // The stop goes one tick beyond the average price: 5000 + 1 * 0.25 = 5000.25. It sells the full
  // 2 contracts of the long position.
  EXPECT_EQ(router_.BreakEven(5010.0, 5010.25, 1), BreakEvenResult::Applied);
  ASSERT_EQ(gateway_.placed.size(), 1u);
  EXPECT_EQ(gateway_.placed[0].Action, "SELL");
  EXPECT_EQ(gateway_.placed[0].OrderType, "STP");
  EXPECT_EQ(gateway_.placed[0].AuxPrice, 5000.25);
  EXPECT_EQ(gateway_.placed[0].TotalQuantity, 2);
  EXPECT_EQ(gateway_.placed[0].OrderRef, "KVX-BE");

  // The stop is now there: moving the market up moves it.
  EXPECT_EQ(router_.BreakEven(5010.0, 5010.25, 4), BreakEvenResult::Applied);
  // The quotes are the same as before; the step from 1 to 4 ticks gives 5000 + 4 * 0.25 = 5001.
  // Order #100 is moved, so no second stop is left beside it.
  EXPECT_EQ(gateway_.placed.back().AuxPrice, 5001);
  EXPECT_EQ(LogCount("BREAK EVEN REAL: se mueve el stop #100 a 5001 (2 contratos)"), 1);
  // For a long position the first quote is the one needed; having only the second does not help.
  EXPECT_EQ(router_.BreakEven(std::nullopt, 5010.25, 4), BreakEvenResult::NoQuote);
}

TEST_F(IbOrderRouterTest, BreakEvenAboveTheMaximumQuantityIsRefused) {
  router_.SetArmed(true);
  router_.OnPosition("DU123456", kConId, 6, 25000);
  // Six contracts exceed the limit of 5. The command is refused as a whole, since a stop for 5
  // would leave one contract uncovered.
  EXPECT_EQ(RefusalOf([&] { router_.BreakEven(5010.0, 5010.25, 1); }),
            "Cantidad no permitida: el máximo por orden es 5");
  EXPECT_TRUE(gateway_.placed.empty());
}

TEST_F(IbOrderRouterTest, WithoutConnectionTheCallerGetsTheGatewayError) {
  router_.SetArmed(true);
  gateway_.connected = false;
  // RefusalOf would not catch this exception type, so the test catches it itself and checks that
  // the gateway's message arrives unchanged.
  try {
    router_.Place(Side::Buy, OrderKind::Limit, 5000, 1, false, std::nullopt);
    // Reached only if Place returns normally, which must count as a failure.
    ADD_FAILURE() << "no failure";
  } catch (const InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Sin conexión con el IB Gateway");
  }
  EXPECT_TRUE(snapshots_.empty());
  // The router is asked directly because nothing was published, and Last() needs at least one
  // snapshot. The failed order must not linger in the list.
  EXPECT_TRUE(router_.Snapshot().Orders->empty());
}

}  // namespace
}  // namespace vc::core
