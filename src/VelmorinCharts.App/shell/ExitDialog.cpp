/*
 * Asks how to leave the program and delivers the answer as a future. Each button calls Answer,
 * which stores the choice and closes the dialog, and AskAsync reads the stored choice once it has
 * closed. Because choice_ starts as Cancel, closing without pressing a button needs no handling of
 * its own.
 */
#include "VelmorinCharts.App/shell/ExitDialog.h"

#include <exception>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"

namespace vc::app {

// `warning` changes only the looks: red accent instead of amber, a warning icon in the header and
// a danger colour on the button that discards. Buttons, answers and the default stay the same.
ExitDialog::ExitDialog(QWidget* owner, const QString& message, bool warning) : QDialog(owner) {
  const QString title = QStringLiteral("Cerrar VelmorinCharts");
  setWindowTitle(title);
  const QColor accent = warning ? DialogKit::AccentRed : DialogKit::AccentAmber;
  const QString exit_icon = QString::fromUtf16(ExitIcon);

  cancel_ = DialogKit::Action(QStringLiteral("Cancelar"),
                              QString::fromUtf16(ConfirmDialog::CrossIcon), false, 120);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  exit_without_saving_ =
      DialogKit::Action(QStringLiteral("Salir sin guardar"), exit_icon, false, 170);
  exit_without_saving_->setObjectName(QStringLiteral("ExitWithoutSavingButton"));
  if (warning) {
    // One arg call fills both places marked %1, so background and border share the colour.
    exit_without_saving_->setStyleSheet(
        QStringLiteral("QPushButton { padding: 8px 16px; background: %1; border: 1px solid %1; }")
            .arg(CssColour(DialogKit::DangerAction)));
  }
  save_and_exit_ =
      DialogKit::Action(QStringLiteral("Guardar y salir"), QString::fromUtf16(SaveIcon), true, 170);
  save_and_exit_->setObjectName(QStringLiteral("SaveAndExitButton"));

  auto* note =
      KitLabel(QStringLiteral("Guardar y salir recuerda las ventanas abiertas, su "
                              "disposición y el zoom de cada gráfico para la próxima vez."),
               0, DialogKit::SecondaryText, QFont::Normal, true);
  note->setObjectName(QStringLiteral("ExitNote"));
  auto* page =
      DialogKit::Page({DialogKit::Section(QString::fromUtf16(ConfirmDialog::InfoIcon),
                                          QStringLiteral("Qué se guarda"), accent, {note})});
  DialogKit::Frame(this, warning ? QString::fromUtf16(ConfirmDialog::WarningIcon) : exit_icon,
                   title, message, accent, page, nullptr,
                   {cancel_, exit_without_saving_, save_and_exit_});
  save_and_exit_->setDefault(true);
  DialogKit::SizeToContent(this, 600);

  // Escape and the close box reject, which keeps the Cancel answer.
  connect(cancel_, &QPushButton::clicked, this, [this] { Answer(ExitChoice::Cancel); });
  connect(exit_without_saving_, &QPushButton::clicked, this,
          [this] { Answer(ExitChoice::ExitWithoutSaving); });
  connect(save_and_exit_, &QPushButton::clicked, this, [this] { Answer(ExitChoice::SaveAndExit); });
}

// The choice is stored before the dialog closes, because closing emits the signals on which the
// result is read. Both exit answers use accept, so the dialog's result code cannot tell them
// apart; only Choice can.
void ExitDialog::Answer(ExitChoice choice) {
  choice_ = choice;
  if (choice == ExitChoice::Cancel) {
    reject();
  } else {
    accept();
  }
}

void ExitDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // In a QDialog an auto-default button that has the focus takes over Enter, so the focus goes to
  // the saving button each time the dialog is shown.
  save_and_exit_->setFocus(Qt::OtherFocusReason);
}

QFuture<ExitChoice> ExitDialog::AskAsync(QWidget* owner, const QString& message, bool warning) {
  try {
    // The result code is ignored in favour of Choice. The cast holds because the dialog passed in
    // is the ExitDialog created here.
    return OpenModal(
        new ExitDialog(owner, message, warning),
        [](QDialog* dialog, int) { return static_cast<ExitDialog*>(dialog)->Choice(); },
        ExitChoice::Cancel);
  } catch (...) {
    return FailedFuture<ExitChoice>(std::current_exception());
  }
}

}  // namespace vc::app
