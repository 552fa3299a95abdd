/*
 * Exercises the way the panel turns the stop, target and break-even planned for an entry into
 * working exits. An entry sent from a button, the chart or a strategy files a plan under its order
 * id; when the session reports the fill, the plan is used up, its legs are placed and its
 * break-even becomes a watch on the position. The paper tests bring fills about with quotes, while
 * the broker tests publish snapshots by hand and hold placements back to fix the order of events.
 * The panel takes snapshots in through the event loop, so its state is read after events have run.
 */
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "PanelTradingFixture.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// The count check is not fatal: with no match the caller gets a default order, with several the
// last one, and its own checks still run.
core::Order OnlyOrder(const std::vector<core::Order>& orders, core::Side side,
                      core::OrderKind kind) {
  core::Order found;
  int count = 0;
  for (const core::Order& order : orders) {
    if (order.Side == side && order.Kind == kind) {
      found = order;
      ++count;
    }
  }
  EXPECT_EQ(count, 1) << core::ToString(side) << " " << core::ToString(kind);
  return found;
}

// Follows one bracket from click to break-even. With a tick of 0.25 and a buy at 5000, 20 ticks
// put the stop at 4995, 40 put the target at 5010 and 16 put the break-even trigger at 5004.
TEST_F(PanelTradingTest, AFilledEntryIsProtectedAndItsStopMovesToBreakEven) {
  auto session = InstallPaper();
  SetBoxes(20, 40, 16, 2);
  SetQuote(5000, 5000.25);
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  ASSERT_EQ(panel_->BracketPlans().Plans().size(), 1u);
  // A reference into the panel's plans, so it is read before Trade(): the fill takes the plan out.
  const core::Bracket& plan = panel_->BracketPlans().Plans().begin()->second;
  EXPECT_EQ(plan.StopPrice(), 4995.0);
  EXPECT_EQ(plan.TargetPrice(), 5010.0);
  EXPECT_EQ(plan.BreakEvenPrice(), 5004.0);

  // The ask comes down to the limit's 5000, which is enough to fill the buy.
  Trade(*session, 4999.75, 5000);
  // The watch is waited for because it belongs to the panel, which learns of the fill later than
  // the session does.
  ASSERT_TRUE(test::RunEventsUntil([&] { return panel_->PositionBreakEvenWatch().has_value(); }));
  EXPECT_EQ(Message(), u"Entrada ejecutada: SL y TP colocados");
  EXPECT_TRUE(panel_->BracketPlans().Plans().empty());
  const std::vector<core::Order> exits = OrdersOf(*session);
  ASSERT_EQ(exits.size(), 2u);
  const core::Order stop = OnlyOrder(exits, core::Side::Sell, core::OrderKind::Stop);
  EXPECT_EQ(stop.Price, 4995.0);
  EXPECT_EQ(stop.Quantity, 1);
  EXPECT_TRUE(stop.IsProtective);
  const core::Order target = OnlyOrder(exits, core::Side::Sell, core::OrderKind::Limit);
  EXPECT_EQ(target.Price, 5010.0);
  EXPECT_EQ(target.Quantity, 1);
  EXPECT_EQ(panel_->PositionBreakEvenWatch(),
            (core::BreakEvenWatch{core::Side::Buy, 5004.0, 2, true}));

  SetQuote(5003.75, 5004);  // the ask alone does not reach a buy's trigger
  panel_->CheckBreakEvenWatch();
  EXPECT_TRUE(panel_->PositionBreakEvenWatch().has_value());
  // The bid now equals the trigger of 5004, and touching it is enough. The quote goes through
  // Trade() so that the paper session knows the new market too when its stop is moved.
  Trade(*session, 5004, 5004.25);
  panel_->CheckBreakEvenWatch();
  EXPECT_FALSE(panel_->PositionBreakEvenWatch().has_value());
  EXPECT_EQ(Message(), u"Break even aplicado");
  // The entry plus the offset: 5000 + 2 x 0.25 = 5000.50. OnlyOrder() also proves that the old
  // stop at 4995 did not stay beside the new one.
  EXPECT_EQ(OnlyOrder(OrdersOf(*session), core::Side::Sell, core::OrderKind::Stop).Price, 5000.5);
}

// Disarming does not withdraw an entry that is already working, so it can still fill. Its exits
// would be new orders, which a disarmed session must not send; the user is told that the position
// stands without them.
TEST_F(PanelTradingTest, AnEntryFilledWhileDisarmedKeepsItsPositionWithoutExits) {
  auto session = InstallPaper();
  SetQuote(5000, 5000.25);
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  QTest::mouseClick(Controls().ArmingToggle, Qt::LeftButton);
  ASSERT_FALSE(session->Armed());
  Trade(*session, 4999.75, 5000);
  ASSERT_TRUE(test::RunEventsUntil([&] { return session->Latest()->PositionQuantity == 1; }));
  // The wait above looks at the session, which knows of the fill before the panel does; the
  // message needs the panel to have caught up.
  Settle();
  EXPECT_EQ(Message(),
            u"La entrada se ejecutó pero el envío de órdenes está desactivado: el SL y el TP no se "
            "han colocado");
  EXPECT_TRUE(OrdersOf(*session).empty());
  EXPECT_FALSE(panel_->PositionBreakEvenWatch().has_value());
}

// Dragged legs are rounded to the tick grid and then checked against the entry at 5000. A
// break-even that is too close is moved out to the nearest allowed price, while a stop dropped on
// the entry itself leaves the old one in place.
TEST_F(PanelTradingTest, PlanLegsDraggedOnTheChartKeepRoomForTheBreakEvenOffset) {
  auto session = InstallPaper();
  SetBoxes(20, 40, 16, 2);
  SetQuote(5000, 5000.25);
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  Settle();
  const int32_t id = OrdersOf(*session).at(0).OrderId;
  // The spy starts after Settle(), so changes caused by placing the entry do not count towards the
  // four drops below.
  QSignalSpy changed(panel_.get(), &TradingPanel::StateChanged);

  // One tick from the entry, where offset 2 + 1 asks for three: the leg lands on 5000 + 3 x 0.25 =
  // 5000.75.
  panel_->SetPlanLeg(id, "BE", 5000.25);
  EXPECT_EQ(panel_->BracketPlans().Plans().at(id).BreakEvenPrice(), 5000.75);
  EXPECT_EQ(Message(),
            u"El BE no puede quedar a menos de 3 ticks de la entrada (offset 2 + 1 tick)");

  panel_->SetPlanLeg(id, "SL", 5000.1);  // on the tick grid: the entry's own price
  EXPECT_EQ(panel_->BracketPlans().Plans().at(id).StopPrice(), 4995.0);

  // 5012.6 lies between 5012.50 and 5012.75 and goes to the nearer one.
  panel_->SetPlanLeg(id, "TP", 5012.6);
  EXPECT_EQ(panel_->BracketPlans().Plans().at(id).TargetPrice(), 5012.5);
  // No price means that the leg is taken off the plan, so the entry would fill without a stop.
  panel_->SetPlanLeg(id, "SL", std::nullopt);
  EXPECT_EQ(panel_->BracketPlans().Plans().at(id).StopPrice(), std::nullopt);
  EXPECT_EQ(changed.count(), 4);  // every drop redraws, the one put back too
}

// Id 0 addresses the open position instead of an entry's plan. Its break-even is refused, not
// moved, when it lies on the losing side of the average price, and the refusal goes both to the
// message line and to the chart through ChartOrderRejected.
TEST_F(PanelTradingTest, ThePositionBreakEvenMustLieInFavourOfTheEntry) {
  auto session = InstallBroker(/*armed=*/true);
  session->Publish(Snapshot(2, 5000));
  Settle();
  Controls().BreakEvenOffset->setValue(1);
  QSignalSpy rejected(panel_.get(), &TradingPanel::ChartOrderRejected);

  // Two ticks below the average of a long position, so on the losing side.
  panel_->SetPlanLeg(0, "BE", 4999.5);
  const QString against =
      u"El BE debe estar a favor de la entrada: por encima en compras, por debajo en ventas"_s;
  EXPECT_EQ(Message(), against);
  ASSERT_EQ(rejected.count(), 1);
  EXPECT_EQ(rejected.at(0).at(0).toString(), against);
  EXPECT_FALSE(panel_->PositionBreakEvenWatch().has_value());

  panel_->SetPlanLeg(0, "BE", 5003.6);  // on the tick grid: 5003.50
  EXPECT_EQ(Message(), u"BE armado en 5003.50");
  EXPECT_EQ(panel_->PositionBreakEvenWatch(),
            (core::BreakEvenWatch{core::Side::Buy, 5003.5, 1, false}));

  panel_->SetPlanLeg(0, "BE", std::nullopt);
  EXPECT_EQ(Message(), u"BE desarmado");
  EXPECT_FALSE(panel_->PositionBreakEvenWatch().has_value());
}

// An exit dragged out for the position is sent at once as an order, so it must not already be
// crossed by the market, and the position must not have one of that kind yet.
TEST_F(PanelTradingTest, AMissingExitOfThePositionIsPlacedFromTheChartUnlessCrossed) {
  auto session = InstallBroker(/*armed=*/true);
  session->Publish(Snapshot(2, 5000));
  SetQuote(5001, 5001.25);
  Settle();
  QSignalSpy rejected(panel_.get(), &TradingPanel::ChartOrderRejected);

  // The long position's stop would sit above the bid of 5001 and trigger immediately.
  panel_->SetPlanLeg(0, "SL", 5002);
  ASSERT_EQ(rejected.count(), 1);
  EXPECT_EQ(rejected.at(0).at(0).toString(),
            u"El SL a 5002.00 ya está cruzado por el mercado (bid 5001.00) y se ejecutaría al "
            "instante: debe quedar por debajo del precio");
  // A marker text: if it is still there afterwards, the drop was ignored without a word, neither
  // refused nor placed.
  panel_->SetMessage(u"antes"_s);
  panel_->SetPlanLeg(0, "SL", 5000.05);  // the average price once on the grid
  EXPECT_EQ(rejected.count(), 1);
  EXPECT_EQ(Message(), u"antes");
  EXPECT_EQ(session->Placements(), 0);

  panel_->SetPlanLeg(0, "SL", 4990);
  EXPECT_EQ(Message(), u"SL colocado @ 4990.00");
  EXPECT_EQ(session->Placements(), 1);

  // The panel learns that the stop is working from the broker's list, so the list has to be
  // published before the second stop can be refused.
  session->Publish(
      Snapshot(2, 5000, {core::Order(1, core::Side::Sell, core::OrderKind::Stop, 4990, 2, true)}));
  Settle();
  panel_->SetPlanLeg(0, "SL", 4985);
  EXPECT_EQ(rejected.at(rejected.count() - 1).at(0).toString(), u"La posición ya tiene un SL");
}

// The offset must stay at least one tick below the trigger: with a trigger of 5 the largest offset
// is 4. While the boxes conflict no entry can be sent, but closing stays possible, so an open
// position is never locked in by a bad setting.
TEST_F(PanelTradingTest, ConflictingBreakEvenBoxesHoldTheTradeButtons) {
  InstallPaper();
  SetBoxes(20, 40, 5, 5);
  for (QPushButton* button : panel_->TradeButtons()) EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(Controls().CloseButton->isEnabled());
  EXPECT_EQ(Message(), u"El offset máximo es 4 ticks: el BE (5) menos 1 tick");
  EXPECT_TRUE(Controls().BreakEvenOffset->styleSheet().contains(u"#f85149"_s));

  Controls().BreakEvenOffset->setValue(4);
  for (QPushButton* button : panel_->TradeButtons()) EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(Message(), QString());
  EXPECT_FALSE(Controls().BreakEvenTrigger->styleSheet().contains(u"#f85149"_s));

  // Without brackets the boxes do not hold anything.
  Controls().BreakEvenOffset->setValue(5);
  Controls().BracketSwitch->click();
  for (QPushButton* button : panel_->TradeButtons()) EXPECT_TRUE(button->isEnabled());
}

// Both limits at 5000 are reached by the same ask. The two plans must end in exits for the whole
// position of 2, not in a pair of orders for each entry.
TEST_F(PanelTradingTest, TwoEntriesFilledByOneQuoteShareOneStopAndOneTarget) {
  auto session = InstallPaper();
  SetQuote(5000, 5000.25);
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  ASSERT_EQ(panel_->BracketPlans().Plans().size(), 2u);

  Trade(*session, 4999.75, 5000);
  ASSERT_TRUE(test::RunEventsUntil([&] { return OrdersOf(*session).size() >= 2; }));
  // Gives the panel time to bring the exits to their final quantity before they are read.
  Settle();
  const std::vector<core::Order> exits = OrdersOf(*session);
  EXPECT_EQ(session->Latest()->PositionQuantity, 2);
  ASSERT_EQ(exits.size(), 2u);
  EXPECT_EQ(OnlyOrder(exits, core::Side::Sell, core::OrderKind::Stop).Quantity, 2);
  EXPECT_EQ(OnlyOrder(exits, core::Side::Sell, core::OrderKind::Limit).Quantity, 2);
  EXPECT_EQ(Message(), u"Entrada ejecutada: SL y TP colocados");
}

// The sells a broker session was asked for, summed by kind: (stops, targets).
std::pair<int32_t, int32_t> SellQuantities(const test::FakeTradingSession& session) {
  // Adds up quantities instead of counting orders, so one exit of 2 and two exits of 1 give the
  // same result.
  std::pair<int32_t, int32_t> sums;
  for (const core::Order& order : session.Placed()) {
    // Buys are the entries. Of the sells, whatever is not a stop counts as a target.
    if (order.Side != core::Side::Sell) continue;
    (order.Kind == core::OrderKind::Stop ? sums.first : sums.second) += order.Quantity;
  }
  return sums;
}

// The broker lists the entry working and then filled, and the panel takes both snapshots in one
// refresh, before the entry's placement has answered and its plan is filed.
TEST_F(PanelTradingTest, AnEntryFilledBeforeItsPlanIsFiledIsStillProtected) {
  // One way to enter, the order as the broker will list it, and the exits expected in the order
  // they are sent: the stop first, then the target.
  struct Case {
    const char* name;
    std::function<void(TradingPanel&)> enter;
    core::Order entry;
    std::vector<core::ExitOrder> exits;
  };
  // The market entry takes its legs from the boxes, measured from the fill at 5000.25: 8 ticks
  // down is 4998.25 and 16 up is 5004.25. The strategy entry brings its own prices, 4990 and 5020,
  // and the boxes have no say.
  const Case cases[] = {
      {"a market entry",
       [](TradingPanel& panel) { panel.SendMarketAsync(core::Side::Buy); },
       core::Order(1, core::Side::Buy, core::OrderKind::Market, 0, 1),
       {{4998.25, core::Side::Sell, core::OrderKind::Stop, 1},
        {5004.25, core::Side::Sell, core::OrderKind::Limit, 1}}},
      {"a strategy entry",
       [](TradingPanel& panel) {
         panel.PlaceStrategyEntryAsync("strongob", core::Side::Buy, core::OrderKind::Limit, 5000.25,
                                       4990, 5020, 1);
       },
       core::Order(1, core::Side::Buy, core::OrderKind::Limit, 5000.25, 1),
       {{4990, core::Side::Sell, core::OrderKind::Stop, 1},
        {5020, core::Side::Sell, core::OrderKind::Limit, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = InstallBroker(/*armed=*/true);
    SetBoxes(8, 16, 0, 0);
    SetQuote(5000, 5000.25);
    // Keeps the entry's placement unanswered, so no plan exists yet when the fill is published.
    session->HoldPlacements(true);
    c.enter(*panel_);
    // No events run between the two snapshots; that is what makes the panel take them in one
    // refresh.
    session->Publish(Snapshot(0, 0, {c.entry}));
    session->Publish(Snapshot(1, 5000.25));
    Settle();
    // Holding ends before the entry is released, otherwise the exits that follow would be held as
    // well.
    session->HoldPlacements(false);
    session->ReleasePlacement();
    ASSERT_TRUE(test::RunEventsUntil([&] { return session->Placed().size() == 3; }));
    std::vector<core::ExitOrder> exits;
    for (const core::Order& exit : session->Placed()) {
      // Placed() lists the entry too, and it is not one of the exits.
      if (exit.OrderId == c.entry.OrderId) continue;
      EXPECT_EQ(exit.IsProtective, exit.Kind == core::OrderKind::Stop);
      exits.push_back({exit.Price, exit.Side, exit.Kind, exit.Quantity});
    }
    EXPECT_EQ(exits, c.exits);
    EXPECT_TRUE(panel_->BracketPlans().Plans().empty());
  }
}

// A plan waits a limited time for its entry to show up in the broker's list. It is filed at 100 on
// the test's clock, is still there after exactly 15 and is gone after 15.5.
TEST_F(PanelTradingTest, APlanWhoseEntryTheBrokerNeverListsIsDroppedWithAMessage) {
  // Shared with the clock given to the panel, because the panel outlives this test body and may
  // read the clock until TearDown().
  auto now = std::make_shared<double>(100);
  panel_->SetPlanClock([now] { return *now; });
  auto session = InstallBroker(/*armed=*/true);
  panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 4990);
  ASSERT_TRUE(panel_->BracketPlans().Plans().contains(1));

  *now = 115;
  panel_->Refresh();
  EXPECT_TRUE(panel_->BracketPlans().Plans().contains(1));
  *now = 115.5;
  panel_->Refresh();
  EXPECT_TRUE(panel_->BracketPlans().Plans().empty());
  EXPECT_EQ(Message(),
            u"La entrada no ha aparecido entre las órdenes del broker: su SL y su TP no se "
            "colocarán");
}

// Two 1-lot entries fill in two snapshots: taken by one refresh, or the second before the broker
// lists the exits of the first.
TEST_F(PanelTradingTest, EntriesFilledOneAfterTheOtherGetNoMoreExitsThanThePosition) {
  // Taken apart, the first fill's exits are still held when the second fill arrives, so the panel
  // cannot see them in the broker's list and has to count what it has already sent.
  for (const bool apart : {false, true}) {
    SCOPED_TRACE(apart ? "in two refreshes" : "in one refresh");
    auto session = InstallBroker(/*armed=*/true);
    SetBoxes(8, 16, 0, 0);
    panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 5000);
    panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 5000);
    ASSERT_EQ(panel_->BracketPlans().Plans().size(), 2u);
    const core::Order second(2, core::Side::Buy, core::OrderKind::Limit, 5000, 1);
    session->Publish(
        Snapshot(0, 0, {core::Order(1, core::Side::Buy, core::OrderKind::Limit, 5000, 1), second}));
    Settle();

    session->HoldPlacements(apart);
    session->Publish(Snapshot(1, 5000, {second}));
    if (apart) Settle();
    session->Publish(Snapshot(2, 5000));
    Settle();
    session->HoldPlacements(false);
    // Each round lets one held placement through and gives the panel time to send the next one, as
    // an exit may wait for the answer to the one before.
    for (int i = 0; i < 4; ++i) {
      session->ReleasePlacement();
      Settle();
    }
    // Two lots held, so two lots of stops and two of targets. Sizing the second fill's exits to
    // the whole position would give 1 + 2 = 3.
    EXPECT_EQ(SellQuantities(*session), std::make_pair(2, 2));
  }
}

// The limit at 5000 fills at 4998, and the untouched legs move with it: the stop 8 ticks below at
// 4996, the trigger 4 ticks above at 4999. The dragged target stays at 5010, where 16 ticks from
// the fill would have given 5002.
TEST_F(PanelTradingTest, LegsFromTheBoxesAreMeasuredFromTheFillAndADraggedLegKeepsItsPrice) {
  auto session = InstallPaper();
  SetBoxes(8, 16, 4, 0);
  SetQuote(5000, 5000.25);
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  const int32_t id = OrdersOf(*session).at(0).OrderId;
  panel_->SetPlanLeg(id, "TP", 5010);

  Trade(*session, 4997.75, 4998);  // the market gaps through the limit: it fills at 4998
  ASSERT_TRUE(test::RunEventsUntil([&] { return panel_->PositionBreakEvenWatch().has_value(); }));
  EXPECT_EQ(session->Latest()->AveragePrice, 4998);
  const std::vector<core::Order> exits = OrdersOf(*session);
  EXPECT_EQ(OnlyOrder(exits, core::Side::Sell, core::OrderKind::Stop).Price, 4996);
  EXPECT_EQ(OnlyOrder(exits, core::Side::Sell, core::OrderKind::Limit).Price, 5010);
  EXPECT_EQ(panel_->PositionBreakEvenWatch()->TriggerPrice, 4999);
}

// A market buy pays the ask it was sent at, 5000.25. The quote changes before any event runs, so a
// fill at 5001.75 would mean that the order had waited for a later reading.
TEST_F(PanelTradingTest, APaperMarketOrderFillsAtTheQuoteItWasSentAt) {
  auto session = InstallPaper();
  SetQuote(5000, 5000.25);
  QTest::mouseClick(Button(BuyMarket), Qt::LeftButton);
  SetQuote(5001.5, 5001.75);  // the market moves on before the quote timer's next reading
  ASSERT_TRUE(test::RunEventsUntil([&] {
    const std::optional<core::TradingSnapshot> latest = session->Latest();
    // Latest() can be empty until the session has published something, hence the check before the
    // quantity.
    return latest && latest->PositionQuantity == 1;
  }));
  EXPECT_EQ(session->Latest()->AveragePrice, 5000.25);
}

// The exits are sent one after the other, so a session can be replaced halfway through. What then
// goes wrong in the old one must not overwrite the message of the new one.
TEST_F(PanelTradingTest, AnExitFailureOfASessionLetGoLeavesTheNewSessionsMessageLine) {
  auto old = InstallBroker(/*armed=*/true);
  panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 5000);
  old->Publish(Snapshot(0, 0, {core::Order(1, core::Side::Buy, core::OrderKind::Limit, 5000, 1)}));
  Settle();
  old->HoldPlacements(true);
  old->Publish(Snapshot(1, 5000));
  Settle();
  ASSERT_EQ(old->Placements(), 2);  // the entry, and the stop held back

  // Closing finishes although the stop is still unanswered, so its answer arrives when another
  // session is installed.
  auto closing = panel_->CloseSessionAsync();
  ASSERT_TRUE(test::RunEventsUntil([&] { return closing.isFinished(); }));
  InstallBroker(/*armed=*/true);
  panel_->SetMessage(u"antes"_s);
  old->ReleasePlacement();  // the stop goes through, the target is refused: disposed, disarmed
  Settle();
  EXPECT_EQ(old->Placements(), 2);
  EXPECT_EQ(Message(), u"antes");
}

// A close-all sent while an entry is still being placed could miss that entry, so it queues behind
// the placement.
TEST_F(PanelTradingTest, ACloseAllFromTheChartWaitsForTheRunningPlacementAndThenDropsThePlans) {
  auto session = InstallBroker(/*armed=*/true);
  session->HoldPlacements(true);
  panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 4990);
  auto closing = panel_->CloseAllAsync(false);
  EXPECT_FALSE(closing.isFinished());
  EXPECT_EQ(session->CloseAlls(), 0);

  // The placement ends here and files its plan, but the close-all needs the event loop to go on;
  // until then the plan is there and nothing has been closed.
  session->ReleasePlacement();
  EXPECT_EQ(Message(), u"Buy Limit 1 @ 4990.00 enviada");
  EXPECT_EQ(panel_->BracketPlans().Plans().size(), 1u);
  EXPECT_EQ(session->CloseAlls(), 0);

  // The close-all now runs and takes the plan filed a moment ago with it.
  ASSERT_TRUE(test::RunEventsUntil([&] { return closing.isFinished(); }));
  EXPECT_EQ(session->CloseAlls(), 1);
  EXPECT_EQ(Message(), u"Cierre enviado");
  EXPECT_TRUE(panel_->BracketPlans().Plans().empty());
}

}  // namespace
}  // namespace vc::app
