#pragma once

#include <QDoubleSpinBox>
#include <optional>

namespace vc::app {

// A number box that may also hold no number: emptying its text means "no value", and the text
// stays empty when the box loses the focus instead of going back to the last number. The
// bounds, step and decimals are the spin box's own. Texts show ShownDecimals() decimals while
// the value keeps the precision it was given, so a value is never rounded just by showing it.
// Changes reach callers through ValueChanged only.
class OptionalNumberBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit OptionalNumberBox(QWidget* parent = nullptr);

  // The number, or none while the text is empty.
  std::optional<double> Value() const;
  // Shows the number, or an empty text for none; raises no ValueChanged.
  void SetValue(std::optional<double> value);

  // Decimals of the text (Value() is not rounded to them); 1 by default.
  int ShownDecimals() const { return shown_decimals_; }
  void SetShownDecimals(int decimals);

  QString textFromValue(double value) const override;
  // From an empty box the first step gives the minimum.
  void stepBy(int steps) override;

 signals:
  // The value changed: by typing, stepping or emptying the text (none).
  void ValueChanged(std::optional<double> value);

 private:
  void OnTextEdited();
  void OnNumberChanged(double value);

  int shown_decimals_ = 1;
  bool empty_ = false;
  bool silent_ = false;
};

}  // namespace vc::app
