#include "core/util/LocaleNumber.h"

#include <QLocale>
#include <QString>

#include "core/util/NumberFormat.h"

namespace vc::core {

std::string LocaleNumber::Localize(std::string_view invariant_text) {
  const QLocale locale;
  QString text =
      QString::fromUtf8(invariant_text.data(), static_cast<qsizetype>(invariant_text.size()));
  text.replace(QLatin1Char('.'), locale.decimalPoint());
  if (text.startsWith(QLatin1Char('-'))) text.replace(0, 1, locale.negativeSign());
  return text.toStdString();
}

std::string LocaleNumber::General(double value) { return Localize(NumberFormat::General(value)); }

}  // namespace vc::core
