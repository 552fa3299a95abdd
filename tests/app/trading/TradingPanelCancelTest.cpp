/*
 * Exercises cancelling working orders, from the panel's list and by order id. The broker session
 * is played by the test: publishing a snapshot makes the panel rebuild its list, and Cancels()
 * shows which ids were really sent on. Between a user's intention and the sending, the order may
 * fill, its row may be replaced or another action may be running, and the tests place each of
 * these changes at that moment.
 */
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "PanelTradingFixture.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// The quantity is fixed at 1, whatever the size of the position in the snapshot.
core::Order WorkingOrder(int32_t id, core::Side side, core::OrderKind kind, double price,
                         bool protective = false) {
  return core::Order(id, side, kind, price, 1, protective);
}

// The rows of the panel's order list, top to bottom, once the replaced ones are gone.
std::vector<QWidget*> ListRows(const PanelOrderList& list) {
  // processEvents() does not carry out deleteLater(), so the replaced rows have to be flushed out
  // by hand before the layout is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::vector<QWidget*> rows;
  for (int i = 0; i < list.layout()->count(); ++i)
    rows.push_back(list.layout()->itemAt(i)->widget());
  return rows;
}

// The row offers its "✕".
bool OffersCancel(const QWidget* row) {
  // isHidden() tells whether the button itself was hidden, whether or not its parents are on
  // screen.
  for (const QPushButton* button : row->findChildren<QPushButton*>()) {
    if (!button->isHidden()) return true;
  }
  return false;
}

// While the pointer is over the list, rows keep their places, so a click meant for one order
// cannot hit another that slid into its spot.
TEST_F(PanelTradingTest, AClickOnTheOrderListLandsOnTheRowItWasAimedAt) {
  auto session = InstallBroker(/*armed=*/true);
  SetQuote(5000, 5000.25);
  session->Publish(
      Snapshot(0, 0, {WorkingOrder(7, core::Side::Buy, core::OrderKind::Limit, 4990)}));
  Settle();
  PanelOrderList* list = Controls().Orders;
  QPushButton* cross = ListRows(*list).front()->findChild<QPushButton*>();
  ASSERT_NE(cross, nullptr);
  // Kept as a screen position, because the button may no longer exist when the click comes.
  const QPoint aim = cross->mapToGlobal(cross->rect().center());
  QTest::mouseMove(cross, cross->rect().center());
  // The list holds its rows on account of the pointer, so the test would prove nothing if the
  // hover had not registered.
  ASSERT_TRUE(list->underMouse());

  // The entry fills, and its stop and target come in, just before the click.
  session->Publish(Snapshot(1, 4990,
                            {WorkingOrder(8, core::Side::Sell, core::OrderKind::Stop, 4985, true),
                             WorkingOrder(9, core::Side::Sell, core::OrderKind::Limit, 5000)}));
  Settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Looks up whatever lies under the aimed point now, as a real click would, instead of reusing
  // the old button.
  QWidget* target = panel_->childAt(panel_->mapFromGlobal(aim));
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(aim));
  Settle();
  // Neither a cancel nor a question: the click fell on the row of the filled entry, not on the new
  // stop's.
  EXPECT_TRUE(session->Cancels().empty());
  EXPECT_EQ(OpenConfirmDialog(), nullptr);

  // The entry's row kept its place, greyed and without its button; the new orders came below.
  std::vector<QWidget*> rows = ListRows(*list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0]->isEnabled());
  EXPECT_FALSE(OffersCancel(rows[0]));
  EXPECT_TRUE(OffersCancel(rows[1]));
  EXPECT_TRUE(OffersCancel(rows[2]));

  // Once the pointer has left, the list shows what works now.
  QTest::mouseMove(Controls().PositionLine, QPoint(1, 1));
  Settle();
  rows = ListRows(*list);
  ASSERT_EQ(rows.size(), 2u);
  for (QWidget* row : rows) {
    EXPECT_TRUE(row->isEnabled());
    EXPECT_TRUE(OffersCancel(row));
  }
}

// Only a cancel that leaves the position without a stop is worth a question. The target goes at
// once; the stop waits for the answer, and a refusal sends nothing.
TEST_F(PanelTradingTest, CancellingThePositionsOnlyStopAsksFirst) {
  auto session = InstallBroker(/*armed=*/true);
  session->Publish(Snapshot(1, 5000,
                            {WorkingOrder(7, core::Side::Sell, core::OrderKind::Stop, 4990, true),
                             WorkingOrder(8, core::Side::Sell, core::OrderKind::Limit, 5010)}));
  Settle();
  panel_->CancelOrderAsync(8);
  EXPECT_EQ(OpenConfirmDialog(), nullptr);
  ASSERT_TRUE(test::RunEventsUntil([&] { return session->Cancels().size() == 1; }));

  panel_->CancelOrderAsync(7);
  EXPECT_EQ(AnswerQuestion(false),
            u"Se cancelará el único stop de la posición (+1), que se quedará sin protección.");
  Settle();
  EXPECT_EQ(session->Cancels(), std::vector<int32_t>{8});

  // The refusal left the stop working, so the same cancel can be asked for again.
  panel_->CancelOrderAsync(7);
  EXPECT_FALSE(AnswerQuestion(true).isEmpty());
  ASSERT_TRUE(test::RunEventsUntil([&] { return session->Cancels().size() == 2; }));
  EXPECT_EQ(session->Cancels(), (std::vector<int32_t>{8, 7}));
  EXPECT_EQ(Message(), u"Cancelación enviada");

  // With a second stop left, the position keeps its protection: nothing is asked.
  session->Publish(
      Snapshot(-2, 5000,
               {WorkingOrder(10, core::Side::Buy, core::OrderKind::Stop, 5010, true),
                WorkingOrder(11, core::Side::Buy, core::OrderKind::Stop, 5020, true)}));
  Settle();
  // The stop that stays is for 1 lot of the 2 held, and that is enough to skip the question: what
  // counts is that one is left.
  panel_->CancelOrderAsync(10);
  EXPECT_EQ(OpenConfirmDialog(), nullptr);
  ASSERT_TRUE(test::RunEventsUntil([&] { return session->Cancels().size() == 3; }));
}

// The order is looked up again when the cancel's turn comes, not just when it was asked for, so an
// order filled meanwhile is not cancelled at the broker.
TEST_F(PanelTradingTest, ACancelThatWaitedForAnotherActionSendsNothingForAnOrderGoneMeanwhile) {
  auto session = InstallBroker(/*armed=*/true);
  SetQuote(5000, 5000.25);
  session->Publish(
      Snapshot(0, 0, {WorkingOrder(7, core::Side::Buy, core::OrderKind::Limit, 4990)}));
  Settle();
  session->HoldPlacements(true);
  // This sell is held unanswered and keeps the panel busy, which makes the cancel queue behind it.
  QTest::mouseClick(Button(SellAsk), Qt::LeftButton);
  const QFuture<void> cancel = panel_->CancelOrderAsync(7);
  EXPECT_FALSE(cancel.isFinished());

  // The limit fills while the cancel waits.
  session->Publish(Snapshot(1, 4990));
  Settle();
  // Lets the sell finish, so the cancel gets its turn and finds order 7 no longer listed.
  session->ReleasePlacement();
  ASSERT_TRUE(test::RunEventsUntil([&] { return cancel.isFinished(); }));
  EXPECT_TRUE(session->Cancels().empty());
  EXPECT_EQ(Message(), u"La orden ya no está activa: no hay nada que cancelar");
}

}  // namespace
}  // namespace vc::app
