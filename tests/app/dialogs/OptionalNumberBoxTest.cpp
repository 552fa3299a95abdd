/*
 * Checks a number box that can also hold no value. The fixture puts the box beside a line edit, so
 * a test can move the focus away and see what the box does on leaving. Typing and stepping raise
 * ValueChanged with an optional number, while SetValue changes the box without a signal. Value
 * keeps the exact number even when the text shows it rounded.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

class OptionalNumberBoxTest : public ::testing::Test {
 protected:
  // The layout gives both widgets to window_, which deletes them. The window must be active before
  // setFocus, or the box would not really receive the focus.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    box_ = new OptionalNumberBox;
    box_->setRange(1, 8);
    box_->setSingleStep(0.5);
    other_ = new QLineEdit;
    layout->addWidget(box_);
    layout->addWidget(other_);
    box_->SetValue(1.5);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    box_->setFocus();
  }

  QLineEdit* Edit() const { return box_->findChild<QLineEdit*>(); }

  QWidget window_;
  OptionalNumberBox* box_ = nullptr;
  QLineEdit* other_ = nullptr;
};

// ValueChanged carries one argument, the optional itself. The index must be below the spy's count.
std::optional<double> Argument(const QSignalSpy& spy, int index) {
  return spy.at(index).at(0).value<std::optional<double>>();
}

TEST_F(OptionalNumberBoxTest, AnEmptiedBoxHoldsNoValueAndStaysEmptyWhenLeft) {
  QSignalSpy changed(box_, &OptionalNumberBox::ValueChanged);
  EXPECT_EQ(box_->Value(), 1.5);
  // Selecting everything lets one Backspace empty the box, so exactly one change is expected.
  Edit()->selectAll();
  QTest::keyClick(Edit(), Qt::Key_Backspace);
  EXPECT_EQ(box_->Value(), std::nullopt);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(Argument(changed, 0), std::nullopt);

  other_->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(box_->hasFocus());
  // An ordinary spin box puts its last number back when it loses the focus; this one must stay
  // empty and raise no further signal.
  EXPECT_EQ(Edit()->text(), u""_s);
  EXPECT_EQ(box_->Value(), std::nullopt);
  EXPECT_EQ(changed.count(), 1);

  // Typing the number it held before still counts as a change from no value.
  box_->setFocus();
  QTest::keyClicks(Edit(), u"1.5"_s);
  EXPECT_EQ(box_->Value(), 1.5);
  // Typing is reported as it happens and may pass through 1 on the way to 1.5, so the count has
  // only a lower bound and the last report is the one compared.
  ASSERT_GE(changed.count(), 2);
  EXPECT_EQ(Argument(changed, changed.count() - 1), 1.5);
}

TEST_F(OptionalNumberBoxTest, TypingAndSteppingReportEveryNumber) {
  QSignalSpy changed(box_, &OptionalNumberBox::ValueChanged);
  Edit()->selectAll();
  QTest::keyClicks(Edit(), u"2.5"_s);
  EXPECT_EQ(box_->Value(), 2.5);
  EXPECT_EQ(Argument(changed, changed.count() - 1), 2.5);
  box_->stepUp();
  EXPECT_EQ(box_->Value(), 3.0);
  EXPECT_EQ(Argument(changed, changed.count() - 1), 3.0);

  box_->SetValue(std::nullopt);
  const int before = changed.count();
  // The step is 0.5, yet the result is the minimum 1.0 and not 1.5, because an empty box has no
  // number to add to.
  box_->stepUp();  // from no value to the smallest
  EXPECT_EQ(box_->Value(), 1.0);
  EXPECT_EQ(Edit()->text(), u"1.0"_s);
  EXPECT_EQ(changed.count(), before + 1);
}

TEST_F(OptionalNumberBoxTest, SettingIsSilentAndShowingDoesNotRound) {
  QSignalSpy changed(box_, &OptionalNumberBox::ValueChanged);
  box_->SetValue(std::nullopt);
  EXPECT_EQ(box_->Value(), std::nullopt);
  // One decimal is shown, so 1.75 reads as 1.8. Reading the text back when the focus leaves would
  // turn the value into 1.8, which the later check rules out.
  box_->SetValue(1.75);
  EXPECT_EQ(Edit()->text(), u"1.8"_s);
  EXPECT_EQ(box_->Value(), 1.75);
  other_->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(box_->Value(), 1.75);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(OptionalNumberBoxTest, ThousandsAreGroupedOnlyWhenAsked) {
  // The guard comes before the box because a widget without a parent takes the default locale when
  // it is created.
  const test::LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
  OptionalNumberBox box;
  box.setRange(0, 60000);
  box.SetShownDecimals(0);
  box.setSuffix(u" ms"_s);
  box.SetValue(12500);
  EXPECT_EQ(box.text(), u"12500 ms"_s);
  box.setGroupSeparatorShown(true);
  box.SetValue(12500);
  EXPECT_EQ(box.text(), u"12,500 ms"_s);
}

}  // namespace
}  // namespace vc::app
