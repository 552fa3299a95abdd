#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "core/journal/JournalRecords.h"

// The diary's month calendar: a title row with "◀" and "▶", a header of weekdays and "Semana",
// and one row per Monday-first week with a box per day of the month ("Day<n>") and one per week
// ("Week<n>") holding the result and trade count. Built anew on every refresh.
namespace vc::app::DiaryCalendarView {

// The calendar of the month over the day results; a click on an arrow calls step with -1 or +1.
// Throws as JournalStatistics::CalendarMonth does.
QWidget* Build(const std::vector<core::DayResult>& days, std::chrono::year_month month,
               const std::function<void(int)>& step);

}  // namespace vc::app::DiaryCalendarView
