/*
 * Computes the diary's date ranges and display texts from the arguments alone; even today is
 * passed in, so no clock or time zone is read here.
 */
#include "VelmorinCharts.App/journal/DiaryTexts.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "core/util/NumberFormat.h"

namespace vc::app::DiaryTexts {

DayRange PeriodRange(int period, core::CalendarDate today) {
  using std::chrono::days;
  using std::chrono::sys_days;
  const sys_days day{today};
  const std::chrono::year_month month = today.year() / today.month();
  switch (period) {
    case 0:
      return {today, today};
    case 1:
      // Weekday differences count modulo 7: Wednesday the 15th goes back 2 days to the 13th, and a
      // Sunday goes back 6.
      return {core::CalendarDate{day - (std::chrono::weekday{day} - std::chrono::Monday)}, today};
    case 2:
      return {core::CalendarDate{month / 1}, today};
    case 3: {
      // Month arithmetic carries into the year, so January leads to December of the year before;
      // last then finds the month's length, leap years included.
      const std::chrono::year_month previous = month - std::chrono::months{1};
      return {core::CalendarDate{previous / 1}, core::CalendarDate{previous / std::chrono::last}};
    }
    case 4:
      // 29 days back plus today make 30, as both ends count.
      return {core::CalendarDate{day - days{29}}, today};
    case 5:
      return {core::CalendarDate{today.year() / std::chrono::January / 1}, today};
    default:
      return {std::nullopt, std::nullopt};
  }
}

QString Duration(core::TimeSpan span) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  const auto two = [](long long value) {
    return QStringLiteral("%1").arg(value, 2, 10, QChar('0'));
  };
  // 3900 seconds give 1 and 65 % 60 = 5, so "1h 05m". Hours run on past 24, and leftover seconds
  // are cut, not rounded.
  if (seconds >= 3600) {
    return QString::number(seconds / 3600) + QStringLiteral("h ") + two(seconds / 60 % 60) +
           QStringLiteral("m");
  }
  return QString::number(seconds / 60) + QStringLiteral("m ") + two(seconds % 60) +
         QStringLiteral("s");
}

QString Ratio(double value) {
  if (value == std::numeric_limits<double>::infinity()) return QStringLiteral("∞");
  return QString::fromStdString(core::NumberFormat::Custom(value, "0.00"));
}

// Months count from 1; a number outside 1 to 12 gives an empty string.
QString MonthName(unsigned month) {
  static const std::array<QString, 12> names = {
      QStringLiteral("enero"),   QStringLiteral("febrero"),   QStringLiteral("marzo"),
      QStringLiteral("abril"),   QStringLiteral("mayo"),      QStringLiteral("junio"),
      QStringLiteral("julio"),   QStringLiteral("agosto"),    QStringLiteral("septiembre"),
      QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre")};
  return month >= 1 && month <= 12 ? names[month - 1] : QString();
}

}  // namespace vc::app::DiaryTexts
