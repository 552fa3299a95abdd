#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QPushButton>

namespace vc::app {

// The terms of use and risk notice the user must accept before first use. The accept button
// works only while the check box is ticked; every other way of closing refuses.
class TermsDialog : public QDialog {
  Q_OBJECT

 public:
  TermsDialog();

  // Shows the dialog on its own (no owner, not modal) and completes when it closes, with true
  // only when "Aceptar y continuar" closed it.
  static QFuture<bool> ShowAsync();

  bool Accepted() const { return accepted_; }

  QCheckBox* AgreeBox() const { return agree_; }
  QPushButton* AcceptButton() const { return accept_; }
  QPushButton* ExitButton() const { return exit_; }
  QLabel* TermsText() const { return text_; }

  static constexpr auto ShieldIcon =
      u"M8,1.8 L13,3.8 V8 C13,11 10.8,13.2 8,14.2 C5.2,13.2 3,11 3,8 V3.8 Z";

 private:
  bool accepted_ = false;
  QLabel* text_;
  QCheckBox* agree_;
  QPushButton* exit_;
  QPushButton* accept_;
};

}  // namespace vc::app
