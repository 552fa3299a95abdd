/*
 * Drives the exit question as a user would and reads the answer from the future that AskAsync
 * returns. The fixture's Ask opens the dialog over a shared owner window and keeps a pointer to
 * it; a test then clicks, types or closes, and the future must be finished by the time that call
 * returns. Other tests cover an owner destroyed early, the layout, and the colours of both looks
 * in a grabbed image.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "../dialogs/WidgetTestHelpers.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/shell/ExitDialog.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using test::Near;

class ExitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.resize(900, 700);
    owner_.show();
  }

  QFuture<ExitChoice> Ask(bool warning) {
    // A dialog closed earlier in the same test may still be a child of owner_, waiting for its
    // deferred deletion. Flushing those deletions first lets findChild below return the new
    // dialog. A dialog pointer from an earlier Ask must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto future = ExitDialog::AskAsync(&owner_, u"Hay 2 órdenes vivas en ES."_s, warning);
    dialog_ = owner_.findChild<ExitDialog*>();
    return future;
  }

  QWidget owner_;
  ExitDialog* dialog_ = nullptr;
};

TEST_F(ExitDialogTest, EachButtonGivesItsAnswer) {
  struct Case {
    QPushButton* (ExitDialog::*button)() const;
    ExitChoice expected;
  };
  const Case cases[] = {
      {&ExitDialog::CancelButton, ExitChoice::Cancel},
      {&ExitDialog::ExitWithoutSavingButton, ExitChoice::ExitWithoutSaving},
      {&ExitDialog::SaveAndExitButton, ExitChoice::SaveAndExit},
  };
  for (const Case& c : cases) {
    auto future = Ask(false);
    ASSERT_NE(dialog_, nullptr);
    EXPECT_EQ(dialog_->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(future.isFinished());
    QTest::mouseClick((dialog_->*c.button)(), Qt::LeftButton);
    // result() waits on an unfinished future, so the test has to stop here rather than hang.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), c.expected);
  }
}

TEST_F(ExitDialogTest, TheCloseBoxAndEscapeAnswerCancelAndEnterSaves) {
  for (int way = 0; way < 3; ++way) {
    auto future = Ask(true);
    ASSERT_NE(dialog_, nullptr);
    if (way == 0) dialog_->close();
    if (way == 1) QTest::keyClick(dialog_, Qt::Key_Escape);
    if (way == 2) QTest::keyClick(dialog_, Qt::Key_Return);
    ASSERT_TRUE(future.isFinished()) << way;
    EXPECT_EQ(future.result(), way == 2 ? ExitChoice::SaveAndExit : ExitChoice::Cancel) << way;
  }
}

TEST_F(ExitDialogTest, AnOwnerThatGoesFirstAnswersCancel) {
  auto* owner = new QWidget;
  auto future = ExitDialog::AskAsync(owner, u"x"_s, false);
  // Deleting the owner deletes its child dialog too, with no button pressed. The future must still
  // finish, or code waiting for the answer would never go on.
  delete owner;
  ASSERT_TRUE(future.isFinished());
  EXPECT_EQ(future.result(), ExitChoice::Cancel);
}

TEST_F(ExitDialogTest, LayoutAndFocus) {
  auto future = Ask(false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_));
  EXPECT_EQ(dialog_->windowTitle(), u"Cerrar VelmorinCharts");
  EXPECT_EQ(dialog_->width(), 600);
  EXPECT_EQ(dialog_->findChild<QLabel*>(u"HeroTitle"_s)->text(), u"Cerrar VelmorinCharts");
  EXPECT_EQ(dialog_->findChild<QLabel*>(u"HeroSubtitle"_s)->text(), u"Hay 2 órdenes vivas en ES.");
  EXPECT_EQ(dialog_->focusWidget(), dialog_->SaveAndExitButton());
  EXPECT_TRUE(dialog_->SaveAndExitButton()->isDefault());
  EXPECT_LT(dialog_->CancelButton()->x(), dialog_->ExitWithoutSavingButton()->x());
  EXPECT_LT(dialog_->ExitWithoutSavingButton()->x(), dialog_->SaveAndExitButton()->x());
  EXPECT_GE(dialog_->CancelButton()->width(), 120);
  EXPECT_GE(dialog_->ExitWithoutSavingButton()->width(), 170);
  EXPECT_GE(dialog_->SaveAndExitButton()->width(), 170);
  dialog_->close();
}

// Only the warning look paints "Salir sin guardar" red; the accent follows the warning too.
TEST_F(ExitDialogTest, TheWarningLookIsRedAndTheNormalLookIsNot) {
  for (const bool warning : {false, true}) {
    auto future = Ask(warning);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_));
    const QImage shot = dialog_->grab().toImage();
    // The grabbed image is in device pixels while widget positions are logical. At 200 % scaling
    // the ratio is 2, so a point at (4, 20) is read at (8, 40).
    const double ratio = shot.width() / double(dialog_->width());
    QPushButton* button = dialog_->ExitWithoutSavingButton();
    // Four pixels in from the left edge, at half height, hits the button's fill and not the label
    // in its middle.
    const QColor fill =
        shot.pixelColor(button->mapTo(dialog_, QPoint(4, button->height() / 2)) * ratio);
    EXPECT_EQ(Near(fill, DialogKit::DangerAction, 6), warning) << warning;
    EXPECT_EQ(Near(fill, QColor(QRgb{0x222933}), 6), !warning) << warning;
    auto* tile = dialog_->findChild<KitPanel*>(u"HeroTile"_s);
    const QColor accent = warning ? DialogKit::AccentRed : DialogKit::AccentAmber;
    EXPECT_EQ(tile->Background().color(),
              DialogKit::Mix(accent, DialogKit::WindowBackground, 0.28));
    dialog_->close();
  }
}

}  // namespace
}  // namespace vc::app
