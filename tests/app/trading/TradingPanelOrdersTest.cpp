/*
 * Drives the trading panel the way a user, a hot key, the chart or a strategy would, then checks
 * the message it shows, the orders the session received and the bracket plans it keeps. The paper
 * session matches orders against quotes, so those tests can read real fills and resting orders.
 * The broker session is a fake that counts calls and takes its position and orders from snapshots
 * the test publishes. A published snapshot has to be followed by Settle() before the panel is
 * used, or the panel still acts on the previous one.
 */
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <vector>

#include "PanelTradingFixture.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

TEST_F(PanelTradingTest, LimitButtonsTakeTheirPriceFromTheQuoteWithAFixedDecimalPoint) {
  // Spanish formatting would write 5012,25, so the messages below hold only if prices are
  // formatted independently of the default locale.
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  auto session = InstallPaper();
  // With the bracket off, the filled entry brings no exit orders into the list counted at the end.
  Controls().BracketSwitch->setChecked(false);
  SetQuote(5012.0, 5012.25);

  QTest::mouseClick(Button(BuyAsk), Qt::LeftButton);
  EXPECT_EQ(Message(), u"Buy limit 1 @ 5012.25 enviada");
  // At the ask it enters at once, at the quote the button read.
  EXPECT_EQ(session->Latest()->PositionQuantity, 1);
  EXPECT_EQ(session->Latest()->AveragePrice, 5012.25);
  Controls().Quantity->setValue(2);
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  EXPECT_EQ(Message(), u"Buy limit 2 @ 5012.00 enviada");

  // The buy at the ask has filled and left the list; the buy at 5012.00 rests below the 5012.25
  // ask, so one order remains.
  const std::vector<core::Order> orders = OrdersOf(*session);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].Price, 5012.0);
  EXPECT_EQ(orders[0].Kind, core::OrderKind::Limit);
  EXPECT_EQ(orders[0].Quantity, 2);
}

TEST_F(PanelTradingTest, WithoutAQuoteNothingIsSent) {
  auto session = InstallPaper();
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  EXPECT_EQ(Message(), u"Sin cotización todavía: no se puede poner el precio");
  // One side is enough for the matching direction: a market sell needs the missing bid and is
  // refused, while the market buy further down finds the ask and goes out.
  SetQuote(std::nullopt, 5012.25);
  QTest::mouseClick(Button(SellMarket), Qt::LeftButton);
  EXPECT_EQ(Message(), u"Sin cotización todavía: no se puede enviar a mercado");
  EXPECT_TRUE(OrdersOf(*session).empty());

  QTest::mouseClick(Button(BuyMarket), Qt::LeftButton);
  EXPECT_EQ(Message(), u"Buy a mercado 1 enviada");
}

TEST_F(PanelTradingTest, AnEntryGetsAPlanOnlyWhileFlat) {
  auto session = InstallBroker(/*armed=*/true);
  SetQuote(5000, 5000.25);
  QTest::mouseClick(Button(BuyMarket), Qt::LeftButton);
  ASSERT_EQ(panel_->BracketPlans().Plans().size(), 1u);
  // A market entry's legs are measured from the price it was sent at.
  const core::Bracket& plan = panel_->BracketPlans().Plans().begin()->second;
  // The entry was sent at the ask, 5000.25, so the stop lies 5.00 below it and the target 10.00
  // above.
  EXPECT_EQ(plan.StopPrice(), 4995.25);
  EXPECT_EQ(plan.TargetPrice(), 5010.25);

  // The panel now sees a long of 1. The next buy still reaches the broker, which makes two
  // placements, but adds no second plan.
  session->Publish(Snapshot(1, 5000.25));
  Settle();
  QTest::mouseClick(Button(BuyBid), Qt::LeftButton);
  EXPECT_EQ(Message(), u"Buy limit 1 @ 5000.00 enviada");
  EXPECT_EQ(session->Placements(), 2);
  EXPECT_EQ(panel_->BracketPlans().Plans().size(), 1u);
}

TEST_F(PanelTradingTest, HotKeysDoNothingWhileTheirButtonIsDisabled) {
  auto session = InstallBroker(/*armed=*/false);
  // A position and a working stop give break-even, close and cancel something to act on, so the
  // disarmed session is what holds them back.
  session->Publish(
      Snapshot(1, 5000, {core::Order(7, core::Side::Sell, core::OrderKind::Stop, 4990, 1, true)}));
  SetQuote(5000, 5000.25);
  Settle();
  const std::vector<std::function<QFuture<void>()>> hot_keys = {
      [&] { return panel_->SendLimitFromHotkeyAsync(core::Side::Buy, true); },
      [&] { return panel_->SendMarketFromHotkeyAsync(core::Side::Sell); },
      [&] { return panel_->BreakEvenFromHotkeyAsync(); },
      [&] { return panel_->CloseAllFromHotkeyAsync(); },
      [&] { return panel_->CancelOrdersFromHotkeyAsync(); },
  };
  // A marker text: a hot key that reported anything, even a refusal, would overwrite it.
  panel_->SetMessage(u"antes"_s);
  for (const auto& hot_key : hot_keys) {
    // The future must already be finished on return; Settle() then lets any queued work surface
    // before the counts are checked.
    EXPECT_TRUE(hot_key().isFinished());
    Settle();
  }
  EXPECT_EQ(Message(), u"antes");
  EXPECT_EQ(session->Placements(), 0);
  EXPECT_EQ(session->CloseAlls(), 0);
}

TEST_F(PanelTradingTest, CloseAsksWhatItWillDoAndTheHotKeyAsksNothing) {
  auto session = InstallBroker(/*armed=*/true);
  session->Publish(Snapshot(-3, 5000));
  Settle();
  QTest::mouseClick(Controls().CloseButton, Qt::LeftButton);
  EXPECT_EQ(AnswerQuestion(false),
            u"Se cerrará a mercado la posición (-3) y se cancelarán las órdenes pendientes.");
  EXPECT_EQ(session->CloseAlls(), 0);

  // Flat, the same button asks a different question, because there are only pending orders to
  // cancel.
  session->Publish(Snapshot(0, 0));
  Settle();
  QTest::mouseClick(Controls().CloseButton, Qt::LeftButton);
  EXPECT_EQ(AnswerQuestion(true), u"Se cancelarán las órdenes pendientes.");
  EXPECT_TRUE(test::RunEventsUntil([&] { return session->CloseAlls() == 1; }));
  EXPECT_EQ(Message(), u"Cierre enviado");

  // Cleared so that the text checked below can come only from the hot key, not from the earlier
  // close.
  panel_->SetMessage(QString());
  panel_->CloseAllFromHotkeyAsync();
  EXPECT_EQ(OpenConfirmDialog(), nullptr);
  EXPECT_EQ(session->CloseAlls(), 2);
  EXPECT_EQ(Message(), u"Cierre enviado");
}

TEST_F(PanelTradingTest, CancellingAllSkipsAnotherClientsOrders) {
  auto session = InstallBroker(/*armed=*/true);
  // The one working order is marked external, so nothing of the panel's own is left to cancel.
  session->Publish(Snapshot(0, 0,
                            {core::Order(8, core::Side::Sell, core::OrderKind::Limit, 5010, 1,
                                         false, /*external=*/true)}));
  Settle();
  panel_->CancelOrdersFromHotkeyAsync();
  EXPECT_EQ(Message(), u"No hay órdenes propias que cancelar");

  session->Publish(
      Snapshot(0, 0, {core::Order(9, core::Side::Buy, core::OrderKind::Limit, 4990, 1)}));
  Settle();
  panel_->CancelOrdersFromHotkeyAsync();
  EXPECT_EQ(Message(), u"Cancelación de las órdenes enviada");
}

TEST_F(PanelTradingTest, AChartOrderThatCannotRunIsReportedToTheChart) {
  // The spy is connected before the first attempt, because that attempt, made with no session
  // installed, is already the first expected rejection.
  QSignalSpy rejected(panel_.get(), &TradingPanel::ChartOrderRejected);
  panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 4990);
  auto session = InstallBroker(/*armed=*/false);
  panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 4990);
  session->SetArmedAsync(true);
  // Holding the placement keeps the panel busy, which is the state the following sell must be
  // refused in.
  session->HoldPlacements(true);
  panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Stop, 5020.1);
  EXPECT_EQ(Message(), u"Enviando…");
  panel_->PlaceFromChartAsync(core::Side::Sell, core::OrderKind::Limit, 5030);
  session->ReleasePlacement();
  // The chart's 5020.1 is not a valid tick price and goes out as 5020.00.
  EXPECT_EQ(Message(), u"Buy Stop 1 @ 5020.00 enviada");
  EXPECT_EQ(session->Placements(), 1);

  // Break-even at 5 ticks allows an offset of at most 5 - 1 = 4, so the offset of 5 blocks the
  // order before it reaches the session.
  SetBoxes(20, 40, 5, 5);
  panel_->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, 4990);
  const QStringList expected = {
      u"Sin sesión de operativa: elige el destino en el panel de operativa (T)"_s,
      u"Envío de órdenes desactivado: actívalo en el panel de operativa (T)"_s,
      u"Hay otra orden en curso: espera a que termine"_s,
      u"El offset máximo es 4 ticks: el BE (5) menos 1 tick"_s,
  };
  ASSERT_EQ(rejected.count(), expected.size());
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(rejected.at(i).at(0).toString(), expected[i]);
  EXPECT_EQ(session->Placements(), 1);
}

TEST_F(PanelTradingTest, StrategyEntriesPlanTheirExitsAndNeverFail) {
  auto broker = InstallBroker(/*armed=*/false);
  // A refusal comes back as a normal result with a text, Ok false and order id 0, so the caller
  // has no exception to handle.
  auto refused = panel_->PlaceStrategyEntryAsync("strongob", core::Side::Buy,
                                                 core::OrderKind::Limit, 5000, 4990, 5020, 1);
  ASSERT_TRUE(refused.isFinished());
  EXPECT_EQ(refused.result(),
            (core::StrategyEntryResult{"el envío de órdenes está desactivado", false, 0}));
  EXPECT_EQ(broker->Placements(), 0);

  auto session = InstallPaper();
  SetQuote(5001, 5001.25);
  // All three prices are off the tick grid and move to the nearest tick: 5000.1 to 5000.00,
  // 4990.05 to 4990.00 and 5019.9 to 5020.00. The ask of 5001.25 is above the entry, so it rests
  // first.
  auto placed = panel_->PlaceStrategyEntryAsync("strongob", core::Side::Buy, core::OrderKind::Limit,
                                                5000.1, 4990.05, 5019.9, 1);
  ASSERT_TRUE(test::RunEventsUntil([&] { return placed.isFinished(); }));
  const core::StrategyEntryResult result = placed.result();
  ASSERT_TRUE(result.Ok);
  ASSERT_TRUE(panel_->BracketPlans().Plans().contains(result.OrderId));
  const core::Bracket* plan = &panel_->BracketPlans().Plans().at(result.OrderId);
  EXPECT_EQ(plan->EntryPrice(), 5000.0);
  EXPECT_EQ(plan->StopPrice(), 4990.0);
  EXPECT_EQ(plan->TargetPrice(), 5020.0);
  EXPECT_EQ(plan->StrategyKey(), "strongob");

  // The entry fills from the feed's thread before the panel has refreshed once since placing it:
  // the plan still sees it working, then gone, and places its exits.
  Trade(*session, 4999.75, 5000);
  // Two orders mean the entry has gone and both exits are working; an unfilled entry would count
  // as one.
  ASSERT_TRUE(test::RunEventsUntil([&] { return OrdersOf(*session).size() == 2; }));
  for (const core::Order& exit : OrdersOf(*session)) EXPECT_EQ(exit.StrategyKey, "strongob");

  // One contract over the limit of 50: the session's refusal also arrives as a result, not as a
  // failed future.
  auto failed = panel_->PlaceStrategyEntryAsync("strongob", core::Side::Buy, core::OrderKind::Limit,
                                                5000, 4990, 5020, 51);
  ASSERT_TRUE(test::RunEventsUntil([&] { return failed.isFinished(); }));
  EXPECT_EQ(failed.result(), (core::StrategyEntryResult{
                                 "Cantidad no permitida: el máximo por orden es 50", false, 0}));
}

}  // namespace
}  // namespace vc::app
