/*
 * Numbers outside the range may stay in the editor while typing and move to the nearest bound when
 * editing ends: validate reports them as Intermediate, which leaves the correction to fixup, and
 * both read the text through Typed.
 */
#include "VelmorinCharts.App/dialogs/ClippedNumberBox.h"

#include <algorithm>
#include <cmath>

#include "core/util/LocaleNumber.h"

namespace vc::app {

ClippedNumberBox::ClippedNumberBox(double minimum, double maximum, double step, int decimals,
                                   QWidget* parent)
    : OptionalNumberBox(parent), decimals_(decimals) {
  setDecimals(decimals);
  SetShownDecimals(decimals);
  setRange(minimum, maximum);
  setSingleStep(step);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QString ClippedNumberBox::textFromValue(double value) const {
  if (decimals_ == 0) return OptionalNumberBox::textFromValue(value);
  return QString::fromStdString(core::LocaleNumber::Custom(value, "0.##"));
}

QValidator::State ClippedNumberBox::validate(QString& text, int& pos) const {
  const QValidator::State state = OptionalNumberBox::validate(text, pos);
  // Invalid would make the editor refuse the keystroke.
  if (state == QValidator::Invalid && Typed(text)) return QValidator::Intermediate;
  return state;
}

void ClippedNumberBox::fixup(QString& text) const {
  if (const std::optional<double> typed = Typed(text)) {
    // With a range of 1 to 50, a typed 75 becomes the text of 50.
    text = textFromValue(std::clamp(*typed, minimum(), maximum()));
    return;
  }
  OptionalNumberBox::fixup(text);
}

std::optional<double> ClippedNumberBox::Typed(const QString& text) const {
  bool ok = false;
  const double number = locale().toDouble(text.trimmed(), &ok);
  // QLocale also parses "inf" and "nan", which are not usable values here.
  if (!ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace vc::app
