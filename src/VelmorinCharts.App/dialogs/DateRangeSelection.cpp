/*
 * Keeps the picker's state: two optional range ends, an optional pending click and the first day
 * of the left month. Pick stores a first day and drops the old range; the second Pick goes through
 * SetRange, which orders and clamps the days and clears the pending one. A pending click and a
 * range therefore never coexist, and Look and Summary give the pending day precedence. Assigning
 * First or Last adjusts neither the stored range nor the shown month.
 */
#include "VelmorinCharts.App/dialogs/DateRangeSelection.h"

#include <algorithm>

namespace vc::app {

namespace {

constexpr std::array<std::u16string_view, 12> kMonths{
    u"enero", u"febrero", u"marzo",      u"abril",   u"mayo",      u"junio",
    u"julio", u"agosto",  u"septiembre", u"octubre", u"noviembre", u"diciembre"};
constexpr std::array<std::u16string_view, 7> kInitials{u"L", u"M", u"X", u"J", u"V", u"S", u"D"};
constexpr std::array<std::u16string_view, 7> kShortDays{u"lun", u"mar", u"mié", u"jue",
                                                        u"vie", u"sáb", u"dom"};

QString Text(std::u16string_view text) {
  // QChar has the size and layout of char16_t, and this QString constructor copies the characters.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

DateRangeSelection::DateRangeSelection(QDate today)
    : First(2000, 1, 1), Last(today), shown_month_(MonthOf(today).addMonths(-1)) {}

QDate DateRangeSelection::Clamp(QDate day) const { return std::max(First, std::min(Last, day)); }

void DateRangeSelection::SetRange(QDate a, QDate b) {
  start_ = Clamp(std::min(a, b));
  end_ = Clamp(std::max(a, b));
  pending_.reset();
  // An end on 15 March puts February on the left and March on the right. An end in First's own
  // month leaves that month on the left.
  shown_month_ = std::max(MonthOf(end_->addMonths(-1)), MonthOf(First));
}

// The day is not checked against the bounds until SetRange clamps it. Clicking the same day twice
// gives a one-day range.
bool DateRangeSelection::Pick(QDate day) {
  if (pending_) {
    const QDate first_click = *pending_;
    SetRange(first_click, day);
    return true;
  }
  pending_ = day;
  start_.reset();
  end_.reset();
  return false;
}

bool DateRangeSelection::CanShowPrevious() const { return MonthOf(First) < shown_month_; }

// With March on the right, Last must be in April or later.
bool DateRangeSelection::CanShowNext() const { return MonthOf(Last) >= RightMonth().addMonths(1); }

DateRangeSelection::DayLook DateRangeSelection::Look(QDate day) const {
  DayLook look;
  look.InRange = First <= day && day <= Last;
  // An empty optional never equals a date, so missing ends need no test.
  look.Marked = pending_ ? day == *pending_ : (day == start_ || day == end_);
  look.Between = !pending_ && start_ && end_ && *start_ <= day && day <= *end_;
  return look;
}

QString DateRangeSelection::Summary() const {
  if (pending_) {
    return QStringLiteral("Desde ") + Describe(*pending_) +
           QStringLiteral("  ·  elige el último día");
  }
  if (start_ && end_) {
    return QStringLiteral("Desde ") + Describe(*start_) + QStringLiteral("   Hasta ") +
           Describe(*end_) + QStringLiteral("   ·   ") +
           QString::number(start_->daysTo(*end_) + 1) + QStringLiteral(" días");
  }
  return QStringLiteral("Elige el primer día");
}

// Results may begin before first; SetRange does the clamping.
std::pair<QDate, QDate> DateRangeSelection::PresetRange(Preset preset, QDate first, QDate last) {
  switch (preset) {
    case Preset::LastWeek:
      return {last.addDays(-6), last};
    case Preset::LastMonth:
      return {last.addDays(-29), last};
    case Preset::PreviousMonth: {
      const QDate this_month = MonthOf(last);
      // For a last day of 15 March 2026 this gives 1 to 28 February.
      return {this_month.addMonths(-1), this_month.addDays(-1)};
    }
    case Preset::LastThreeMonths:
      // The added day avoids counting the matching date twice: 15 March 2026 gives 16 December to
      // 15 March.
      return {last.addMonths(-3).addDays(1), last};
    case Preset::AllHistory:
      break;
  }
  return {first, last};
}

QString DateRangeSelection::PresetLabel(Preset preset) {
  switch (preset) {
    case Preset::LastWeek:
      return QStringLiteral("Última semana");
    case Preset::LastMonth:
      return QStringLiteral("Último mes");
    case Preset::PreviousMonth:
      return QStringLiteral("Mes anterior");
    case Preset::LastThreeMonths:
      return QStringLiteral("Últimos 3 meses");
    case Preset::AllHistory:
      break;
  }
  return QStringLiteral("Todo el histórico");
}

// at throws std::out_of_range for a month outside 1 to 12.
QString DateRangeSelection::MonthName(int month) { return Text(kMonths.at(month - 1)); }

QString DateRangeSelection::WeekdayInitial(int day_of_week) {
  return Text(kInitials.at(day_of_week - 1));
}

QString DateRangeSelection::WeekdayShortName(int day_of_week) {
  return Text(kShortDays.at(day_of_week - 1));
}

QString DateRangeSelection::MonthTitle(QDate month) {
  QString name = MonthName(month.month());
  name[0] = name[0].toUpper();
  return name + u' ' + QStringLiteral("%1").arg(month.year(), 4, 10, QLatin1Char('0'));
}

QString DateRangeSelection::Describe(QDate day) {
  return WeekdayShortName(day.dayOfWeek()) + u' ' +
         QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')) + u' ' +
         MonthName(day.month()).left(3) + u' ' + QString::number(day.year());
}

}  // namespace vc::app
