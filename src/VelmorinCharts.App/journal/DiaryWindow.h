#pragma once

#include <QTimeZone>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "VelmorinCharts.App/journal/DiaryTexts.h"
#include "core/journal/ClosedTrade.h"
#include "core/journal/TradeJournal.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vc::app {

class DiaryBarChart;
class DiaryLineChart;
class DiarySelectionButton;

// "Diario de trades": the closed trades of the journal for a period, accounts and instruments,
// as summary cards, a cumulative or daily chart, detailed statistics, a month calendar (which
// ignores the period), a table by instrument and results by entry hour and weekday. Days, hours
// and "today" are those of the computer's time zone taken at construction. Every refresh
// recomputes everything from the whole journal; a journal change posts one. Amounts follow the
// privacy switch as it is at each refresh. UI thread only.
class DiaryWindow : public QWidget {
  Q_OBJECT

 public:
  // Unix seconds of "now"; the window asks it for today and the initial calendar month.
  using Clock = std::function<double()>;

  static inline const QString EmptyJournalText = QStringLiteral(
      "Aún no hay trades cerrados. Los que cierres desde VelmorinCharts, en real o en simulación, "
      "aparecerán aquí.");
  static inline const QString FailurePrefix = QStringLiteral("No se pudo dibujar el diario: ");

  // Subscribes to the journal's Changed until the window closes. The clock defaults to the
  // system's.
  explicit DiaryWindow(core::TradeJournal& journal, Clock clock = {}, QWidget* parent = nullptr);

  // Recomputes and rebuilds everything; ignored while a refresh runs.
  void Refresh();
  // The exit days of the selected period.
  DiaryTexts::DayRange PeriodRange() const;
  // Shows the cumulative chart for mode 0 and the daily one otherwise.
  void ShowPerformanceMode();

  const QTimeZone& TimeZone() const { return zone_; }
  std::chrono::year_month CalendarMonth() const { return calendar_month_; }
  DiaryLineChart* LineChart() const { return line_chart_; }
  DiaryBarChart* BarChart() const { return bar_chart_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnJournalChanged();
  core::CalendarDate Today() const;
  void StepMonth(int months);
  void Rebuild(const std::vector<core::ClosedTrade>& filtered,
               const std::vector<core::ClosedTrade>& calendar_trades);
  void ShowFailure(const std::exception_ptr& error);
  // Empties the content column; the kept charts and their mode box leave it first.
  void ClearContent();

  core::TradeJournal* journal_;
  Clock clock_;
  QTimeZone zone_;
  QComboBox* period_;
  DiarySelectionButton* accounts_;
  DiarySelectionButton* instruments_;
  QLabel* summary_;
  QComboBox* chart_mode_;
  DiaryLineChart* line_chart_;
  DiaryBarChart* bar_chart_;
  QStackedWidget* chart_host_;
  QWidget* content_;
  QVBoxLayout* column_;
  std::chrono::year_month calendar_month_;
  bool refreshing_ = false;
  bool opened_ = false;
};

}  // namespace vc::app
