#include "core/drawings/FibonacciLevelLabel.h"

#include <QLocale>
#include <QString>

#include "core/util/NumberFormat.h"

namespace vc::core {
namespace {

// "0.##" with the current locale's decimal separator and minus sign.
std::string LocalRatioText(double ratio) {
  const QLocale locale;
  QString text = QString::fromStdString(NumberFormat::Custom(ratio, "0.##"));
  text.replace(QLatin1Char('.'), locale.decimalPoint());
  if (text.startsWith(QLatin1Char('-'))) text.replace(0, 1, locale.negativeSign());
  return text.toStdString();
}

}  // namespace

std::string FibonacciLevelLabel(const FibonacciLevel& level, int decimals) {
  return LocalRatioText(level.Ratio) + "  (" + NumberFormat::Fixed(level.Price, decimals) + ")";
}

}  // namespace vc::core
