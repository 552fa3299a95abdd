#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/drawings/DrawingKind.h"
#include "core/structure/CrtResult.h"

namespace vc::core::ChartAlertTexts {

inline constexpr std::string_view CrtPushTitle = "VelmorinCharts: entrada CRT confirmada";

// "0.00" in the invariant culture: a point and two decimals whatever the user's locale.
std::string Price(double price);

// "El precio (5123.25) está a 2 ticks de línea horizontal": the kind label lower-cased.
std::string AlarmSentence(double price, int32_t distance_ticks, DrawingKind kind);
// "Alarma: " + the sentence.
std::string AlarmNotice(double price, int32_t distance_ticks, DrawingKind kind);
// "Línea horizontal a 5123.25 (±2 ticks)": one alert-log entry per fired drawing.
std::string AlarmLogEntry(DrawingKind kind, double price, int32_t distance_ticks);
// "VelmorinCharts: alarma de línea horizontal".
std::string AlarmPushTitle(DrawingKind kind);

// "CRT alcista · ES — Entrada 5000.00 · SL 4990.00 · TP 5020.00" (bajista unless Direction is 1).
std::string CrtEntry(const CrtResult& setup, std::string_view symbol);

}  // namespace vc::core::ChartAlertTexts
