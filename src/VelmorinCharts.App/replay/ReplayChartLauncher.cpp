/*
 * Turns a user's choice of tape, instrument and period into a running replay window. OpenAsync
 * gathers the services, Ask shows the dialog and yields a choice or nothing, and a continuation
 * tied to the owner creates the window, shows it and starts the replay. TryMadrid is the dialog's
 * parser for typed hours, and it fixes each moment to one UTC offset. Without an owner the calls
 * finish at once and show nothing.
 */
#include "VelmorinCharts.App/replay/ReplayChartLauncher.h"

#include <QRegularExpression>
#include <exception>
#include <set>
#include <utility>

#include "VelmorinCharts.App/app/App.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/replay/ReplayLauncherDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/replay/TickTape.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/RecordText.h"

namespace vc::app {

namespace {

constexpr int kSecondsPerDay = 24 * 3600;

// The UTC offset of the wall time in the zone: the one offset that maps it to an instant of
// that offset, else (a skipped or a repeated wall time) the zone's standard offset.
int OffsetOfWallTime(const QTimeZone& zone, const QDateTime& wall_as_utc) {
  // The wall time is read as if it were UTC, which is off by the zone's offset. Looking a day to
  // each side as well catches the offsets before and after a nearby clock change.
  std::set<int> candidates;
  for (int shift : {-kSecondsPerDay, 0, kSecondsPerDay}) {
    candidates.insert(zone.offsetFromUtc(wall_as_utc.addSecs(shift)));
  }
  std::set<int> fitting;
  // For 15:30 in summer, +02:00 leads to 13:30 UTC, where +02:00 holds, so it fits. A skipped
  // 02:30 in spring fits neither offset and a repeated 02:30 in autumn fits both, so the count
  // differs from 1 and the standard offset is used.
  for (int offset : candidates) {
    if (zone.offsetFromUtc(wall_as_utc.addSecs(-offset)) == offset) fitting.insert(offset);
  }
  if (fitting.size() == 1) return *fitting.begin();
  return zone.standardTimeOffset(wall_as_utc);
}

}  // namespace

const QTimeZone& ReplayChartLauncher::Madrid() {
  static const QTimeZone madrid(QByteArrayLiteral("Europe/Madrid"));
  return madrid;
}

std::optional<QDateTime> ReplayChartLauncher::TryMadrid(QDate day, const QString& text) {
  // "9:05" and " 15:30 " pass; "9:5" does not. "24:00" matches the pattern and is refused by the
  // range test below.
  static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
  const QRegularExpressionMatch match = pattern.match(text.trimmed());
  if (!day.isValid() || !match.hasMatch()) return std::nullopt;
  const int hours = match.captured(1).toInt();
  const int minutes = match.captured(2).toInt();
  if (hours > 23 || minutes > 59) return std::nullopt;
  const QTime time(hours, minutes);
  const int offset = OffsetOfWallTime(Madrid(), QDateTime(day, time, Qt::UTC));
  // The result holds a fixed offset instead of the zone, so a repeated hour still names one
  // instant.
  return QDateTime(day, time, Qt::OffsetFromUTC, offset);
}

QFuture<std::optional<ReplayChartLauncher::Choice>> ReplayChartLauncher::Ask(
    QWidget* owner, std::shared_ptr<const storage::TickStore> ticks) {
  if (owner == nullptr) return core::CompletedFuture(std::optional<Choice>());
  // An exception while building or opening the dialog becomes a failed future, so callers get
  // errors in one way.
  try {
    return OpenModal(
        new ReplayLauncherDialog(owner, std::move(ticks)),
        [](QDialog* dialog, int) { return static_cast<ReplayLauncherDialog*>(dialog)->Result(); },
        std::optional<Choice>());
  } catch (...) {
    return FailedFuture<std::optional<Choice>>(std::current_exception());
  }
}

QFuture<void> ReplayChartLauncher::OpenAsync(QWidget* owner) {
  App* app = App::Current();
  if (app == nullptr) return core::CompletedFuture();
  Services services;
  services.CreateChart = [app](const std::string& symbol) {
    return app->CreateReplayChart(symbol);
  };
  services.Ticks = app->Ticks();
  return OpenAsync(owner, std::move(services));
}

// CreateChart is moved out while Ticks is read in the same call; they are separate members, so the
// order in which the arguments are evaluated does not matter. The factory has to return a window,
// as the pointer is used at once.
QFuture<void> ReplayChartLauncher::OpenAsync(QWidget* owner, Services services) {
  if (owner == nullptr) return core::CompletedFuture();
  return core::ContinueOn(
      owner, Ask(owner, services.Ticks),
      [create = std::move(services.CreateChart)](const std::optional<Choice>& choice) {
        if (!choice) return;
        ChartWindow* window = create(choice->Instrument);
        window->show();
        window->StartReplay(core::TickTape(choice->Folder, choice->Instrument), choice->From,
                            choice->To);
      });
}

std::string ToString(const ReplayChartLauncher::Choice& choice) {
  return core::RecordText("Choice")
      .Field("Folder", choice.Folder)
      .Field("Instrument", choice.Instrument)
      .Field("From", choice.From.toString(Qt::ISODate).toStdString())
      .Field("To", choice.To.toString(Qt::ISODate).toStdString())
      .Str();
}

}  // namespace vc::app
