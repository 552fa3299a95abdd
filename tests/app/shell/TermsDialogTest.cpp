/*
 * Drives the terms dialog as a user would and checks the answer its future gives: true after the
 * box is ticked and the accept button clicked, false for the other ways of closing. The fixture's
 * Show opens the dialog and then looks it up among the visible top-level windows. Dialogs closed
 * earlier are deleted by flushing Qt's deferred deletions by hand. The last test checks the legal
 * texts without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "VelmorinCharts.App/shell/LegalTexts.h"
#include "VelmorinCharts.App/shell/TermsDialog.h"
#include "core/app/ProductWeb.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// ShowAsync hands back only a future, so the dialog has to be found among the application's
// windows. Hidden ones are skipped, which keeps a closed dialog that still awaits deletion from
// being taken for the new one.
TermsDialog* OpenTerms() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<TermsDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

class TermsDialogTest : public ::testing::Test {
 protected:
  QFuture<bool> Show() {
    // No event loop runs here, so deletions left by an earlier dialog happen only when they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto future = TermsDialog::ShowAsync();
    dialog_ = OpenTerms();
    return future;
  }
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  TermsDialog* dialog_ = nullptr;
};

TEST_F(TermsDialogTest, TheBoxGatesTheAcceptButton) {
  auto future = Show();
  ASSERT_NE(dialog_, nullptr);
  EXPECT_FALSE(dialog_->AgreeBox()->isChecked());
  EXPECT_FALSE(dialog_->AcceptButton()->isEnabled());
  dialog_->AgreeBox()->click();
  EXPECT_TRUE(dialog_->AcceptButton()->isEnabled());
  dialog_->AgreeBox()->click();
  EXPECT_FALSE(dialog_->AcceptButton()->isEnabled());
  QTest::mouseClick(dialog_->AcceptButton(), Qt::LeftButton);  // disabled: nothing happens
  EXPECT_FALSE(future.isFinished());
  dialog_->AgreeBox()->click();
  QTest::mouseClick(dialog_->AcceptButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  EXPECT_TRUE(future.result());
}

TEST_F(TermsDialogTest, EveryOtherWayOfClosingRefuses) {
  for (int way = 0; way < 3; ++way) {
    auto future = Show();
    ASSERT_NE(dialog_, nullptr) << way;
    // Ticked first, so that the refusal comes from the way of closing and not from an unticked
    // box.
    dialog_->AgreeBox()->setChecked(true);
    if (way == 0) dialog_->close();
    if (way == 1) QTest::mouseClick(dialog_->ExitButton(), Qt::LeftButton);
    if (way == 2) QTest::keyClick(dialog_, Qt::Key_Escape);
    ASSERT_TRUE(future.isFinished()) << way;
    EXPECT_FALSE(future.result()) << way;
  }
}

TEST_F(TermsDialogTest, AStandaloneWindowWithTheTermsInOrder) {
  auto future = Show();
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(dialog_->windowTitle(), u"VelmorinCharts · Condiciones de uso y aviso de riesgo");
  EXPECT_EQ(dialog_->size(), QSize(760, 720));
  EXPECT_EQ(dialog_->parentWidget(), nullptr);
  EXPECT_EQ(dialog_->windowModality(), Qt::NonModal);
  EXPECT_EQ(dialog_->AgreeBox()->text(),
            u"He leído las condiciones y el aviso de riesgo, y las acepto.");
  EXPECT_EQ(dialog_->ExitButton()->text(), u"Salir");
  EXPECT_EQ(dialog_->AcceptButton()->text(), u"Aceptar y continuar");

  const QString text = dialog_->TermsText()->text();
  EXPECT_EQ(text, LegalTexts::TermsBody());
  // Starts at -1 so that the first title passes at index 0. A missing title also gives -1 from
  // indexOf and fails the comparison.
  qsizetype at = -1;
  for (const QString& title : {u"AVISO DE RIESGO\n"_s, u"\n\nNO ES ASESORAMIENTO\n"_s,
                               u"\n\nRESPONSABILIDAD DEL USUARIO\n"_s, u"\n\nDATOS Y EJECUCIÓN\n"_s,
                               u"\n\nEstas condiciones se rigen por la ley española."_s}) {
    const qsizetype next = text.indexOf(title);
    EXPECT_GT(next, at) << title.toStdString();
    at = next;
  }
  EXPECT_TRUE(text.startsWith(u"AVISO DE RIESGO\n"_s));
  EXPECT_TRUE(text.endsWith(QString::fromStdString(core::ProductWeb::Address()) + u"."_s));
  // Left visible, this dialog could be the one OpenTerms finds next.
  dialog_->close();
}

TEST(LegalTextsTest, TheOrderRiskTextEndsReadyForTheAccount) {
  const QString body = LegalTexts::OrderRiskBody();
  EXPECT_TRUE(body.startsWith(u"Al activar el envío de órdenes, VelmorinCharts podrá"_s));
  EXPECT_TRUE(body.endsWith(u"sin orden de protección.\n\nCuenta: "_s));
  // Four blank lines make five blocks, the last being the account label.
  EXPECT_EQ(body.count(u"\n\n"_s), 4);
  EXPECT_EQ(LegalTexts::TermsVersion, u"2026-10-30");
  EXPECT_EQ(LegalTexts::OrderRiskVersion, u"2026-10-30");
}

}  // namespace
}  // namespace vc::app
