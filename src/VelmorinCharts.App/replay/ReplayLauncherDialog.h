#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/dialogs/DateRangeCalendar.h"
#include "VelmorinCharts.App/replay/ReplayChartLauncher.h"
#include "core/replay/ReplayTickFolder.h"

namespace vc::app {

// The dialog "Replay en el gráfico": the tick folder with the export of the recorded ticks, the
// instrument, the days and the Madrid hours of a replay. "Abrir replay" closes it with the choice
// once it passes the checks; a failed check shows in the error line and the dialog stays open.
class ReplayLauncherDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 820;

  ReplayLauncherDialog(QWidget* owner, std::shared_ptr<const storage::TickStore> ticks);

  // Set when "Abrir replay" closed the dialog.
  const std::optional<ReplayChartLauncher::Choice>& Result() const { return result_; }

  // Lists the folder's instruments the registry knows, selects one and points the calendar at
  // its days.
  void ReloadInstruments();
  // "Abrir replay": the checks in order; the first failure goes to the error line.
  void Confirm();
  // "Exportar ticks grabados"; completes once the buttons are enabled again.
  QFuture<void> ExportAsync();

  QLineEdit* FolderBox() const { return folder_; }
  QPushButton* ExportButton() const { return export_; }
  QLabel* StatusText() const { return status_; }
  QComboBox* InstrumentList() const { return instrument_; }
  DateRangeCalendar* Calendar() const { return calendar_; }
  QLineEdit* StartBox() const { return start_; }
  QLineEdit* EndBox() const { return end_; }
  QLabel* ErrorText() const { return error_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* OpenButton() const { return open_; }

 private:
  QWidget* BuildDataSection();
  QWidget* BuildHoursSection();
  void OnInstrumentChanged();
  const core::InstrumentDays* SelectedDays() const;
  void ShowError(const QString& text);
  void ShowStatus(const QString& text);
  void EndExport();

  std::shared_ptr<const storage::TickStore> ticks_;
  // The folder's listing as last read, registered or not.
  std::vector<core::InstrumentDays> listing_;
  std::optional<ReplayChartLauncher::Choice> result_;
  QLineEdit* folder_;
  QPushButton* export_;
  QLabel* status_;
  QComboBox* instrument_;
  DateRangeCalendar* calendar_;
  QLineEdit* start_;
  QLineEdit* end_;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* open_;
};

}  // namespace vc::app
