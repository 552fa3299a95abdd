#pragma once

#include <QString>
#include <string>

#include "core/app/ChartSource.h"
#include "core/settings/ConnectionStore.h"

namespace vc::app {

// The choices and texts of a chart window's data source that depend on nothing but their inputs.
struct ChartSourceRules {
  // The source the saved market-data provider asks for, when the window has its feed; the
  // simulated feed without saved connections, without a provider or without that feed.
  static core::ChartSource Desired(const core::ConnectionStore* connections, bool has_ibkr_feed,
                                   bool has_rithmic_feed);
  // "VelmorinCharts · ES · IBKR": "Replay" while a replay runs, else the source's name.
  static QString WindowTitle(const std::string& symbol, core::ChartSource source, bool replaying);
  // "● Simulado ES: emitiendo ticks".
  static QString SimulatedStatus(const std::string& symbol);
  // "Sin conexión · velas de la caché hasta 05/03 14:35", the bar's local time; the
  // milliseconds saturate at the largest the clock can hold.
  static QString CachedCandlesStatus(double last_bar_open_time);
};

}  // namespace vc::app
