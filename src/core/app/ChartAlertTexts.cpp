/*
 * Builds the Spanish texts of line alarms and CRT entries. The functions are stateless and build
 * on each other: all prices go through Price, AlarmNotice wraps AlarmSentence, and the sentence
 * and push title share the lower-cased label.
 */
#include "core/app/ChartAlertTexts.h"

#include "core/drawings/DrawingKinds.h"
#include "core/util/NumberFormat.h"
#include "core/util/Utf8.h"

namespace vc::core::ChartAlertTexts {

namespace {

// Used where the label falls inside a sentence; AlarmLogEntry opens with the label and so keeps
// its capital.
std::string LowerLabel(DrawingKind kind) { return ToLowerInvariant(DrawingKinds::Label(kind)); }

}  // namespace

std::string Price(double price) { return NumberFormat::Custom(price, "0.00"); }

// The distance is printed as given: ChartAlerts passes the configured alarm distance, not a
// measured gap.
std::string AlarmSentence(double price, int32_t distance_ticks, DrawingKind kind) {
  return "El precio (" + Price(price) + ") está a " + std::to_string(distance_ticks) +
         " ticks de " + LowerLabel(kind);
}

std::string AlarmNotice(double price, int32_t distance_ticks, DrawingKind kind) {
  return "Alarma: " + AlarmSentence(price, distance_ticks, kind);
}

std::string AlarmLogEntry(DrawingKind kind, double price, int32_t distance_ticks) {
  return std::string(DrawingKinds::Label(kind)) + " a " + Price(price) + " (±" +
         std::to_string(distance_ticks) + " ticks)";
}

std::string AlarmPushTitle(DrawingKind kind) {
  return "VelmorinCharts: alarma de " + LowerLabel(kind);
}

std::string CrtEntry(const CrtResult& setup, std::string_view symbol) {
  std::string text = setup.Direction == 1 ? "CRT alcista · " : "CRT bajista · ";
  text += symbol;
  text += " — Entrada " + Price(setup.EntryLevel) + " · SL " + Price(setup.StopLevel) + " · TP " +
          Price(setup.TargetLevel);
  return text;
}

}  // namespace vc::core::ChartAlertTexts
