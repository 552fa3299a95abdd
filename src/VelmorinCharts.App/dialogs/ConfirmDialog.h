#pragma once

#include <QDialog>
#include <QFuture>
#include <QPushButton>
#include <QString>

namespace vc::app {

// The modal yes/no question. In danger style the confirm button turns red and the hero shows a
// warning; the cancel button always stands left of the confirm button.
class ConfirmDialog : public QDialog {
  Q_OBJECT

 public:
  ConfirmDialog(QWidget* owner, const QString& title, const QString& message,
                const QString& confirm_text, bool danger);

  // Opens the dialog window-modal over the owner; the future completes with true when the user
  // confirmed and false for the cancel button or any other way of closing.
  static QFuture<bool> AskAsync(QWidget* owner, const QString& title, const QString& message,
                                const QString& confirm_text, bool danger);

  QPushButton* ConfirmButton() const { return confirm_; }
  QPushButton* CancelButton() const { return cancel_; }

  static constexpr auto CheckIcon = u"M3,8.5 L6.5,12 L13,4.5";
  static constexpr auto WarningIcon = u"M8,2 L14.5,13.5 H1.5 Z M8,6.5 V9.5 M8,11.5 V11.6";
  static constexpr auto CrossIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
  static constexpr auto InfoIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,7.2 V11 M8,4.8 V4.9";

 private:
  QPushButton* confirm_;
  QPushButton* cancel_;
};

}  // namespace vc::app
