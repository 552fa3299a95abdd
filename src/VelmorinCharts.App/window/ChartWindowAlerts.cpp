/*
 * Turns chart alerts into a sound, an on-screen notice, a log record and an optional push message.
 * Both checks start from the main engine's latest snapshot and stop when it does not belong to
 * this window's instrument; chart_alerts_ then decides what has fired.
 */
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/app/SoundSettings.h"

namespace vc::app {

// Null means the snapshot has no instrument or one with another symbol, so alerts are not judged
// on another instrument's prices.
core::ChartSnapshotPtr ChartWindow::LatestOfInstrument() const {
  core::ChartSnapshotPtr latest = main_engine_->Latest();
  const core::Instrument* shown = latest->Instrument.get();
  if (shown == nullptr || shown->Symbol != instrument_->Symbol) return nullptr;
  return latest;
}

void ChartWindow::CheckLineAlarms() {
  const core::DrawingList& drawings = chart_->Drawings();
  if (!drawings) return;
  const core::ChartSnapshotPtr snapshot = LatestOfInstrument();
  if (!snapshot) return;
  const std::optional<core::LineAlarmAlert> alert = chart_alerts_.CheckLineAlarms(
      *snapshot, *drawings, now_(), instrument_->TickSize, preferences_);
  if (!alert) return;
  // The chart is told which alarms fired before they are announced.
  chart_->MarkAlarmsFired(alert->Fired);
  PlaySound(core::SoundEvents::LineAlarm);
  ShowNotice(QString::fromStdString(alert->Notice));
  // Read once, so entries logged together share one time.
  const QDateTime time = CurrentTime();
  for (const std::string& entry : alert->LogEntries) alerts_->Record(Symbol(), entry, time);
  if (alert->Push) Push(alert->Push->Title, alert->Push->Message);
}

void ChartWindow::CheckCrtEntryAlerts() {
  const core::ChartSnapshotPtr snapshot = LatestOfInstrument();
  if (!snapshot) return;
  const std::vector<core::CrtEntryAlert> alerts =
      chart_alerts_.CheckCrtEntries(*snapshot, indicators_, Symbol(), preferences_);
  for (const core::CrtEntryAlert& alert : alerts) {
    PlaySound(core::SoundEvents::CrtEntry);
    ShowNotice(QString::fromStdString(alert.Text));
    alerts_->Record(Symbol(), alert.Text, CurrentTime());
    if (alert.Push) Push(alert.Push->Title, alert.Push->Message);
  }
}

}  // namespace vc::app
