#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

namespace vc::app {

// The state and rules of the two-month range calendar, without widgets: bounds, the chosen
// range, the pending first click, the month shown on the left, and the Spanish texts.
class DateRangeSelection {
 public:
  enum class Preset { LastWeek, LastMonth, PreviousMonth, LastThreeMonths, AllHistory };
  static constexpr std::array<Preset, 5> Presets{Preset::LastWeek, Preset::LastMonth,
                                                 Preset::PreviousMonth, Preset::LastThreeMonths,
                                                 Preset::AllHistory};

  struct DayLook {
    bool InRange = false;  // selectable
    bool Marked = false;   // the pending click, or an end of the range
    bool Between = false;  // inside the chosen range, ends included
    bool operator==(const DayLook&) const = default;
  };

  // Bounds 2000-01-01 .. today; the left month is the one before today's.
  explicit DateRangeSelection(QDate today);

  QDate First;  // first selectable day
  QDate Last;   // last selectable day

  std::optional<QDate> Start() const { return start_; }
  std::optional<QDate> End() const { return end_; }
  std::optional<QDate> Pending() const { return pending_; }
  // First day of the month on the left; the right shows the month after it.
  QDate ShownMonth() const { return shown_month_; }
  QDate RightMonth() const { return shown_month_.addMonths(1); }

  // Orders the days, clamps them into the bounds, clears a pending click and shows the range's
  // last month on the right (never a month before First's).
  void SetRange(QDate a, QDate b);
  // A first click waits for the second; the second completes the range. True when it did.
  bool Pick(QDate day);
  void ShowPreviousMonth() { shown_month_ = shown_month_.addMonths(-1); }
  void ShowNextMonth() { shown_month_ = shown_month_.addMonths(1); }
  // Whether the left view's back arrow and the right view's forward arrow are enabled.
  bool CanShowPrevious() const;
  bool CanShowNext() const;

  DayLook Look(QDate day) const;
  QString Summary() const;

  static std::pair<QDate, QDate> PresetRange(Preset preset, QDate first, QDate last);
  static QString PresetLabel(Preset preset);

  static QDate MonthOf(QDate day) { return QDate(day.year(), day.month(), 1); }
  // Empty cells before the 1st in a Monday-first week.
  static int LeadingBlanks(QDate month) { return MonthOf(month).dayOfWeek() - 1; }
  // "Marzo 2026".
  static QString MonthTitle(QDate month);
  // "lun 05 ene 2026".
  static QString Describe(QDate day);
  static QString MonthName(int month);             // 1..12, lower case
  static QString WeekdayInitial(int day_of_week);  // 1 = Monday
  static QString WeekdayShortName(int day_of_week);

 private:
  QDate Clamp(QDate day) const;

  std::optional<QDate> start_;
  std::optional<QDate> end_;
  std::optional<QDate> pending_;
  QDate shown_month_;
};

}  // namespace vc::app
