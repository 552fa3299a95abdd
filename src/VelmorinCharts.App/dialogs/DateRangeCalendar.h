#pragma once

#include <QDate>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <optional>

#include "VelmorinCharts.App/dialogs/DateRangeSelection.h"
#include "VelmorinCharts.App/dialogs/DayButton.h"

class QGridLayout;
class QVBoxLayout;

namespace vc::app {

// Picks a range of days with two clicks on a two-month calendar, or with a preset button.
// The owner sets the selectable bounds, then calls BuildPresets and Render.
class DateRangeCalendar : public QWidget {
  Q_OBJECT

 public:
  explicit DateRangeCalendar(QWidget* parent = nullptr);

  QDate First() const { return selection_.First; }
  QDate Last() const { return selection_.Last; }
  void SetFirst(QDate first) { selection_.First = first; }
  void SetLast(QDate last) { selection_.Last = last; }
  std::optional<QDate> Start() const { return selection_.Start(); }
  std::optional<QDate> End() const { return selection_.End(); }
  const DateRangeSelection& Selection() const { return selection_; }

  // Replaces the presets panel's content with the five preset buttons.
  void BuildPresets();
  // Selects the range (days in either order, clamped into the bounds) and raises RangeChanged.
  void SetRange(QDate a, QDate b);
  // A click on a selectable day.
  void Pick(QDate day);
  // Rebuilds both month views and the summary.
  void Render();

  // The widgets as currently shown.
  QList<QPushButton*> PresetButtons() const;
  DayButton* DayButtonFor(QDate day) const;
  QList<DayButton*> DayButtons() const;
  QString SummaryText() const { return summary_->text(); }
  QString MonthTitle(int view) const;  // 0 left, 1 right
  QPushButton* PreviousArrow() const { return previous_; }
  QPushButton* NextArrow() const { return next_; }
  // The day's cell in its month's grid (x column, y row; row 0 holds the weekday initials).
  std::optional<QPoint> DayCell(QDate day) const;

 signals:
  void RangeChanged();

 private:
  struct View {
    QPointer<QWidget> Widget;
    QGridLayout* Days = nullptr;  // owned by Widget
  };
  View MonthView(QDate month, bool left);

  DateRangeSelection selection_;
  QWidget* presets_panel_;
  QVBoxLayout* presets_layout_;
  QGridLayout* months_layout_;
  QLabel* summary_;
  QList<View> views_;
  QPointer<QPushButton> previous_;
  QPointer<QPushButton> next_;
};

}  // namespace vc::app
