#pragma once

#include <QDoubleSpinBox>

namespace vc::app {

// The number box of a settings row: a whole number shown as "0" or a decimal one shown as "0.###"
// in the current locale. The box holds the exact number it was given and hands it back while the
// user has not changed it, however many decimals the text leaves out; a typed or stepped number
// replaces it (valueChanged). An infinite bound leaves that side at the limit of the number's type.
class SettingNumberBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  enum class Format { Integer, Decimal };

  SettingNumberBox(Format format, double minimum, double maximum, double step,
                   QWidget* parent = nullptr);

  Format NumberFormat() const { return format_; }
  // The number the box holds; 0 while its text is empty.
  double Number() const;
  // Shows the number, kept within the bounds.
  void SetNumber(double number);

  QString textFromValue(double value) const override;
  double valueFromText(const QString& text) const override;

 private:
  void OnValueChanged(double value);

  Format format_;
  double exact_ = 0;
  bool setting_ = false;
};

}  // namespace vc::app
