#pragma once

#include <QDialog>
#include <QFuture>
#include <QPushButton>
#include <QString>

#include "VelmorinCharts.App/shell/ExitChoice.h"

namespace vc::app {

// Asks whether to save the workspace and exit, exit without saving, or stay. Every way of
// closing it other than the two exit buttons answers Cancel.
class ExitDialog : public QDialog {
  Q_OBJECT

 public:
  // `message` lists the close guard's warnings; `warning` gives the dialog its alarm look.
  ExitDialog(QWidget* owner, const QString& message, bool warning);

  // Opens the dialog window-modal over the owner and completes with the user's answer.
  static QFuture<ExitChoice> AskAsync(QWidget* owner, const QString& message, bool warning);

  ExitChoice Choice() const { return choice_; }

  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ExitWithoutSavingButton() const { return exit_without_saving_; }
  QPushButton* SaveAndExitButton() const { return save_and_exit_; }

  static constexpr auto ExitIcon = u"M6.5,2.5 H3 V13.5 H6.5 M7,8 H14 M11.5,5.5 L14,8 L11.5,10.5";
  static constexpr auto SaveIcon =
      u"M3,2.5 H11.5 L13.5,4.5 V13.5 H3 Z M5.5,2.5 V6 H10.5 V2.5 M5.5,13.5 V9.5 H10.5 V13.5";

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Answer(ExitChoice choice);

  ExitChoice choice_ = ExitChoice::Cancel;
  QPushButton* cancel_;
  QPushButton* exit_without_saving_;
  QPushButton* save_and_exit_;
};

}  // namespace vc::app
