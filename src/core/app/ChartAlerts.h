#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawings/Drawing.h"
#include "core/drawings/LineAlarmWatch.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/settings/Preferences.h"
#include "core/structure/CrtSetupTracker.h"

namespace vc::core {

// A push notice the preferences let through.
struct PushNotice {
  std::string Title;
  std::string Message;

  bool operator==(const PushNotice&) const = default;
};

// What one line-alarm check raises: the drawings that fired, in order, the notice (of the first
// one's kind), one alert-log entry per drawing and at most one push.
struct LineAlarmAlert {
  std::vector<DrawingPtr> Fired;
  std::string Notice;
  std::vector<std::string> LogEntries;
  std::optional<PushNotice> Push;
};

// One confirmed CRT entry: the text of its notice, alert-log entry and push message, and the push
// when the preferences let it through.
struct CrtEntryAlert {
  std::string Text;
  std::optional<PushNotice> Push;

  bool operator==(const CrtEntryAlert&) const = default;
};

// The two alerts a chart window raises from its main chart twice a second: price alarms of its
// drawings and confirmed entries of CRT setups. It remembers, for as long as the window lives,
// where each drawing was and which setups have alerted. UI thread only.
class ChartAlerts {
 public:
  // Drawings whose alarm fires now at the close of the last candle; none without candles or
  // when nothing fires. `now` is Unix seconds.
  std::optional<LineAlarmAlert> CheckLineAlarms(const ChartSnapshot& snapshot,
                                                std::span<const DrawingPtr> drawings, double now,
                                                double tick_size, const Preferences& preferences);

  // The setups of the "crt" indicator (present, visible, alerting on entry) whose entry came in
  // the last candle and that have not alerted yet, in order.
  std::vector<CrtEntryAlert> CheckCrtEntries(const ChartSnapshot& snapshot,
                                             const ActiveIndicators& indicators,
                                             std::string_view symbol,
                                             const Preferences& preferences);

 private:
  LineAlarmWatch watch_;
  CrtSetupTracker tracker_;
};

}  // namespace vc::core
