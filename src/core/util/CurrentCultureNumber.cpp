#include "core/util/CurrentCultureNumber.h"

#include <QLocale>
#include <QString>

#include "core/util/NumberFormat.h"

namespace vc::core::NumberFormat {

std::string CurrentCulture(double value, std::string_view pattern) {
  const QLocale locale;
  const QString invariant = QString::fromStdString(Custom(value, pattern));
  QString text;
  text.reserve(invariant.size());
  // One pass, so a separator put in is never mistaken for one still to replace.
  for (const QChar c : invariant) {
    if (c == QLatin1Char('.')) {
      text += locale.decimalPoint();
    } else if (c == QLatin1Char(',')) {
      text += locale.groupSeparator();
    } else if (c == QLatin1Char('-')) {
      text += locale.negativeSign();
    } else {
      text += c;
    }
  }
  return text.toStdString();
}

}  // namespace vc::core::NumberFormat
