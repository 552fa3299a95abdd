/*
 * Swaps the symbols of invariant number texts for a locale's own, leaving digits and rounding to
 * NumberFormat. General, Custom and Percent go through the one-argument Localize, which takes the
 * default QLocale on each call, so a changed default shows in the next text. Percent appends its
 * sign last, to text already localized.
 */
#include "core/util/LocaleNumber.h"

#include <QLocale>
#include <QString>

#include "core/util/NumberFormat.h"

namespace vc::core {

std::string LocaleNumber::Localize(std::string_view invariant_text) {
  return Localize(invariant_text, QLocale());
}

std::string LocaleNumber::Localize(std::string_view invariant_text, const QLocale& locale) {
  const QString invariant =
      QString::fromUtf8(invariant_text.data(), static_cast<qsizetype>(invariant_text.size()));
  QString text;
  text.reserve(invariant.size());
  // One pass, so a separator put in is never mistaken for one still to replace.
  for (const QChar c : invariant) {
    if (c == QLatin1Char('.')) {
      text += locale.decimalPoint();
    } else if (c == QLatin1Char(',')) {
      text += locale.groupSeparator();
    } else if (c == QLatin1Char('-')) {
      // Applies to every hyphen, so the one in an exponent such as 1E-05 changes too.
      text += locale.negativeSign();
    } else {
      text += c;
    }
  }
  return text.toStdString();
}

std::string LocaleNumber::General(double value) { return Localize(NumberFormat::General(value)); }

std::string LocaleNumber::Custom(double value, std::string_view pattern) {
  return Localize(NumberFormat::Custom(value, pattern));
}

std::string LocaleNumber::WithPercentSign(std::string_view number) {
  const QLocale locale;
  const QString text = QString::fromUtf8(number.data(), static_cast<qsizetype>(number.size()));
  switch (locale.language()) {
    case QLocale::English:
    case QLocale::Chinese:
    case QLocale::Japanese:
    case QLocale::Korean:
      return (text + locale.percent()).toStdString();
    default:
      return (text + QChar(0x00A0) + locale.percent()).toStdString();
  }
}

std::string LocaleNumber::Percent(double fraction, int decimals) {
  // Scaling comes before rounding, so decimals counts digits of the percentage: 0.6667 with 1
  // decimal becomes 66.67, then 66.7.
  return WithPercentSign(Localize(NumberFormat::Number(fraction * 100, decimals)));
}

}  // namespace vc::core
