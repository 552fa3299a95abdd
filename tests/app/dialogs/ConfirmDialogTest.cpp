/*
 * Opens a yes/no question on a parent widget, answers it in different ways and checks the boolean
 * that its future delivers. The fixture owns the shown parent; Ask starts the question without
 * blocking and finds the dialog among the parent's children, so a test can click, press a key or
 * close it and then read the future. The first tests go through the ways out, including the loss
 * of the owner. The last two check the normal and the danger look, the danger one also by reading
 * pixels from a saved image.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "WidgetTestHelpers.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using test::Near;

class ConfirmDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.resize(800, 600);
    owner_.show();
  }

  // Returns while the question is still open, so the caller gets an unfinished future and reaches
  // the widget through dialog_. That pointer holds only until the dialog's deferred deletion runs.
  QFuture<bool> Ask(bool danger) {
    // findChild returns the first match, so a closed dialog still waiting for its deferred
    // deletion could be found in place of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto future =
        ConfirmDialog::AskAsync(&owner_, u"Cerrar posición"_s,
                                u"¿Cerrar la posición de ES a mercado?"_s, u"Cerrar"_s, danger);
    dialog_ = owner_.findChild<ConfirmDialog*>();
    return future;
  }

  QWidget owner_;
  ConfirmDialog* dialog_ = nullptr;
};

TEST_F(ConfirmDialogTest, ConfirmGivesTrue) {
  auto future = Ask(false);
  ASSERT_NE(dialog_, nullptr);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(dialog_->windowModality(), Qt::WindowModal);
  EXPECT_FALSE(future.isFinished());
  QTest::mouseClick(dialog_->ConfirmButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  EXPECT_TRUE(future.result());
}

TEST_F(ConfirmDialogTest, CancelCloseBoxAndEscapeGiveFalse) {
  // 0 is the cancel button, 1 the window's close and 2 the Escape key. Each way needs a fresh
  // dialog, because a future is answered once.
  for (int way = 0; way < 3; ++way) {
    auto future = Ask(false);
    ASSERT_NE(dialog_, nullptr);
    if (way == 0) QTest::mouseClick(dialog_->CancelButton(), Qt::LeftButton);
    if (way == 1) dialog_->close();
    if (way == 2) QTest::keyClick(dialog_, Qt::Key_Escape);
    ASSERT_TRUE(future.isFinished()) << way;
    EXPECT_FALSE(future.result()) << way;
    // Runs the pending deletions now instead of in a later event loop turn, to show that an
    // answered dialog leaves its owner.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner_.findChild<ConfirmDialog*>(), nullptr) << way;
  }
}

TEST_F(ConfirmDialogTest, EnterDoesNotConfirm) {
  auto future = Ask(true);
  // Return would press a default button in a dialog; here the question has to stay open.
  QTest::keyClick(dialog_, Qt::Key_Return);
  EXPECT_FALSE(future.isFinished());
  dialog_->close();
}

TEST_F(ConfirmDialogTest, DestroyedOwnerGivesFalse) {
  // Lives on the heap because the test destroys it with the question open. Deleting a parent
  // deletes its child dialog, and the future must still finish or a waiting caller would hang.
  auto* owner = new QWidget;
  auto future = ConfirmDialog::AskAsync(owner, u"T"_s, u"M"_s, u"Sí"_s, false);
  delete owner;
  ASSERT_TRUE(future.isFinished());
  EXPECT_FALSE(future.result());
}

TEST_F(ConfirmDialogTest, NormalStyleUsesThePrimaryButtonAndTheBlueAccent) {
  auto future = Ask(false);
  EXPECT_TRUE(dialog_->ConfirmButton()->property("primary").toBool());
  auto* tile = dialog_->findChild<KitPanel*>(u"HeroTile"_s);
  EXPECT_EQ(tile->Background().color(),
            DialogKit::Mix(DialogKit::AccentBlue, DialogKit::WindowBackground, 0.28));
  dialog_->close();
}

// Renders the danger style to a PNG, as the user sees it, and reads it back.
TEST_F(ConfirmDialogTest, DangerStyleScreenshot) {
  auto future = Ask(true);
  ASSERT_NE(dialog_, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_));

  EXPECT_EQ(dialog_->windowTitle(), u"Cerrar posición");
  EXPECT_EQ(dialog_->findChild<QLabel*>(u"HeroTitle"_s)->text(), u"Cerrar posición");
  EXPECT_TRUE(dialog_->findChild<QLabel*>(u"HeroSubtitle"_s)->isHidden());
  EXPECT_EQ(dialog_->findChild<QLabel*>(u"ConfirmMessage"_s)->text(),
            u"¿Cerrar la posición de ES a mercado?");
  const auto buttons = dialog_->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(dialog_->ConfirmButton()->text(), u"Cerrar");
  EXPECT_EQ(dialog_->CancelButton()->text(), u"Cancelar");
  EXPECT_LT(dialog_->CancelButton()->x(), dialog_->ConfirmButton()->x());
  EXPECT_GE(dialog_->ConfirmButton()->width(), 130);
  EXPECT_GE(dialog_->CancelButton()->width(), 112);
  EXPECT_EQ(dialog_->width(), 520);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(u"confirm_danger.png"_s);
  ASSERT_TRUE(dialog_->grab().save(file, "PNG"));
  const QImage shot(file);
  ASSERT_FALSE(shot.isNull());
  // A grab is measured in device pixels: at a screen scale of 1.5 the 520-wide dialog gives an
  // image 780 wide, so the ratio is 1.5.
  const double ratio = shot.width() / double(dialog_->width());
  EXPECT_EQ(shot.width(), qRound(520 * ratio));

  // Takes a point in the widget's own coordinates, maps it to the dialog and scales it to the
  // image: (10, 20) in the dialog is read at (15, 30) when the ratio is 1.5.
  const auto at = [&](QWidget* widget, QPoint point) {
    return shot.pixelColor(widget->mapTo(dialog_, point) * ratio);
  };
  QPushButton* confirm = dialog_->ConfirmButton();
  // Sampled close to the left edge at half height, away from the rounded corners and from the
  // centred caption.
  EXPECT_TRUE(Near(at(confirm, QPoint(4, confirm->height() / 2)), DialogKit::DangerAction, 6));
  EXPECT_TRUE(Near(at(dialog_->CancelButton(), QPoint(4, confirm->height() / 2)),
                   QColor(QRgb{0x222933}), 6));
  auto* tile = dialog_->findChild<KitPanel*>(u"HeroTile"_s);
  EXPECT_TRUE(Near(at(tile, QPoint(4, 17)),
                   DialogKit::Mix(DialogKit::AccentRed, DialogKit::WindowBackground, 0.28), 6));
  auto* footer = dialog_->findChild<QWidget*>(u"DialogFooter"_s);
  EXPECT_TRUE(Near(at(footer, QPoint(2, 5)), DialogKit::FooterBackground, 2));
  dialog_->close();
}

}  // namespace
}  // namespace vc::app
