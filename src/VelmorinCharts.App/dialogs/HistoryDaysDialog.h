#pragma once

#include <QDialog>
#include <QFuture>
#include <QPushButton>
#include <QSpinBox>
#include <optional>

namespace vc::app {

// Asks how many days of candles a chart loads, 1 to 3650.
class HistoryDaysDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int MinDays = 1;
  static constexpr int MaxDays = 3650;

  HistoryDaysDialog(QWidget* owner, int current_days);

  // Opens the dialog window-modal over the owner; the future completes with the chosen days, or
  // with nothing when the user cancels or closes the window.
  static QFuture<std::optional<int>> AskAsync(QWidget* owner, int current_days);

  // The whole part (toward zero) of a value, brought into MinDays..MaxDays.
  static int ClampDays(double value);

  // The number "Cargar" closes with: the number typed in the editor, brought into the bounds, or
  // the current days when the editor is empty.
  int ChosenDays() const;
  // Set when the dialog closed through "Cargar".
  std::optional<int> Result() const { return result_; }

  QSpinBox* Editor() const { return editor_; }
  QPushButton* LoadButton() const { return load_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  int current_days_;
  QSpinBox* editor_;
  QPushButton* load_;
  QPushButton* cancel_;
  std::optional<int> result_;
};

}  // namespace vc::app
