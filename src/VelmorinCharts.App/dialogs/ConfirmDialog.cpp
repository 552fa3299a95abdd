/*
 * Builds a two-button question and delivers its outcome as a future of bool. The constructor
 * creates both buttons first, styled by danger, hands them with the message to DialogKit::Frame,
 * and connects their clicks to QDialog's accept and reject. AskAsync opens such a dialog and
 * compares its result code with Accepted.
 */
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"

#include <exception>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"

namespace vc::app {

ConfirmDialog::ConfirmDialog(QWidget* owner, const QString& title, const QString& message,
                             const QString& confirm_text, bool danger)
    : QDialog(owner) {
  setWindowTitle(title);
  if (danger) {
    confirm_ = DialogKit::Action(confirm_text, QString::fromUtf16(WarningIcon), false, 130);
    // The marker %1 stands twice in the sheet and a single arg call fills both, so border and
    // background share one red.
    confirm_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 16px; background: %1; "
                                           "border: 1px solid %1; }")
                                .arg(CssColour(DialogKit::DangerAction)));
  } else {
    confirm_ = DialogKit::Action(confirm_text, QString::fromUtf16(CheckIcon), true, 130);
  }
  confirm_->setObjectName(QStringLiteral("ConfirmButton"));
  cancel_ =
      DialogKit::Action(QStringLiteral("Cancelar"), QString::fromUtf16(CrossIcon), false, 112);
  cancel_->setObjectName(QStringLiteral("CancelButton"));

  auto* body = KitLabel(message, 14, DialogKit::PrimaryText, QFont::Normal, true);
  body->setObjectName(QStringLiteral("ConfirmMessage"));

  DialogKit::Frame(this, QString::fromUtf16(danger ? WarningIcon : InfoIcon), title, QString(),
                   danger ? DialogKit::AccentRed : DialogKit::AccentBlue, body, nullptr,
                   {cancel_, confirm_});
  // Runs after Frame because the height is taken from the content placed there.
  DialogKit::SizeToContent(this, 520);

  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QFuture<bool> ConfirmDialog::AskAsync(QWidget* owner, const QString& title, const QString& message,
                                      const QString& confirm_text, bool danger) {
  // The constructor runs inside this try, so its exceptions also reach the caller through the
  // future instead of being thrown from AskAsync.
  try {
    return OpenModal(
        new ConfirmDialog(owner, title, message, confirm_text, danger),
        [](QDialog*, int code) { return code == QDialog::Accepted; }, false);
  } catch (...) {
    return FailedFuture<bool>(std::current_exception());
  }
}

}  // namespace vc::app
