/*
 * Builds a month as a tree of widgets: a title row with two arrows over a grid of seven day
 * columns and a week column. CalendarMonth supplies the results by week and weekday, while the
 * dates are worked out here, so both must begin at the Monday on or before the 1st. The calendar
 * keeps no month of its own: an arrow only calls `step`, and showing another month takes a new
 * Build.
 */
#include "VelmorinCharts.App/journal/DiaryCalendarView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "VelmorinCharts.App/journal/DiarySections.h"
#include "VelmorinCharts.App/journal/DiaryTexts.h"
#include "core/journal/JournalStatistics.h"

namespace vc::app::DiaryCalendarView {
namespace {

// Captions in grid column order: 0 to 6 are Monday to Sunday and 7 is the week column. Build reads
// all eight by index.
const QStringList kHeaders = {QStringLiteral("Lun"), QStringLiteral("Mar"),   QStringLiteral("Mié"),
                              QStringLiteral("Jue"), QStringLiteral("Vie"),   QStringLiteral("Sáb"),
                              QStringLiteral("Dom"), QStringLiteral("Semana")};

// The result's colour at 18 % opacity, so that the amount written in the full colour stands out on
// it.
QColor Tint(double pnl) {
  QColor colour = DiaryPalette::For(pnl);
  colour.setAlphaF(0.18f);
  return colour;
}

// One box: its number (empty outside the month) and, for a result inside the month, the amount
// and the trade count on a tint of the result's colour.
QWidget* Cell(const QString& number, const std::optional<core::DayResult>& result, bool in_month,
              const QString& name) {
  auto* cell = new KitPanel;
  cell->setObjectName(name);
  // A box outside the month keeps its place but loses its border, number and any result, so the
  // days of the month stay under their weekdays.
  cell->SetBorder(DiaryPalette::Border, in_month ? QMargins(1, 1, 1, 1) : QMargins());
  cell->SetCornerRadius(6);
  cell->SetPadding(QMargins(8, 6, 8, 6));
  cell->setMinimumHeight(70);
  auto* column = new QVBoxLayout(cell);
  column->setSpacing(2);
  column->addWidget(KitLabel(in_month ? number : QString(), 11, DiaryPalette::Muted));
  if (result && in_month) {
    cell->SetBackground(Tint(result->Pnl));
    QLabel* amount = KitLabel(DiarySections::Signed(result->Pnl), 0, DiaryPalette::For(result->Pnl),
                              QFont::DemiBold);
    amount->setAlignment(Qt::AlignCenter);
    column->addWidget(amount);
    const QString count = result->Trades == 1
                              ? QStringLiteral("1 trade")
                              : QString::number(result->Trades) + QStringLiteral(" trades");
    QLabel* trades = KitLabel(count, 11, DiaryPalette::Muted);
    trades->setAlignment(Qt::AlignCenter);
    column->addWidget(trades);
  }
  column->addStretch(1);
  // The box's margin of 2 on every side.
  auto* holder = new QWidget;
  auto* around = new QVBoxLayout(holder);
  around->setContentsMargins(2, 2, 2, 2);
  around->addWidget(cell);
  return holder;
}

QPushButton* Arrow(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setMinimumSize(40, 30);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

// The returned widget has no parent, so the caller takes it over. `step` is copied into both click
// handlers and may outlive the caller's own function object.
QWidget* Build(const std::vector<core::DayResult>& days, std::chrono::year_month month,
               const std::function<void(int)>& step) {
  const int year = static_cast<int>(month.year());
  const auto month_number = static_cast<unsigned>(month.month());
  const std::vector<core::CalendarWeek> weeks =
      core::JournalStatistics::CalendarMonth(days, year, static_cast<int>(month_number));

  auto* calendar = new QWidget;
  auto* column = new QVBoxLayout(calendar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* title_row = new QHBoxLayout;
  title_row->setSpacing(12);
  QPushButton* previous = Arrow(QStringLiteral("◀"), QStringLiteral("PreviousMonth"));
  QPushButton* next = Arrow(QStringLiteral("▶"), QStringLiteral("NextMonth"));
  QLabel* title =
      KitLabel(DiaryTexts::MonthName(month_number) + QLatin1Char(' ') + QString::number(year), 0,
               DiaryPalette::Text, QFont::DemiBold);
  title->setObjectName(QStringLiteral("CalendarTitle"));
  title->setAlignment(Qt::AlignCenter);
  // A fixed minimum keeps the arrows from moving between months whose titles fit within it.
  title->setMinimumWidth(160);
  title_row->addStretch(1);
  title_row->addWidget(previous);
  title_row->addWidget(title);
  title_row->addWidget(next);
  title_row->addStretch(1);
  column->addLayout(title_row);
  // The calendar is the context object, so the connection ends with it.
  QObject::connect(previous, &QPushButton::clicked, calendar, [step] { step(-1); });
  QObject::connect(next, &QPushButton::clicked, calendar, [step] { step(1); });

  auto* grid_widget = new QWidget;
  grid_widget->setObjectName(QStringLiteral("CalendarGrid"));
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (int c = 0; c < 8; ++c) {
    // The week column gets 13 parts of the spare width against 10 for a day.
    grid->setColumnStretch(c, c < 7 ? 10 : 13);
    QLabel* header = KitLabel(kHeaders[c], 0, DiaryPalette::Muted);
    header->setAlignment(Qt::AlignCenter);
    header->setContentsMargins(0, 0, 0, 4);
    grid->addWidget(header, 0, c);
  }
  using std::chrono::days;
  using std::chrono::sys_days;
  const sys_days first{month / 1};
  // The weekday difference wraps to 0 to 6 days, so it never moves forward. If the 1st is a
  // Friday, Friday - Monday is 4 and the first row starts 4 days earlier; if it is a Monday, the
  // start is the 1st itself.
  const sys_days start = first - (std::chrono::weekday{first} - std::chrono::Monday);
  for (size_t w = 0; w < weeks.size(); ++w) {
    // Grid row 0 holds the headers, so week 0 goes to row 1. The same number captions the week box
    // and therefore counts weeks within the month, not within the year.
    const int row = static_cast<int>(w) + 1;
    const sys_days monday = start + days{7 * static_cast<int>(w)};
    for (int d = 0; d < 7; ++d) {
      const core::CalendarDate date{monday + days{d}};
      // Compares year and month together, which sorts out the days of the neighbouring months in
      // the first and last rows.
      const bool in_month = date.year() / date.month() == month;
      const auto number = static_cast<unsigned>(date.day());
      // Only days of the month get an object name. A "30" from the month before would otherwise
      // share "Day30" with this month's own.
      grid->addWidget(Cell(QString::number(number), weeks[w].Days[d], in_month,
                           in_month ? QStringLiteral("Day%1").arg(number) : QString()),
                      row, d);
    }
    // Stays empty for a week without trades, so its box shows the caption alone instead of a zero
    // amount.
    std::optional<core::DayResult> week_result;
    if (weeks[w].Trades > 0) {
      // Cell reads only the amount and the trade count; the Monday merely fills the date field.
      week_result = core::DayResult{core::CalendarDate{monday}, weeks[w].Pnl, weeks[w].Trades};
    }
    // Passed as inside the month even when the week crosses its edge, since Cell would otherwise
    // blank the caption and the total.
    grid->addWidget(Cell(QStringLiteral("Semana %1").arg(row), week_result, true,
                         QStringLiteral("Week%1").arg(row)),
                    row, 7);
  }
  column->addWidget(grid_widget);
  return calendar;
}

}  // namespace vc::app::DiaryCalendarView
