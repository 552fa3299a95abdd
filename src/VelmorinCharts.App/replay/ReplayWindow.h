#pragma once

#include <QColor>
#include <QFuture>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/replay/ReplayEngine.h"
#include "core/replay/ReplayResult.h"
#include "core/replay/ReplaySettings.h"
#include "core/replay/ReplayTickFolder.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vc::app {

class EquityCurve;
class PatternNumberBox;
class ScheduleEditor;

// "Replay de estrategias · Strong OB": back-tests the Strong OB strategy over the recorded tick
// tape of one instrument with the settings of its form, without any broker, and shows the
// statistics, the equity curve and the tables of the last successful run. The window owns one
// engine for its whole life, so a later run reuses the candles and signals of the previous one.
// One run at a time, on the thread pool; closing the window asks the run to stop and does not
// wait for it. UI thread only.
class ReplayWindow : public QWidget {
  Q_OBJECT

 public:
  struct TimeframeChoice {
    const char16_t* Label;
    int32_t Seconds;
  };
  static inline const QColor Background{QRgb{0x14171c}};
  static inline const QColor CardBackground{QRgb{0x1c2331}};
  static inline const QColor Muted{QRgb{0x8b949e}};
  static inline const QColor Gain{QRgb{0x3fb950}};
  static inline const QColor Loss{QRgb{0xf85149}};
  static inline const QColor Neutral{Qt::white};

  // The "Velas de" list, in list order.
  static const std::array<TimeframeChoice, 10> Timeframes;

  explicit ReplayWindow(QWidget* parent = nullptr);
  ~ReplayWindow() override;

  // The settings of the form; an emptied field gives its own value, nothing is clamped.
  core::ReplaySettings ReadSettings() const;
  // Checks the form and runs one back-test ("Ejecutar"); the future ends once the outcome is
  // shown. Does nothing while a run is going.
  QFuture<void> RunAsync();
  // Asks the running back-test to stop ("Cancelar").
  void Cancel();
  bool IsRunning() const { return stop_.has_value(); }
  // The running back-test itself; an empty future while idle.
  QFuture<core::ReplayResult> RunningBacktest() const { return running_; }
  void ShowResult(const core::ReplayResult& result, const core::ReplaySettings& settings);
  // Writes the form's settings as a strategy preset file ("Exportar…").
  QFuture<void> ExportAsync();
  // Puts a picked folder in the folder box ("Elegir…").
  QFuture<void> BrowseAsync();

  // The compact timeframe text of the export's file name: 60 gives "1min", 86400 "1d".
  static QString TimeframeName(int32_t seconds);
  // "+1,235 $", "−250 $" (U+2212), "0 $".
  static QString Money(double value);

  // Builders of the form and the results.
  static PatternNumberBox* Num(double minimum, double maximum, const char* format, double step,
                               double value);
  static QWidget* Row(const QString& label, QWidget* control);
  static QLabel* Heading(const QString& text);
  // The value's colour follows the tone: gain above 0, loss below 0, white otherwise or none.
  static QWidget* Card(const QString& title, const QString& value, std::optional<double> tone);
  static QWidget* PeriodTable(const std::vector<core::PeriodStats>& periods);
  static QWidget* TradeList(const std::vector<core::ReplayTrade>& trades);
  static QWidget* TableRow(bool header, std::optional<double> tone, const QStringList& cells);

  // The tick folder shared with the chart replay.
  static std::string LoadFolder() { return core::ReplayTickFolder::LoadFolder(); }
  static void SaveFolder(const std::string& folder) { core::ReplayTickFolder::SaveFolder(folder); }
  static std::vector<core::InstrumentDays> AvailableInstruments(const std::string& folder) {
    return core::ReplayTickFolder::AvailableInstruments(folder);
  }
  static std::string NoTicksHelp(const std::string& folder) {
    return core::ReplayTickFolder::NoTicksHelp(folder);
  }

  // What the window shows.
  QString StatusText() const;
  QWidget* CardsPanel() const { return cards_; }
  EquityCurve* Curve() const { return curve_; }
  QTabWidget* Tabs() const { return tabs_; }
  QProgressBar* Progress() const { return progress_; }
  QPushButton* RunButton() const { return run_button_; }
  QPushButton* ExportButton() const { return export_button_; }
  QPushButton* CancelButton() const { return cancel_button_; }
  QLineEdit* FolderBox() const { return folder_; }
  QLineEdit* InstrumentBox() const { return instrument_; }
  QDateEdit* FromPicker() const { return from_; }
  QDateEdit* ToPicker() const { return to_; }
  QComboBox* TimeframeBox() const { return timeframe_; }
  ScheduleEditor* Schedule() const { return schedule_; }
  // The number field of a form label.
  PatternNumberBox* NumberField(const QString& label) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildForm();
  void AddSchedule(QVBoxLayout* form);
  std::string SessionsText() const;
  QWidget* BuildButtons();
  QWidget* BuildResults();
  PatternNumberBox* AddNumber(QVBoxLayout* form, const QString& label, double minimum,
                              double maximum, const char* format, double step, double value);
  // The first failed check's text; none when the run may start.
  std::optional<QString> Check(const core::ReplaySettings& settings) const;
  void SetStatus(const QString& text);
  void SetRunning(bool running);
  void OnProgress(const QString& message, double fraction);
  void OnFinished(const QFuture<core::ReplayResult>& done, const std::exception_ptr& failure,
                  const core::ReplaySettings& settings);

  std::shared_ptr<core::ReplayEngine> engine_;
  std::optional<std::stop_source> stop_;
  QFuture<core::ReplayResult> running_;

  QLineEdit* folder_ = nullptr;
  QLineEdit* instrument_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QComboBox* timeframe_ = nullptr;
  ScheduleEditor* schedule_ = nullptr;
  std::vector<PatternNumberBox*> numbers_;

  QPushButton* run_button_ = nullptr;
  QPushButton* export_button_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* cards_ = nullptr;
  EquityCurve* curve_ = nullptr;
  QTabWidget* tabs_ = nullptr;
};

}  // namespace vc::app
