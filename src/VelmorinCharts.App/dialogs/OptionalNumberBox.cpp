#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"

#include <QLineEdit>

namespace vc::app {

OptionalNumberBox::OptionalNumberBox(QWidget* parent) : QDoubleSpinBox(parent) {
  // The value keeps more precision than the text shows.
  setDecimals(6);
  connect(lineEdit(), &QLineEdit::textChanged, this, &OptionalNumberBox::OnTextEdited);
  connect(this, &QDoubleSpinBox::valueChanged, this, &OptionalNumberBox::OnNumberChanged);
}

std::optional<double> OptionalNumberBox::Value() const {
  if (empty_) return std::nullopt;
  return value();
}

void OptionalNumberBox::SetValue(std::optional<double> value) {
  silent_ = true;
  if (value) {
    // The spin box writes its text with the editor's signals blocked: the box is no longer
    // empty whether or not a text change is seen.
    empty_ = false;
    setValue(*value);
    lineEdit()->setText(textFromValue(this->value()));
  } else {
    lineEdit()->clear();
  }
  silent_ = false;
}

void OptionalNumberBox::SetShownDecimals(int decimals) {
  shown_decimals_ = decimals;
  if (!empty_) SetValue(value());
}

QString OptionalNumberBox::textFromValue(double value) const {
  QString text = locale().toString(value, 'f', shown_decimals_);
  // As the spin box's own text: thousands are grouped only when asked for.
  if (!isGroupSeparatorShown()) text.remove(locale().groupSeparator());
  return text;
}

void OptionalNumberBox::stepBy(int steps) {
  if (empty_) {
    lineEdit()->setText(textFromValue(minimum()));
    return;
  }
  QDoubleSpinBox::stepBy(steps);
}

void OptionalNumberBox::OnTextEdited() {
  const bool blank = cleanText().trimmed().isEmpty();
  if (blank == empty_) return;
  empty_ = blank;
  // clear() marks the box as cleared: losing the focus then keeps the text empty instead of
  // writing the last number back.
  if (blank) clear();
  if (!silent_) emit ValueChanged(Value());
}

void OptionalNumberBox::OnNumberChanged(double value) {
  // Typing into an empty box is announced once the text is seen (OnTextEdited).
  if (empty_ || silent_) return;
  emit ValueChanged(value);
}

}  // namespace vc::app
