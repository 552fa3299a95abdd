#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/AlertLog.h"
#include "core/journal/TradeJournal.h"
#include "core/options/GammaLevelsService.h"
#include "core/settings/HotkeyStore.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/WindowLayout.h"
#include "core/strategies/HedgeSettingsStore.h"
#include "core/strategies/StrongObStrategyManager.h"
#include "core/trading/BrokerPorts.h"
#include "core/trading/TradingDestinations.h"
#include "storage/HistoryCache.h"
#include "storage/TickStore.h"

class QDialog;
class QWidget;

namespace vc::app {

class IbkrConnection;
class MacroCalendarService;
class QuotesService;
class RenderStats;
class RithmicConnection;
class UpdateController;

// What the application hands a chart window, in the order it passes them. Everything but the
// symbol may be absent; the services are the process-wide ones and outlive the window.
struct ChartWindowInputs {
  std::string Symbol;                    // a registered instrument
  std::optional<int32_t> SimulatedSeed;  // absent: the simulated trades differ per run
  // The measurement mode's frame times, recorded by every chart of the window; absent elsewhere.
  std::shared_ptr<RenderStats> FrameTimes;
  std::optional<std::string> IndicatorsPath;  // the window's own main-chart indicators file
  IbkrConnection* Ibkr = nullptr;             // the process-wide IBKR connection
  std::shared_ptr<storage::TickStore> TickStore;
  std::optional<std::string> ProfileRangesPath;
  std::optional<std::string> DrawingsPath;
  core::HotkeyStore* Hotkeys = nullptr;  // absent: a store of the window's own, without a file
  std::optional<core::PreferencesStore> PreferencesStore;  // absent: the default preferences
  std::optional<core::WindowLayout> Layout;                // absent for a fresh window
  core::AlertLog* Alerts = nullptr;                        // absent: a private log
  // The main window's "hedge.json"; absent: one in the private temporary folder.
  std::optional<core::HedgeSettingsStore> HedgeStore;
  QuotesService* Quotes = nullptr;  // absent: the window's own while it has an IBKR connection
  core::TradeJournal* Journal = nullptr;  // the process-wide journal; absent: one without a file
  std::shared_ptr<storage::HistoryCache> HistoryCache;
  // Builds the connections dialog over the given window, not yet shown; given with the IBKR
  // connection.
  std::function<QDialog*(QWidget* owner)> OpenConnectionsDialog;
  std::optional<std::string> DefaultIndicatorsPath;  // the application's "indicators.json"
  RithmicConnection* Rithmic = nullptr;              // the process-wide Rithmic connection
  // The saved connections and copy groups the trading panels may send to; absent: no saved
  // connection is known and the panels offer no copy group.
  core::TradingDestinations* Destinations = nullptr;
  // The broker neighbours the trading panels reach; absent ones leave paper trading only.
  core::BrokerPorts Brokers;
  UpdateController* Updates = nullptr;               // the process-wide updater
  bool IsMain = false;
  // A window of the measurement mode: it trades nowhere and builds no trading panel.
  bool Measurement = false;
  // The economic calendar whose events the main chart shows; absent: none are shown.
  MacroCalendarService* MacroCalendar = nullptr;
  // Unix seconds now, for alarms, alert-log entries and the journal's clean-up; absent: the
  // system clock.
  std::function<double()> Clock;
  // Plays a sound choice; absent: the program's shared sound player.
  std::function<void(std::string_view choice)> PlaySound;
  // Sends a push notice (topic, server, title, message) once the preferences allowed it;
  // absent: the ntfy client.
  std::function<void(std::string_view topic, std::string_view server, std::string_view title,
                     std::string_view message)>
      Push;
  // Builds the gamma levels service of the main chart's controller and of the regime watcher;
  // absent: services that download from CBOE and RuvuroTrade.
  std::function<std::unique_ptr<core::GammaLevelsService>()> GammaServices;
  // Plans the entries of every chart's automatic strategies; absent: each strategy's own planner.
  core::StrongObStrategyManager::Planner StrategyPlanner;
};

}  // namespace vc::app
