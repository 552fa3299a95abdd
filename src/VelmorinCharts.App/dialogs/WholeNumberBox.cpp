/*
 * Loosens the validation of OptionalNumberBox so that out-of-range numbers can be typed, then
 * clamps them in fixup(), which Qt calls when editing ends on text that is not acceptable.
 */
#include "VelmorinCharts.App/dialogs/WholeNumberBox.h"

#include <algorithm>

namespace vc::app {

WholeNumberBox::WholeNumberBox(int minimum, int maximum, QWidget* parent)
    : OptionalNumberBox(parent) {
  setRange(minimum, maximum);
  setSingleStep(1);
  SetShownDecimals(0);
  setButtonSymbols(QAbstractSpinBox::NoButtons);
}

QValidator::State WholeNumberBox::validate(QString& text, int& position) const {
  const QValidator::State state = OptionalNumberBox::validate(text, position);
  if (state != QValidator::Invalid) return state;
  bool ok = false;
  // With a maximum of 100, a rejected "250" still parses, so it stays as Intermediate and fixup()
  // turns it into 100; letters remain Invalid.
  locale().toDouble(text.trimmed(), &ok);
  return ok ? QValidator::Intermediate : QValidator::Invalid;
}

void WholeNumberBox::fixup(QString& text) const {
  bool ok = false;
  const double typed = locale().toDouble(text.trimmed(), &ok);
  if (ok) text = textFromValue(std::clamp(typed, minimum(), maximum()));
}

}  // namespace vc::app
