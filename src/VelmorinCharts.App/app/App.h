#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTranslator>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/journal/DiaryWindow.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/options/GammaComparisonWindow.h"
#include "VelmorinCharts.App/options/GreeksWindow.h"
#include "VelmorinCharts.App/options/OptionChainService.h"
#include "VelmorinCharts.App/options/OptionChainWindow.h"
#include "VelmorinCharts.App/options/OptionsGreeksService.h"
#include "VelmorinCharts.App/replay/ReplayWindow.h"
#include "VelmorinCharts.App/updates/UpdateController.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/ChartWindowInputs.h"
#include "app/UiStallWatchdog.h"
#include "core/app/AlertLog.h"
#include "core/journal/TradeJournal.h"
#include "core/settings/ConnectionStore.h"
#include "core/settings/HotkeyStore.h"
#include "core/settings/IPasswordProtector.h"
#include "core/settings/Preferences.h"
#include "core/settings/SettingsMirrorService.h"
#include "core/settings/WindowLayout.h"
#include "core/settings/WorkspaceLayoutStore.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/trading/BrokerPorts.h"
#include "core/trading/TradingDestinations.h"
#include "core/util/Lazy.h"
#include "storage/HistoryCache.h"
#include "storage/TickStore.h"

namespace vc::app {

class RenderStats;
class SplashWindow;
class UiLatencyProbe;

// The application object: it creates the process-wide services once and hands them to every
// chart window, runs the start-up sequence (splash, terms, settings pull, preferences, workspace
// restore, settings push, stall watchdog), keeps the list of open chart windows, saves the
// workspace when that list changes and ends the application with its exit code. One per process,
// built on the UI thread after the Qt application; everything here runs on the UI thread except
// the lazy services, which any thread may ask for first. The tick and history stores are opened
// on the pool during start-up, since their first opening copies each whole database once.
class App : public QObject {
  Q_OBJECT

 public:
  // Builds a chart window; the program's builds the real one. A failure propagates to whoever
  // opens the window.
  using WindowBuilder = std::function<ChartWindow*(ChartWindowInputs)>;
  // Finds the protector of the saved passwords; the program's asks the user's keyring.
  using PasswordProtectorSource =
      std::function<QFuture<std::shared_ptr<const core::IPasswordProtector>>()>;

  // Creates the services in the data folder of the moment. Without a protector source no
  // password is kept on disk.
  explicit App(WindowBuilder build_window = {}, PasswordProtectorSource protectors = {},
               QObject* parent = nullptr);
  // Closes nothing gracefully: windows still open are destroyed, their feeds and engines stop.
  ~App() override;

  // The running application object, or null.
  static App* Current();

  // Shows the splash and posts the start-up sequence behind it. The Qt event loop must run next.
  void Launch();

  // The process-wide services.
  const std::string& DataFolder() const { return data_folder_; }
  core::AlertLog& Alerts() { return alerts_; }
  // The one Rithmic connection: every window watches it; the connections dialog and
  // auto-connect connect it.
  RithmicConnection& Rithmic() const { return *rithmic_; }
  // The one IBKR connection, over "connection.json".
  IbkrConnection& Ibkr() { return *ibkr_; }
  const core::WorkspaceLayoutStore& Workspace() const { return workspace_; }
  const std::string& IndicatorsPath() const { return indicators_path_; }
  // The saved connections; null until the start-up sequence has read them (before the workspace
  // is restored).
  core::ConnectionStore* Connections() const { return connections_.get(); }
  // The saved connections and copy groups every trading panel may send to; null until the
  // connections have been read.
  core::TradingDestinations* Destinations() const { return destinations_.get(); }
  // The broker neighbours of every window's trading panels; empty ones leave paper trading.
  core::BrokerPorts& TradingPorts() { return trading_ports_; }
  // A file of the data folder.
  std::string DataPath(std::string_view name) const;
  // Created on first use. A creation that failed is logged once and thrown again on every use.
  core::HotkeyStore& Hotkeys();
  // The watch-list quotes over Ibkr and "favorites.json"; created on first use like Hotkeys, on
  // the UI thread.
  QuotesService& Quotes();
  // Created on the UI thread on first use, over the IBKR connection.
  OptionChainService& OptionChains();
  // The option positions with their greeks, created on the UI thread on first use, over the
  // IBKR connection.
  OptionsGreeksService& Greeks();
  // The trade journal over "trades.json", created on first use; UI thread only.
  core::TradeJournal& Journal();
  // The updater; null until the start-up sequence has read the preferences.
  UpdateController* Updates() const { return updates_.get(); }
  // Opened on first use; null for the rest of the run when the database cannot be opened.
  std::shared_ptr<storage::HistoryCache> History();
  std::shared_ptr<storage::TickStore> Ticks();

  // The open chart windows in opening order, the main window first.
  const std::vector<ChartWindow*>& OpenWindows() const { return open_windows_; }
  ChartWindow* MainWindow() const { return main_window_; }
  bool ShutdownDecided() const { return shutdown_decided_; }

  // Reopens the saved windows, or the default one; the first is the main window. The splash
  // (may be null) closes once the main window has opened. Failures propagate.
  void RestoreWorkspace(SplashWindow* splash);
  // Builds a window with the services, registers it and wires its requests; not yet shown.
  ChartWindow* OpenWindow(const std::string& symbol, std::optional<int32_t> seed,
                          std::optional<std::string> own_indicators_path,
                          std::optional<core::WindowLayout> layout, bool is_main);
  // A chart window for a replay of the symbol over a new IBKR connection of its own, without
  // settings file and never connected: not shown, not among the open windows, none of its
  // requests followed, never saved in the workspace. The caller shows it.
  ChartWindow* CreateReplayChart(const std::string& symbol);
  // Writes the layouts of the open windows. A file that cannot be written keeps its old
  // content; the failure is logged and goes no further.
  void SaveWorkspace();
  // The two answers to closing the main window: save once and stop saving, or only stop.
  void SaveWorkspaceForShutdown();
  void DiscardWorkspaceForShutdown();
  // A shutdown the system asked for (end of the session, a termination signal): once the
  // workspace has been restored, saves it first unless the user already decided.
  void OnShutdownRequested();
  // A shutdown that windows may refuse (an update about to install, the end of the desktop
  // session): the shutdown request above, then the windows close for the shutdown one after the
  // other, so only working orders make one ask, and the next window closes once that question
  // has been answered; the first that stays open ends the attempt. The application quits once
  // every window has finished its disposal. Finishes with false when a window stayed open.
  QFuture<bool> TryShutdownAsync();

  // Shows the one gamma comparison window over the default comparison log, or brings the open
  // one to the front.
  void ShowGammaComparisonWindow();
  GammaComparisonWindow* GammaComparison() const { return gamma_comparison_; }
  // Shows the one greeks window, or brings the open one to the front.
  void ShowGreeksWindow();
  GreeksWindow* OpenGreeksWindow() const { return greeks_window_; }
  // Shows the one option chain window over the chain and quotes services (each created on first
  // use), or brings the open one to the front.
  void ShowOptionChainWindow();
  OptionChainWindow* ChainWindow() const { return option_chain_window_; }
  // Shows the one trade diary over the journal, or brings the open one to the front.
  void ShowDiaryWindow();
  DiaryWindow* Diary() const { return diary_; }
  // Opens a new strategy back-test window, top-level and owned by no window.
  void OpenStrategyReplay();

  // The instruments the measurement windows cycle through.
  static constexpr std::array<const char*, 4> MeasurementSymbols = {"ES", "GC", "CL", "NQ"};
  // The measurement mode: opens `windows` main windows on simulated data, 900 x 600 each and
  // stepped by (60, 40) from the corner; after a 3 s warm-up measures the UI thread's delay and
  // the frame times for `seconds`, writes the report to `file` and ends the application with 0,
  // or with 1 when the report cannot be written. The user's workspace is left as it was.
  void StartMeasurement(int windows, double seconds, const std::string& file);

  // The window the default workspace opens: "ES" "M5", 1100 x 700 at (0, 0), left panel shown.
  static core::WindowLayout DefaultLayout();

 private:
  void StartApplication();
  void ContinueAfterTerms(bool accepted);
  void ContinueWithStores(QFuture<std::shared_ptr<const core::IPasswordProtector>> protector);
  void RestoreAndRun();
  void FailStartup(std::exception_ptr error);
  void Shutdown(int exit_code);
  // Closes the first window for the shutdown, then the rest once it has closed.
  QFuture<bool> CloseForShutdownAsync(std::vector<QPointer<ChartWindow>> windows);
  void CloseSplash();
  void OnWindowClosed(ChartWindow* window);
  void OpenNewWindow(ChartWindow* requester, const std::string& symbol);
  // Keeps the window in the open list and follows its requests.
  void Register(ChartWindow* window);
  ChartWindow* OpenMeasurementWindow(int index);
  void StartMeasuring(double seconds, const std::string& file);
  void FinishMeasurement(double seconds, const std::string& file);

  WindowBuilder build_window_;
  PasswordProtectorSource protectors_;
  std::string data_folder_;
  std::string indicators_path_;
  core::WorkspaceLayoutStore workspace_;
  std::unique_ptr<core::ConnectionStore> connections_;
  std::unique_ptr<core::CopyGroupStore> copy_groups_;
  // Over connections_ and copy_groups_, which outlive it.
  std::unique_ptr<core::TradingDestinations> destinations_;
  core::BrokerPorts trading_ports_;
  core::AlertLog alerts_;
  // Both outlive every window, which the destructor closes first.
  std::unique_ptr<RithmicConnection> rithmic_;
  std::unique_ptr<IbkrConnection> ibkr_;
  core::Lazy<std::unique_ptr<core::HotkeyStore>> hotkeys_;
  // Goes before the IBKR connection it watches, after the windows that show it.
  core::Lazy<std::unique_ptr<QuotesService>> quotes_;
  // After the IBKR connection it watches, so it goes first.
  core::Lazy<std::unique_ptr<OptionChainService>> option_chains_;
  core::Lazy<std::unique_ptr<OptionsGreeksService>> greeks_;
  core::Lazy<std::unique_ptr<core::TradeJournal>> journal_;
  core::Lazy<std::shared_ptr<storage::HistoryCache>> history_;
  core::Lazy<std::shared_ptr<storage::TickStore>> ticks_;
  // The tick and history stores being opened on the pool at start-up; waited for at the end.
  QFuture<void> opening_stores_;
  core::SettingsMirrorService mirror_;
  core::Preferences preferences_;  // as read at start-up; the update channel comes from them
  std::unique_ptr<UpdateController> updates_;
  std::unique_ptr<UiStallWatchdog> watchdog_;
  // Installed on the application while this object lives.
  std::unique_ptr<QTranslator> qt_texts_;

  QPointer<SplashWindow> splash_;
  QPointer<GammaComparisonWindow> gamma_comparison_;
  QPointer<GreeksWindow> greeks_window_;
  QPointer<OptionChainWindow> option_chain_window_;
  QPointer<DiaryWindow> diary_;
  std::vector<ChartWindow*> open_windows_;
  // Closed windows not deleted yet: those still here when this object goes are deleted with it,
  // before the services they use.
  std::vector<QPointer<ChartWindow>> closed_windows_;
  // The replay windows made here: those still open when this object goes are deleted with it,
  // before the services they use.
  std::vector<QPointer<ChartWindow>> replay_windows_;
  // The strategy back-test windows opened here: those still open when this object goes are
  // deleted with it, which asks their runs to stop, so a long back-test never holds up the exit.
  std::vector<QPointer<ReplayWindow>> strategy_replays_;
  QPointer<ChartWindow> main_window_;
  bool shutdown_decided_ = false;
  bool saves_on_shutdown_request_ = false;

  // The measurement mode: it never writes the workspace.
  bool measuring_ = false;
  int measurement_windows_ = 0;
  std::shared_ptr<RenderStats> frame_times_;
  size_t warm_up_frames_ = 0;
  std::unique_ptr<UiLatencyProbe> latency_probe_;
};

}  // namespace vc::app
