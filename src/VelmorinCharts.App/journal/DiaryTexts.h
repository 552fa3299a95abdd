#pragma once

#include <QString>
#include <array>
#include <optional>
#include <utility>

#include "core/journal/JournalRecords.h"
#include "core/util/TimeSpan.h"

// The diary's texts and periods, apart from the window so they can be checked alone.
namespace vc::app::DiaryTexts {

// The period selector, in order; "Este mes" (2) is the initial one.
inline const std::array<QString, 7> Periods = {
    QStringLiteral("Hoy"),          QStringLiteral("Esta semana"),     QStringLiteral("Este mes"),
    QStringLiteral("Mes anterior"), QStringLiteral("Últimos 30 días"), QStringLiteral("Este año"),
    QStringLiteral("Todo")};
constexpr int InitialPeriod = 2;

// The first and last exit day of a period, both included, for that local today; none is open.
using DayRange = std::pair<std::optional<core::CalendarDate>, std::optional<core::CalendarDate>>;
DayRange PeriodRange(int period, core::CalendarDate today);

// "1h 05m" from an hour on, "7m 03s" below.
QString Duration(core::TimeSpan span);
// "∞" for +infinity, otherwise "0.00".
QString Ratio(double value);
// "enero" ... "diciembre".
QString MonthName(unsigned month);

}  // namespace vc::app::DiaryTexts
