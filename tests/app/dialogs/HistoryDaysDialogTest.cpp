/*
 * Checks a dialog that asks for a number of days, from its clamping to 1 to 3650 up to the future
 * it hands back. A flow test calls Ask, which opens the dialog under owner_ and keeps it in
 * dialog_, then works the real editor and buttons and reads the future. Load finishes the future
 * with a number, while Cancel or closing finishes it with no value. dialog_ is null until Ask has
 * run.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <limits>

#include "VelmorinCharts.App/dialogs/HistoryDaysDialog.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

TEST(HistoryDaysDialogTest, ClampKeepsTheWholePartWithinBounds) {
  struct Case {
    double value;
    int expected;
  };
  for (const Case& c :
       {Case{30, 30}, Case{30.9, 30}, Case{0, 1}, Case{-5, 1}, Case{0.5, 1}, Case{3650, 3650},
        Case{3651, 3650}, Case{1e12, 3650}, Case{std::numeric_limits<double>::quiet_NaN(), 1}}) {
    EXPECT_EQ(HistoryDaysDialog::ClampDays(c.value), c.expected) << c.value;
  }
}

class HistoryDaysDialogFlowTest : public ::testing::Test {
 protected:
  QFuture<std::optional<int>> Ask(int current) {
    // Closed dialogs delete themselves later; let them go before looking for the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The future and the dialog belong together: a later Ask deletes a closed dialog and points
    // dialog_ at the new one. owner_ is the parent, so dialog_ must not be deleted here.
    auto future = HistoryDaysDialog::AskAsync(&owner_, current);
    dialog_ = owner_.findChild<HistoryDaysDialog*>();
    return future;
  }

  QWidget owner_;
  HistoryDaysDialog* dialog_ = nullptr;
};

TEST_F(HistoryDaysDialogFlowTest, UnchangedValueIsReturned) {
  auto future = Ask(30);
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(dialog_->windowTitle(), u"Días de histórico");
  EXPECT_EQ(dialog_->width(), 520);
  EXPECT_EQ(dialog_->Editor()->value(), 30);
  EXPECT_EQ(dialog_->Editor()->minimum(), 1);
  EXPECT_EQ(dialog_->Editor()->maximum(), 3650);
  EXPECT_GE(dialog_->Editor()->minimumHeight(), 34);
  EXPECT_EQ(dialog_->LoadButton()->text(), u"Cargar");
  EXPECT_LT(dialog_->CancelButton()->x(), dialog_->LoadButton()->x());
  QTest::mouseClick(dialog_->LoadButton(), Qt::LeftButton);
  // Asserted before result(), which would block forever on an unfinished future because no event
  // loop runs here.
  ASSERT_TRUE(future.isFinished());
  EXPECT_EQ(future.result(), 30);
}

TEST_F(HistoryDaysDialogFlowTest, TypedValueIsReturned) {
  auto future = Ask(30);
  // Selecting first makes the typed digits replace the 30 instead of joining it.
  dialog_->Editor()->findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(dialog_->Editor()->findChild<QLineEdit*>(), u"120"_s);
  QTest::mouseClick(dialog_->LoadButton(), Qt::LeftButton);
  EXPECT_EQ(future.result(), 120);
}

TEST_F(HistoryDaysDialogFlowTest, ATypedZeroLoadsOneDayAlsoAfterTheEditorLostTheFocus) {
  for (const bool focus_leaves_first : {false, true}) {
    auto future = Ask(30);
    owner_.show();
    // Focus moves only inside an active window, so the focus steps below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_)) << focus_leaves_first;
    QLineEdit* line = dialog_->Editor()->findChild<QLineEdit*>();
    dialog_->Editor()->setFocus();
    line->selectAll();
    QTest::keyClicks(line, u"0"_s);
    if (focus_leaves_first) dialog_->CancelButton()->setFocus();
    QTest::mouseClick(dialog_->LoadButton(), Qt::LeftButton);
    ASSERT_TRUE(future.isFinished()) << focus_leaves_first;
    EXPECT_EQ(future.result(), 1) << focus_leaves_first;
  }
}

// 5000 is above the range, so the editor opens at 3650, and that clamped number, not 5000, is what
// an emptied editor falls back to.
TEST_F(HistoryDaysDialogFlowTest, EmptyEditorGivesTheCurrentDaysClamped) {
  auto future = Ask(5000);
  EXPECT_EQ(dialog_->Editor()->value(), 3650);
  dialog_->Editor()->findChild<QLineEdit*>()->clear();
  QTest::mouseClick(dialog_->LoadButton(), Qt::LeftButton);
  EXPECT_EQ(future.result(), 3650);
}

TEST_F(HistoryDaysDialogFlowTest, CancelOrCloseGiveNothing) {
  auto cancelled = Ask(30);
  QTest::mouseClick(dialog_->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(cancelled.isFinished());
  EXPECT_EQ(cancelled.result(), std::nullopt);

  auto closed = Ask(30);
  dialog_->close();
  ASSERT_TRUE(closed.isFinished());
  EXPECT_EQ(closed.result(), std::nullopt);
}

TEST_F(HistoryDaysDialogFlowTest, ShowsTheHistorySection) {
  auto future = Ask(7);
  QStringList texts;
  for (QLabel* label : dialog_->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(u"HISTÓRICO"_s));
  EXPECT_TRUE(texts.contains(u"Días a cargar"_s));
  EXPECT_TRUE(texts.contains(u"Cuántos días de velas se cargan en este gráfico, de 1 a 3650."_s));
  dialog_->close();
}

}  // namespace
}  // namespace vc::app
