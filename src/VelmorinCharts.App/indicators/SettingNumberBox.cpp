#include "VelmorinCharts.App/indicators/SettingNumberBox.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/LocaleNumber.h"

namespace vc::app {
namespace {

// Enough for anything typed or stepped; shown numbers keep at most three decimals anyway.
constexpr int kDecimalPlaces = 10;

double Limit(double bound, SettingNumberBox::Format format) {
  if (std::isfinite(bound)) return bound;
  const double limit = format == SettingNumberBox::Format::Integer
                           ? static_cast<double>(std::numeric_limits<int32_t>::max())
                           : std::numeric_limits<double>::max();
  return bound < 0 ? (format == SettingNumberBox::Format::Integer
                          ? static_cast<double>(std::numeric_limits<int32_t>::min())
                          : -limit)
                   : limit;
}

}  // namespace

SettingNumberBox::SettingNumberBox(Format format, double minimum, double maximum, double step,
                                   QWidget* parent)
    : QDoubleSpinBox(parent), format_(format) {
  setDecimals(format == Format::Integer ? 0 : kDecimalPlaces);
  setRange(Limit(minimum, format), Limit(maximum, format));
  setSingleStep(step);
  setGroupSeparatorShown(false);
  exact_ = value();
  connect(this, &QDoubleSpinBox::valueChanged, this, &SettingNumberBox::OnValueChanged);
}

double SettingNumberBox::Number() const {
  if (cleanText().trimmed().isEmpty()) return 0;
  return exact_;
}

void SettingNumberBox::SetNumber(double number) {
  exact_ = std::isnan(number) ? std::clamp(0.0, minimum(), maximum())
                              : std::clamp(number, minimum(), maximum());
  if (format_ == Format::Integer) exact_ = std::trunc(exact_);
  setting_ = true;
  setValue(exact_);
  // The spin box writes its text only when its rounded value changes.
  lineEdit()->setText(textFromValue(exact_));
  setting_ = false;
}

QString SettingNumberBox::textFromValue(double value) const {
  return QString::fromStdString(
      core::LocaleNumber::Custom(value, format_ == Format::Integer ? "0" : "0.###"));
}

double SettingNumberBox::valueFromText(const QString& text) const {
  // The text the box shows for its number stands for that number, not for its rounded text.
  if (text == textFromValue(exact_)) return exact_;
  return QDoubleSpinBox::valueFromText(text);
}

void SettingNumberBox::OnValueChanged(double value) {
  if (setting_) return;
  exact_ = value;
}

}  // namespace vc::app
