/*
 * Turns a chart snapshot into alerts, leaving it to the caller to show, log or push them. Line
 * alarms go from the drawings through watch_, CRT entries from the snapshot's results through
 * tracker_; both members carry state from one check to the next, so the same ChartAlerts object
 * has to serve successive checks. Preferences decide whether a push is attached, not whether an
 * alert is raised.
 */
#include "core/app/ChartAlerts.h"

#include <algorithm>

#include "core/app/ChartAlertTexts.h"
#include "core/structure/CrtSettings.h"

namespace vc::core {

namespace {

// Rectangles have their own push preference; every other drawing kind falls under the line
// preference.
NtfyCategory CategoryOf(DrawingKind kind) {
  return kind == DrawingKind::Rectangle ? NtfyCategory::RectangleAlarms : NtfyCategory::LineAlarms;
}

// Null when the indicator is absent, hidden, holds settings of another type or has its entry alert
// off. Only the first item with the key "crt" is looked at.
const CrtSettings* AlertingCrtSettings(const ActiveIndicators& indicators) {
  const auto& items = indicators.Items();
  const auto crt = std::find_if(items.begin(), items.end(),
                                [](const ActiveIndicator& item) { return item.Key == "crt"; });
  if (crt == items.end() || !crt->Visible) return nullptr;
  const CrtSettings* settings = crt->Settings.As<CrtSettings>();
  return settings != nullptr && settings->AlertOnEntry ? settings : nullptr;
}

}  // namespace

std::optional<LineAlarmAlert> ChartAlerts::CheckLineAlarms(const ChartSnapshot& snapshot,
                                                           std::span<const DrawingPtr> drawings,
                                                           double now, double tick_size,
                                                           const Preferences& preferences) {
  // Also guards the Count() - 1 index below. The watch is not consulted on this path, so its
  // memory stays as it was.
  if (snapshot.Candles.empty()) return std::nullopt;
  const double price = snapshot.Candles[snapshot.Candles.Count() - 1].Close;
  const int32_t distance = preferences.AlarmDistanceTicks;
  LineAlarmAlert alert;
  alert.Fired = watch_.Check(drawings, price, now, tick_size, distance);
  // Past this point Fired has at least one drawing, which front() below relies on.
  if (alert.Fired.empty()) return std::nullopt;
  const DrawingKind first = alert.Fired.front()->Kind;
  alert.Notice = ChartAlertTexts::AlarmNotice(price, distance, first);
  for (const DrawingPtr& drawing : alert.Fired) {
    alert.LogEntries.push_back(ChartAlertTexts::AlarmLogEntry(drawing->Kind, price, distance));
  }
  // Finds the first fired drawing whose category may be pushed. With a line and a rectangle fired
  // and only rectangle alarms enabled, the rectangle is picked; with neither enabled, Push stays
  // empty.
  const auto pushed =
      std::find_if(alert.Fired.begin(), alert.Fired.end(), [&](const DrawingPtr& drawing) {
        return preferences.SendsToNtfy(CategoryOf(drawing->Kind));
      });
  if (pushed != alert.Fired.end()) {
    alert.Push = PushNotice{ChartAlertTexts::AlarmPushTitle((*pushed)->Kind),
                            ChartAlertTexts::AlarmSentence(price, distance, first)};
  }
  return alert;
}

std::vector<CrtEntryAlert> ChartAlerts::CheckCrtEntries(const ChartSnapshot& snapshot,
                                                        const ActiveIndicators& indicators,
                                                        std::string_view symbol,
                                                        const Preferences& preferences) {
  // With the alert off the tracker is not called, so setups confirmed meanwhile are not recorded
  // by it.
  if (AlertingCrtSettings(indicators) == nullptr || snapshot.Candles.empty()) return {};
  const double current_open = snapshot.Candles[snapshot.Candles.Count() - 1].OpenTime;
  std::vector<CrtResult> candidates;
  for (const CrtResult& result : snapshot.CrtResults) {
    // The comparison is exact: an entry counts only if its time equals the open time of the last
    // candle, so a setup entered one candle earlier is left out.
    if (result.EntryTime && *result.EntryTime == current_open) candidates.push_back(result);
  }
  std::vector<CrtEntryAlert> alerts;
  if (candidates.empty()) return alerts;
  // The tracker holds back setups that have already alerted; without it each check during the same
  // candle would repeat them.
  for (const CrtResult& setup : tracker_.NewConfirmed(candidates)) {
    CrtEntryAlert alert{ChartAlertTexts::CrtEntry(setup, symbol), std::nullopt};
    if (preferences.SendsToNtfy(NtfyCategory::IndicatorAlerts)) {
      alert.Push = PushNotice{std::string(ChartAlertTexts::CrtPushTitle), alert.Text};
    }
    alerts.push_back(std::move(alert));
  }
  return alerts;
}

}  // namespace vc::core
