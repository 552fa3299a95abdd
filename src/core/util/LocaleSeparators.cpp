#include "core/util/LocaleSeparators.h"

#include <QString>

namespace vc::core {
namespace {

// The separator between the first two fields of a pattern ("dd/MM/yyyy" -> "/", "dd.MM.yy" ->
// ".", "HH:mm" -> ":"); fallback when the pattern has none.
std::string SeparatorOf(const QString& pattern, const char* fallback) {
  qsizetype i = 0;
  while (i < pattern.size() && !pattern[i].isLetter()) ++i;
  while (i < pattern.size() && pattern[i].isLetter()) ++i;
  QString separator;
  while (i < pattern.size() && !pattern[i].isLetter() && pattern[i] != QLatin1Char('\'')) {
    separator += pattern[i++];
  }
  separator = separator.trimmed();
  return separator.isEmpty() ? std::string(fallback) : separator.toStdString();
}

}  // namespace

std::string DateSeparator(const QLocale& locale) {
  return SeparatorOf(locale.dateFormat(QLocale::ShortFormat), "/");
}

std::string TimeSeparator(const QLocale& locale) {
  return SeparatorOf(locale.timeFormat(QLocale::ShortFormat), ":");
}

}  // namespace vc::core
