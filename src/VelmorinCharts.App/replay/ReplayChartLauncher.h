#pragma once

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace vc::storage {
class TickStore;
}  // namespace vc::storage

namespace vc::app {

class ChartWindow;

// Opens a chart window that replays recorded tick days: asks for the tick folder, the instrument,
// the days and the Madrid hours, then builds the window and starts its replay. UI thread.
class ReplayChartLauncher {
 public:
  // What the user chose.
  struct Choice {
    std::string Folder;      // trimmed
    std::string Instrument;  // as listed, upper case
    QDateTime From;          // Madrid local time with Madrid's offset
    QDateTime To;

    // The instants compare as moments, whatever their offsets.
    bool operator==(const Choice&) const = default;
  };

  // What the launcher needs of the application: a new replay chart window (not shown) and the
  // recorded-tick store the export reads (may be null).
  struct Services {
    std::function<ChartWindow*(const std::string& symbol)> CreateChart;
    std::shared_ptr<const storage::TickStore> Ticks;
  };

  // Asks over the owner, then opens the replay window of the choice; nothing when cancelled.
  // The plain form takes the running application's services.
  static QFuture<void> OpenAsync(QWidget* owner);
  static QFuture<void> OpenAsync(QWidget* owner, Services services);

  // Shows the dialog window-modal over the owner; nothing when it is cancelled or closed, or at
  // once without an owner.
  static QFuture<std::optional<Choice>> Ask(QWidget* owner,
                                            std::shared_ptr<const storage::TickStore> ticks);

  // The text ("H:mm", hours 0 to 23) as Madrid local time on the day. A wall time the clocks
  // skip in spring or pass twice in autumn takes the standard offset, +01:00.
  static std::optional<QDateTime> TryMadrid(QDate day, const QString& text);

  static const QTimeZone& Madrid();
};

std::string ToString(const ReplayChartLauncher::Choice& choice);

}  // namespace vc::app
