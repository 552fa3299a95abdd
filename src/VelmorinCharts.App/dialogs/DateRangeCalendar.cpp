/*
 * Shows two neighbouring months beside preset buttons and a summary line, and turns clicks into a
 * range of days. DateRangeSelection holds the state; a click changes it, and Render then discards
 * both month views and builds new ones from it, so a day button is never updated in place.
 * RangeChanged follows Render once a range is complete, while the arrows move the months without a
 * signal. The constructor renders but creates no preset buttons, and new bounds become visible
 * only at the next Render.
 */
#include "VelmorinCharts.App/dialogs/DateRangeCalendar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"

namespace vc::app {

namespace {

constexpr auto kCalendarIcon = u"M2.5,4 H13.5 V13.5 H2.5 Z M2.5,7 H13.5 M5.5,2 V5 M10.5,2 V5";

QPushButton* Arrow(const QString& text) {
  auto* arrow = new QPushButton(text);
  arrow->setFixedSize(30, 28);
  // Inside a QDialog push buttons are auto-default, and Enter would press a focused arrow.
  arrow->setAutoDefault(false);
  arrow->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
  return arrow;
}

}  // namespace

DateRangeCalendar::DateRangeCalendar(QWidget* parent)
    : QWidget(parent), selection_(QDate::currentDate()) {
  presets_panel_ = new QWidget;
  presets_panel_->setObjectName(QStringLiteral("PresetsPanel"));
  presets_panel_->setFixedWidth(150);
  presets_layout_ = new QVBoxLayout(presets_panel_);
  presets_layout_->setContentsMargins(0, 0, 0, 0);
  presets_layout_->setSpacing(6);

  auto* months = new QWidget;
  months_layout_ = new QGridLayout(months);
  months_layout_->setContentsMargins(0, 0, 0, 0);
  months_layout_->setHorizontalSpacing(18);
  months_layout_->setColumnStretch(0, 1);
  months_layout_->setColumnStretch(1, 1);

  auto* hint = KitLabel(
      QStringLiteral("Pulsa el primer día y después el último. Los días tachados no tienen datos."),
      11.5, DialogKit::SecondaryText, QFont::Normal, true);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(10);
  right->addWidget(months);
  right->addWidget(hint);

  auto* top = new QGridLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setHorizontalSpacing(18);
  top->addWidget(presets_panel_, 0, 0, Qt::AlignTop);
  top->addLayout(right, 0, 1);
  // Only column 1 stretches, so the months take the spare width and the presets keep their fixed
  // 150 pixels.
  top->setColumnStretch(1, 1);

  auto* separator = new KitPanel;
  separator->setFixedHeight(1);
  separator->SetBackground(DialogKit::Separator);

  summary_ = KitLabel(QString(), 13, DialogKit::PrimaryText);
  summary_->setObjectName(QStringLiteral("RangeSummary"));
  QFont mono = summary_->font();
  // The families are tried in order; the style hint steers the fallback to a fixed-pitch font when
  // none is installed.
  mono.setFamilies(
      {QStringLiteral("Cascadia Mono"), QStringLiteral("Consolas"), QStringLiteral("monospace")});
  mono.setStyleHint(QFont::Monospace);
  summary_->setFont(mono);

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  stack->addLayout(top);
  auto* separator_box = new QVBoxLayout;
  separator_box->setContentsMargins(0, 4, 0, 4);
  separator_box->addWidget(separator);
  stack->addLayout(separator_box);
  stack->addWidget(summary_);
  // Absorbs spare height below the summary, which keeps the rows above together at the top.
  stack->addStretch(1);

  // Comes last because Render fills months_layout_ and summary_, which must exist by then.
  Render();
}

void DateRangeCalendar::BuildPresets() {
  // takeAt gives up the layout item but does not free its widget, so both are disposed of here.
  // The button is hidden at once because deleteLater keeps it alive until the event loop runs
  // again.
  while (QLayoutItem* item = presets_layout_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  for (const auto preset : DateRangeSelection::Presets) {
    auto* button = new QPushButton;
    button->setAutoDefault(false);
    button->setProperty("preset", static_cast<int>(preset));
    button->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; background: %1; "
                       "border: 1px solid %2; }")
            .arg(CssColour(DialogKit::ToggleBackground), CssColour(DialogKit::Separator)));
    ButtonIcons::SetText(button, DateRangeSelection::PresetLabel(preset),
                         QString::fromUtf16(kCalendarIcon));
    connect(button, &QPushButton::clicked, this, [this, preset] {
      // The bounds are read at the click, not when the button is built, so a later SetFirst or
      // SetLast counts without another BuildPresets.
      const auto [from, to] = DateRangeSelection::PresetRange(preset, First(), Last());
      SetRange(from, to);
    });
    presets_layout_->addWidget(button);
  }
}

// Emits even when the resulting range equals the old one. A waiting first click is dropped by the
// selection.
void DateRangeCalendar::SetRange(QDate a, QDate b) {
  selection_.SetRange(a, b);
  Render();
  emit RangeChanged();
}

// Days outside the bounds are ignored. With no click pending, picking 10 March only marks that
// day; picking 3 March next gives the range 3 to 10 March and one RangeChanged.
void DateRangeCalendar::Pick(QDate day) {
  if (!selection_.Look(day).InRange) return;
  const bool completed = selection_.Pick(day);
  Render();
  // Emitted after Render, so a listener that reads the summary or the day buttons sees the new
  // range.
  if (completed) emit RangeChanged();
}

void DateRangeCalendar::Render() {
  // Called from the click of a day inside the views, so they go later, not now.
  for (const View& view : views_) {
    // The QPointer is null if the widget was already destroyed elsewhere.
    if (view.Widget == nullptr) continue;
    // Leaves the grid and is hidden immediately, since the old view outlives this call and would
    // otherwise share its cell with the new one.
    months_layout_->removeWidget(view.Widget);
    view.Widget->hide();
    view.Widget->deleteLater();
  }
  views_.clear();
  const QDate left_month = selection_.ShownMonth();
  views_.append(MonthView(left_month, true));
  views_.append(MonthView(left_month.addMonths(1), false));
  months_layout_->addWidget(views_[0].Widget, 0, 0, Qt::AlignTop);
  months_layout_->addWidget(views_[1].Widget, 0, 1, Qt::AlignTop);
  summary_->setText(selection_.Summary());
}

// Builds one month: a header with arrows and title above a seven-column grid of days. Both arrows
// are created in each view, and left decides which one is visible and remembered in previous_ or
// next_.
DateRangeCalendar::View DateRangeCalendar::MonthView(QDate month, bool left) {
  auto* view = new QWidget;
  view->setProperty("month", month);
  auto* stack = new QVBoxLayout(view);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  auto* header = new QGridLayout;
  header->setContentsMargins(0, 0, 0, 6);
  // Both side columns reserve an arrow's width, because a hidden arrow takes no room in the layout
  // and the title would slide off centre.
  header->setColumnMinimumWidth(0, 30);
  header->setColumnMinimumWidth(2, 30);
  header->setColumnStretch(1, 1);
  auto* back = Arrow(QStringLiteral("‹"));
  back->setObjectName(QStringLiteral("PreviousMonth"));
  back->setVisible(left);
  // Set once per view; it stays right while the bounds are unchanged because each step of the
  // arrows ends in Render, which creates new ones.
  back->setEnabled(selection_.CanShowPrevious());
  connect(back, &QPushButton::clicked, this, [this] {
    selection_.ShowPreviousMonth();
    Render();
  });
  auto* forward = Arrow(QStringLiteral("›"));
  forward->setObjectName(QStringLiteral("NextMonth"));
  forward->setVisible(!left);
  forward->setEnabled(selection_.CanShowNext());
  connect(forward, &QPushButton::clicked, this, [this] {
    selection_.ShowNextMonth();
    Render();
  });
  if (left) {
    previous_ = back;
  } else {
    next_ = forward;
  }
  auto* title =
      KitLabel(DateRangeSelection::MonthTitle(month), 0, DialogKit::PrimaryText, QFont::DemiBold);
  title->setObjectName(QStringLiteral("MonthTitle"));
  title->setAlignment(Qt::AlignCenter);
  header->addWidget(back, 0, 0);
  header->addWidget(title, 0, 1);
  header->addWidget(forward, 0, 2);
  stack->addLayout(header);

  auto* days = new QGridLayout;
  days->setContentsMargins(0, 0, 0, 0);
  days->setSpacing(0);
  for (int column = 0; column < 7; ++column) {
    days->setColumnStretch(column, 1);
    auto* initial =
        KitLabel(DateRangeSelection::WeekdayInitial(column + 1), 11, DialogKit::SecondaryText);
    initial->setAlignment(Qt::AlignCenter);
    initial->setContentsMargins(0, 2, 0, 2);
    days->addWidget(initial, 0, column);
  }
  // Days are numbered through the grid from the first Monday cell. March 2026 starts on a Sunday,
  // so blanks is 6: day 1 is cell 6 (row 1, column 6) and day 2 is cell 7 (row 2, column 0). Row 0
  // belongs to the weekday initials, hence the added 1.
  const int blanks = DateRangeSelection::LeadingBlanks(month);
  for (int day = 1; day <= month.daysInMonth(); ++day) {
    const QDate date(month.year(), month.month(), day);
    const int cell = blanks + day - 1;
    auto* button = new DayButton(date, selection_.Look(date));
    connect(button, &DayButton::clicked, this, [this, date] { Pick(date); });
    days->addWidget(button, 1 + cell / 7, cell % 7);
  }
  // A uniform grid: every row as tall as a day.
  for (int row = 0; row < days->rowCount(); ++row) days->setRowMinimumHeight(row, 32);
  stack->addLayout(days);
  // The grid pointer is valid only as long as the view that owns it, so users of the pair test
  // Widget first.
  return {view, days};
}

// Reads the layout rather than the panel's children, so replaced buttons still waiting for
// deletion are not returned.
QList<QPushButton*> DateRangeCalendar::PresetButtons() const {
  QList<QPushButton*> buttons;
  for (int i = 0; i < presets_layout_->count(); ++i) {
    if (auto* button = qobject_cast<QPushButton*>(presets_layout_->itemAt(i)->widget())) {
      buttons.append(button);
    }
  }
  return buttons;
}

// Searches only the current views, left month first; days of discarded views are not found.
QList<DayButton*> DateRangeCalendar::DayButtons() const {
  QList<DayButton*> buttons;
  for (const View& view : views_) {
    if (view.Widget != nullptr) buttons.append(view.Widget->findChildren<DayButton*>());
  }
  return buttons;
}

// A date appears at most once, since the two views show different months. Returns null when its
// month is not on display.
DayButton* DateRangeCalendar::DayButtonFor(QDate day) const {
  for (DayButton* button : DayButtons()) {
    if (button->Day() == day) return button;
  }
  return nullptr;
}

// An index without a view gives an empty string.
QString DateRangeCalendar::MonthTitle(int view) const {
  if (view < 0 || view >= views_.size() || views_[view].Widget == nullptr) return {};
  auto* title = views_[view].Widget->findChild<QLabel*>(QStringLiteral("MonthTitle"));
  return title != nullptr ? title->text() : QString();
}

std::optional<QPoint> DateRangeCalendar::DayCell(QDate day) const {
  for (const View& view : views_) {
    if (view.Widget == nullptr) continue;
    for (DayButton* button : view.Widget->findChildren<DayButton*>()) {
      if (button->Day() != day) continue;
      int row = 0, column = 0, row_span = 0, column_span = 0;
      // The grid reports row before column, while the returned point has the column as x: 1 March
      // 2026 gives (6, 1).
      view.Days->getItemPosition(view.Days->indexOf(button), &row, &column, &row_span,
                                 &column_span);
      return QPoint(column, row);
    }
  }
  return std::nullopt;
}

}  // namespace vc::app
