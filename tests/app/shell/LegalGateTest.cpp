/*
 * Tests the gate that asks for consent to the general terms and to the risk of sending real
 * orders. LegalGate holds one acceptance store for the whole process, so the fixture installs a
 * store on a temporary file before each test and removes it afterwards. A typical test starts an
 * Ensure call, finds the open dialog among the application's widgets, answers it, and then checks
 * the future, the stored state and the splash window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/shell/TermsDialog.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// Searches all widgets instead of one window's children, because the terms dialog can outlive the
// window it was asked for. The visibility check skips dialogs that are closed but not yet deleted,
// so null means that no such dialog is open.
template <class Dialog>
Dialog* OpenDialog() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

class LegalGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LegalGate::SetAcceptance(std::make_shared<core::LegalAcceptance>(Path()));
    splash_.resize(560, 300);
    splash_.show();
  }
  void TearDown() override {
    // Runs before dir_ is destroyed, so the global gate does not keep a store whose folder is
    // gone.
    LegalGate::SetAcceptance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::string Path() const { return dir_.filePath(u"legal_acceptance.json"_s).toStdString(); }

  QTemporaryDir dir_;
  QWidget splash_;
};

TEST_F(LegalGateTest, RefusingTheTermsAnswersFalseAndStoresNothing) {
  auto future = LegalGate::EnsureTermsAsync(&splash_);
  auto* terms = OpenDialog<TermsDialog>();
  ASSERT_NE(terms, nullptr);
  // The splash window hides while the terms are open and must come back after either answer.
  EXPECT_FALSE(splash_.isVisible());
  QTest::mouseClick(terms->ExitButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  EXPECT_FALSE(future.result());
  EXPECT_TRUE(splash_.isVisible());
  EXPECT_FALSE(core::FileExists(Path()));
}

TEST_F(LegalGateTest, AcceptedTermsAreStoredAndNotAskedAgain) {
  auto future = LegalGate::EnsureTermsAsync(&splash_);
  auto* terms = OpenDialog<TermsDialog>();
  ASSERT_NE(terms, nullptr);
  terms->AgreeBox()->click();
  QTest::mouseClick(terms->AcceptButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  EXPECT_TRUE(future.result());
  EXPECT_TRUE(splash_.isVisible());
  EXPECT_TRUE(LegalGate::Acceptance().TermsAccepted());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  auto again = LegalGate::EnsureTermsAsync(&splash_);
  ASSERT_TRUE(again.isFinished());
  EXPECT_TRUE(again.result());
  EXPECT_EQ(OpenDialog<TermsDialog>(), nullptr);
  EXPECT_TRUE(splash_.isVisible());
}

TEST_F(LegalGateTest, AWindowThatIsGoneIsNotShownAgain) {
  auto* window = new QWidget;
  window->show();
  auto future = LegalGate::EnsureTermsAsync(window);
  delete window;
  // The dialog is still found after the window was deleted, so it is not the window's child.
  // Closing it counts as a refusal, and the gate must then notice that there is no window left to
  // show.
  auto* terms = OpenDialog<TermsDialog>();
  ASSERT_NE(terms, nullptr);
  terms->close();
  ASSERT_TRUE(future.isFinished());
  EXPECT_FALSE(future.result());
}

TEST_F(LegalGateTest, AnAcceptanceThatCannotBeStoredFailsTheFuture) {
  const std::string blocked = dir_.filePath(u"file"_s).toStdString();
  std::ofstream(blocked) << "x";
  // The parent of this path is a regular file, so nothing can be created below it and the write
  // fails.
  LegalGate::SetAcceptance(std::make_shared<core::LegalAcceptance>(blocked + "/legal.json"));
  auto future = LegalGate::EnsureTermsAsync(&splash_);
  auto* terms = OpenDialog<TermsDialog>();
  ASSERT_NE(terms, nullptr);
  terms->AgreeBox()->click();
  QTest::mouseClick(terms->AcceptButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  // waitForFinished rethrows the exception that the future carries, so the caller learns of the
  // failed write instead of getting an answer.
  EXPECT_THROW(future.waitForFinished(), core::FileError);
  EXPECT_TRUE(splash_.isVisible());
}

TEST_F(LegalGateTest, TheOrderRiskIsAskedOnceForEveryAccount) {
  auto future = LegalGate::EnsureOrderRiskAsync(&splash_, u"U1234567"_s);
  auto* confirm = OpenDialog<ConfirmDialog>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->windowTitle(), u"Activar el envío de órdenes reales");
  EXPECT_TRUE(
      confirm->findChild<QLabel*>(u"ConfirmMessage"_s)->text().endsWith(u"\n\nCuenta: U1234567"_s));
  EXPECT_EQ(confirm->ConfirmButton()->text(), u"Entiendo y activo");
  QTest::mouseClick(confirm->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  EXPECT_FALSE(future.result());
  EXPECT_FALSE(LegalGate::Acceptance().OrderRiskAccepted());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The refusal was not stored as consent, so the same account is asked again.
  future = LegalGate::EnsureOrderRiskAsync(&splash_, u"U1234567"_s);
  confirm = OpenDialog<ConfirmDialog>();
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm->ConfirmButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  EXPECT_TRUE(future.result());
  EXPECT_TRUE(LegalGate::Acceptance().OrderRiskAccepted());
  EXPECT_FALSE(LegalGate::Acceptance().TermsAccepted());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The consent given for U1234567 also covers DU999: the account appears in the message but does
  // not key the stored answer.
  auto other_account = LegalGate::EnsureOrderRiskAsync(&splash_, u"DU999"_s);
  ASSERT_TRUE(other_account.isFinished());
  EXPECT_TRUE(other_account.result());
  EXPECT_EQ(OpenDialog<ConfirmDialog>(), nullptr);
}

TEST_F(LegalGateTest, AStaleOrderRiskVersionIsAskedAgain) {
  // Consent stored under a version other than the current one does not count, so the dialog must
  // open.
  std::ofstream(Path()) << R"({"order_risk_version": "2025-01-01"})";
  auto future = LegalGate::EnsureOrderRiskAsync(&splash_, u"U1"_s);
  auto* confirm = OpenDialog<ConfirmDialog>();
  ASSERT_NE(confirm, nullptr);
  confirm->close();
  ASSERT_TRUE(future.isFinished());
  EXPECT_FALSE(future.result());
}

TEST_F(LegalGateTest, UntilTheRealStoreIsInstalledThePlaceholderIsPrivate) {
  LegalGate::SetAcceptance(nullptr);
  const QString expected = QDir(QString::fromStdString(core::PrivateTempFolder()))
                               .filePath(u"kvx-unset/legal_acceptance.json"_s);
  EXPECT_EQ(QString::fromStdString(LegalGate::Acceptance().Path()), expected);
  // The plain temp folder can be shared between users, so the placeholder must not sit directly in
  // it.
  EXPECT_FALSE(expected.startsWith(QDir::tempPath() + u"/kvx-unset"_s));
}

}  // namespace
}  // namespace vc::app
