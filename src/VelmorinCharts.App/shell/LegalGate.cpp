/*
 * Lets the program go on only once the user has accepted a legal text. Both Ensure methods work
 * alike: a stored acceptance answers at once, otherwise a dialog asks, and a yes is stored before
 * the future completes with it. They share one store, which SetAcceptance installs and Acceptance
 * fetches.
 */
#include "VelmorinCharts.App/shell/LegalGate.h"

#include <QDir>
#include <QPointer>
#include <exception>
#include <utility>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/shell/LegalTexts.h"
#include "VelmorinCharts.App/shell/TermsDialog.h"
#include "core/util/DataFolder.h"

namespace vc::app {

namespace {

// Returns the shared pointer by reference so that SetAcceptance can replace it. As a local static
// it is created on first use, whatever the start-up order.
std::shared_ptr<core::LegalAcceptance>& Installed() {
  static std::shared_ptr<core::LegalAcceptance> acceptance;
  return acceptance;
}

std::shared_ptr<core::LegalAcceptance> Placeholder() {
  // Not the shared system temporary folder: there another user could plant the file.
  const QString folder =
      QDir(QString::fromStdString(core::PrivateTempFolder())).filePath(QStringLiteral("kvx-unset"));
  const QString path = QDir(folder).filePath(QString::fromUtf8(
      core::LegalAcceptance::FileName.data(), core::LegalAcceptance::FileName.size()));
  return std::make_shared<core::LegalAcceptance>(path.toStdString());
}

QFuture<bool> Ready(bool value) { return QtFuture::makeReadyFuture(value); }

}  // namespace

// The reference stays valid only while the store is installed, so the continuations below call
// this again instead of keeping it. Passing null to SetAcceptance brings the placeholder back on
// the next call.
core::LegalAcceptance& LegalGate::Acceptance() {
  auto& acceptance = Installed();
  if (!acceptance) acceptance = Placeholder();
  return *acceptance;
}

void LegalGate::SetAcceptance(std::shared_ptr<core::LegalAcceptance> acceptance) {
  Installed() = std::move(acceptance);
}

QFuture<bool> LegalGate::EnsureTermsAsync(QWidget* window) {
  try {
    if (Acceptance().TermsAccepted()) return Ready(true);
    // Becomes null if the window is destroyed while the dialog is open, so the continuation never
    // touches a dead window.
    QPointer<QWidget> shown_again(window);
    if (window != nullptr) window->hide();
    // Synchronous: the dialog completes its future on the UI thread as it closes.
    return TermsDialog::ShowAsync().then(QtFuture::Launch::Sync,
                                         [shown_again](QFuture<bool> answer) {
                                           // The window comes back whatever the answer, even when
                                           // storing it fails.
                                           struct ShowAgain {
                                             QPointer<QWidget> window;
                                             ~ShowAgain() {
                                               if (window) window->show();
                                             }
                                           } show_again{shown_again};
                                           // The continuation takes the future, not a bool, so it
                                           // runs even when the dialog failed. result() then
                                           // rethrows, and show_again still brings the window back
                                           // on the way out.
                                           const bool accepted = answer.result();
                                           if (accepted) Acceptance().AcceptTerms();
                                           return accepted;
                                         });
  } catch (...) {
    return FailedFuture<bool>(std::current_exception());
  }
}

// A refusal completes with false and stores nothing, so the next call asks again. There is no
// window to restore, so the continuation takes a plain bool and is skipped on failure, which
// passes on to the caller.
QFuture<bool> LegalGate::EnsureOrderRiskAsync(QWidget* owner, const QString& account) {
  try {
    if (Acceptance().OrderRiskAccepted()) return Ready(true);
    return ConfirmDialog::AskAsync(owner, LegalTexts::OrderRiskTitle,
                                   LegalTexts::OrderRiskBody() + account,
                                   QStringLiteral("Entiendo y activo"), true)
        .then(QtFuture::Launch::Sync, [](bool confirmed) {
          if (confirmed) Acceptance().AcceptOrderRisk();
          return confirmed;
        });
  } catch (...) {
    return FailedFuture<bool>(std::current_exception());
  }
}

}  // namespace vc::app
