#pragma once

#include <QComboBox>
#include <QDateTime>
#include <QEventLoopLocker>
#include <QFrame>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/chart/ChartPersistence.h"
#include "VelmorinCharts.App/chart/DrawingToolbar.h"
#include "VelmorinCharts.App/chart/LoadingShield.h"
#include "VelmorinCharts.App/chart/LowerTimeframeWindow.h"
#include "VelmorinCharts.App/chart/PanelSettingsButton.h"
#include "VelmorinCharts.App/chart/TimeframeChips.h"
#include "VelmorinCharts.App/dialogs/HistoryCacheRow.h"
#include "VelmorinCharts.App/feeds/IbkrFeedDriver.h"
#include "VelmorinCharts.App/feeds/LatencyTrackingInput.h"
#include "VelmorinCharts.App/feeds/RithmicFeedDriver.h"
#include "VelmorinCharts.App/feeds/SimulatedFeedDriver.h"
#include "VelmorinCharts.App/indicators/IndicatorCatalogDialog.h"
#include "VelmorinCharts.App/indicators/IndicatorLegend.h"
#include "VelmorinCharts.App/indicators/IndicatorSettingsDialog.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/options/GammaController.h"
#include "VelmorinCharts.App/options/GammaRegimeBadge.h"
#include "VelmorinCharts.App/options/GammaRegimeWatcher.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/shell/ExitChoice.h"
#include "VelmorinCharts.App/strategies/ChartStrategies.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartArea.h"
#include "VelmorinCharts.App/window/ChartControl.h"
#include "VelmorinCharts.App/window/ChartCovers.h"
#include "VelmorinCharts.App/window/ChartWindowInputs.h"
#include "VelmorinCharts.App/window/HotKeyDispatch.h"
#include "VelmorinCharts.App/window/IbkrStatusBar.h"
#include "VelmorinCharts.App/window/LeftPanelChrome.h"
#include "VelmorinCharts.App/window/LowerWindowLoader.h"
#include "VelmorinCharts.App/window/NoticeLine.h"
#include "VelmorinCharts.App/window/OfflineFallback.h"
#include "VelmorinCharts.App/window/SidePane.h"
#include "VelmorinCharts.App/window/TickerBox.h"
#include "VelmorinCharts.App/window/WindowCloseReason.h"
#include "core/app/ChartAlerts.h"
#include "core/app/ChartSource.h"
#include "core/app/TradingSoundMonitor.h"
#include "core/indicators/ActiveIndicators.h"
#include "core/indicators/BarTimerSettings.h"
#include "core/marketdata/ChartEngine.h"
#include "core/marketdata/ChartGroup.h"
#include "core/marketdata/TickLatency.h"
#include "core/replay/TickTape.h"
#include "core/settings/ChartStyle.h"
#include "core/settings/Preferences.h"
#include "core/strategies/HedgeStrategyManager.h"
#include "core/structure/StrongObSettings.h"
#include "core/trading/ExecutionReport.h"

namespace vc::app {
class ReplayBar;
class ReplayFeedDriver;
class WindowMenu;
class WindowReplay;
}  // namespace vc::app

namespace vc::app {

class UpdateController;
class FavoritesDialog;

// The top-level window of the program: one main chart of one instrument and timeframe with two
// side panes on other timeframes, all fed by one chart group. The constructor builds, wires and
// starts everything, the simulated feed first; the caller then shows the window. The window owns
// its engines and feeds; once closed it stops them, shuts its trading panels down and deletes
// itself when that is done (ChartWindowClose.cpp). UI thread only.
class ChartWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int DefaultWidth = 1100;
  static constexpr int DefaultHeight = 700;
  static constexpr int TimerIntervalMs = 500;
  static constexpr int MinCapturedSize = 300;
  static constexpr int BannerTopMargin = 14;
  static constexpr int HistoryComboMinWidth = 100;

  explicit ChartWindow(ChartWindowInputs inputs, QWidget* parent = nullptr);
  // Stops the feeds and the engines when the window is destroyed before its disposal ended.
  ~ChartWindow() override;

  bool IsMain() const { return is_main_; }
  const core::InstrumentPtr& Instrument() const { return instrument_; }
  const core::Timeframe& Timeframe() const { return *timeframe_; }
  int HistoryDays() const { return history_days_; }
  const core::Preferences& Preferences() const { return preferences_; }
  const std::shared_ptr<core::ChartEngine>& MainEngine() const { return main_engine_; }
  core::ChartGroup& Group() const { return *group_; }
  const std::vector<SidePane*>& Panes() const { return panes_; }
  ChartControl* Chart() const { return chart_; }
  // Loads and saves the main chart's drawings and profile ranges for the current symbol.
  ChartPersistence& Persistence() const { return *persistence_; }
  // The grey status line at the bottom: feed states and failed saves of the main chart. With an
  // IBKR connection it is the first item of the status bar.
  QLabel* FeedStatusText() const { return feed_status_text_; }
  // The bar at the bottom; null in a window without an IBKR connection.
  IbkrStatusBar* StatusBar() const { return status_bar_; }
  // The main chart's drawing toolbar, left of the chart area.
  DrawingToolbar* DrawingTools() const { return drawing_tools_; }
  // The veil over the main chart while it waits for its data.
  LoadingShield* Shield() const { return shield_; }
  // The lower-timeframe window over the main chart's bottom-right corner, hidden at first.
  LowerTimeframeWindow* LowerWindow() const { return lower_window_; }
  // Shows the lower-timeframe window while the preference is on and the timeframe has a lower
  // one, fed by the chart group and started with the last recorded bars; hides it otherwise.
  void ApplyLowerTimeframeWindow();
  // Grows with every ApplyLowerTimeframeWindow; only the newest call's load posts candles.
  int LowerWindowGeneration() const { return lower_loader_.Generation(); }
  // The main chart's settings button, with the lower-timeframe section.
  PanelSettingsButton* SettingsButton() const { return settings_button_; }
  core::AlertLog& Alerts() const { return *alerts_; }
  core::HotkeyStore& Hotkeys() const { return *hotkeys_; }
  // The trade journal: the application's, or one of the window's own that never touches the disk.
  core::TradeJournal& Journal() const { return *journal_; }
  // The process-wide IBKR connection; null in a window built without one.
  IbkrConnection* Ibkr() const { return ibkr_; }
  // The watch-list quotes: the application's, else the window's own while it has an IBKR
  // connection, else none.
  QuotesService* Quotes() const { return quotes_; }
  // The favourites and watch list: those of Quotes, else a file in the private temporary folder.
  const core::FavoritesStore& Favorites() const { return *favorites_; }
  const std::shared_ptr<storage::TickStore>& TickStore() const { return tick_store_; }
  const std::shared_ptr<storage::HistoryCache>& HistoryCache() const { return history_cache_; }
  // How late the live trades of the IBKR and Rithmic feeds arrive.
  const core::TickLatency& Latency() const { return latency_; }
  core::TickLatency& Latency() { return latency_; }
  // The live feeds; each exists only with its connection.
  IbkrFeedDriver* IbkrFeed() const { return ibkr_feed_.get(); }
  RithmicFeedDriver* RithmicFeed() const { return rithmic_feed_.get(); }
  // The process-wide Rithmic connection; null when the window was given none.
  RithmicConnection* Rithmic() const { return rithmic_; }
  const std::optional<std::string>& IndicatorsPath() const { return indicators_path_; }
  // Opens the connections dialog window-modal over this window; null when the window was given
  // no way to build it.
  QDialog* OpenConnectionsDialog();
  // The main chart's indicator instances and the legend that shows them.
  const core::ActiveIndicators& Indicators() const { return indicators_; }
  IndicatorLegend* Legend() const { return legend_; }
  bool FootprintMode() const { return footprint_mode_; }
  core::ChartStyle Style() const { return style_; }
  const QTimer& WindowTimer() const { return window_timer_; }

  // Makes the list the main chart's indicators: the engine computes its visible instances, the
  // chart marks the journal's trades with the settings of a visible "trades_on_chart" instance
  // and the legend shows the list; with save, the list is written to the window's indicators file.
  // A failed save is logged and shown in the status line, and the list still applies.
  void ApplyIndicators(core::ActiveIndicators list, bool save);
  // The settings of the list's "strong_ob" instance, visible or not; the defaults without one.
  static core::StrongObSettings StrongObSettingsOf(const core::ActiveIndicators& list);
  // Gives the main chart's "strong_ob" instance the settings, applies and saves the list; false,
  // changing nothing, when the chart has no such instance.
  bool ApplyStrongObToChart(const core::StrongObSettings& settings);
  // Opens the settings of one of the main chart's instances over the window: edits preview on the
  // chart, "Cancelar" puts the settings back and an accepted dialog saves the list. Null for an
  // id that is no longer in the list.
  IndicatorSettingsDialog* OpenSettings(const QString& id);
  // Opens the indicator catalog over the window; each addition is applied and saved at once.
  IndicatorCatalogDialog* OpenIndicatorCatalog();

  // The gamma levels of the main chart: the controller is made on the first call, then configured
  // with the settings of the visible "gamma_levels" indicator (none without one), the instrument
  // and the timeframe.
  void ConfigureGamma();
  // The main chart's gamma controller; null before ConfigureGamma.
  GammaController* Gamma() const { return gamma_.get(); }
  // Points the main window's regime watcher at the symbol; nothing in other windows.
  void ConfigureGammaWatcher(const std::string& symbol);
  // The regime watcher of the main window; null in the others.
  GammaRegimeWatcher* GammaWatcher() const { return gamma_watcher_.get(); }
  // The gamma regime badge above the chart area, shown only by the main window's watcher.
  GammaRegimeBadge* GammaBadge() const { return gamma_badge_; }

  // The window as it is now, for the workspace file.
  core::WindowLayout CaptureLayout() const;
  // The zooms of the charts, saved in chart order, and the splits of a saved layout.
  void RestoreViewState(const core::WindowLayout& layout);
  // The charts and their splitters.
  ChartArea* Area() const { return chart_area_; }
  // One chart (0 the main chart, 1 and 2 the side panes) fills the window until RestorePanels;
  // Escape without modifiers restores too.
  void MaximizePanel(int index);
  void RestorePanels();
  const std::optional<MaximizedState>& Maximized() const { return chart_area_->Maximized(); }
  // The notice line and the history selector above the charts.
  QWidget* TopRow() const { return top_row_; }
  // The quick-timeframe chips of the main chart; a chosen chip changes the timeframe.
  TimeframeChips* Chips() const { return chips_; }
  // Redraws the chips of the main chart and of both panes from the preferences.
  void RefreshTimeframeChips();
  // Fixes a side pane (0 top, 1 bottom) on a timeframe; the feed restarts only when the pane
  // showed another one.
  void ChooseSideTimeframe(int side, const core::Timeframe& timeframe);
  // Lets a side pane follow the main timeframe, or fixes it where it is.
  void SetSideAutoFollow(int side, bool follow);
  // Logs where the window opened and brings a normal window that cannot be seen back onto the
  // primary screen, shrunk to fit. Run once, when the window first shows.
  void KeepOnScreen();
  // Full screen from any state; out of full screen always to the normal state.
  void ToggleFullScreen();
  // The last position the window had in the normal state.
  QPoint LastNormalPosition() const { return last_normal_position_; }

  // The main chart first, then the side panes' charts in pane order.
  std::vector<ChartControl*> AllCharts() const;
  // Chart appearance of every chart of the window; a chart that already shows it is left alone.
  void SetFootprintMode(bool on);
  void SetChartStyle(core::ChartStyle style);
  // The one way changed preferences reach the store and the window: they are saved, then every
  // chart, engine, settings button and trading panel of the window takes them. A failed save is
  // logged and shown in the status line, and they still apply.
  void SavePreferences(const core::Preferences& preferences);

  // Commands of the window's menu (ChartWindowCommands.cpp).
  WindowMenu* Menu() const { return menu_; }
  // Saves the bracket switch of a trading panel; nothing is written when it is unchanged.
  void SaveBracketEnabled(bool enabled);
  // Opens "Preferencias" over the window; the accepted preferences are saved.
  void OpenPreferences();
  // The sizes of the downloaded history and recorded ticks databases of the data folder.
  static HistoryCacheSizes CacheSizes();
  // 0 for a missing file.
  static int64_t SizeOf(const std::string& path);
  // Empties the downloaded history of the data folder and says so in the notice line.
  void ClearHistoryCache();
  // Redraws every amount of the window after the privacy switch changed.
  void RefreshAmounts();
  bool CanOpenConnections() const { return static_cast<bool>(open_connections_dialog_); }

  // A short message in the notice line above the charts, cleared after the duration unless a
  // newer notice took its place.
  void ShowNotice(const QString& text,
                  std::chrono::milliseconds duration = NoticeLine::DefaultDuration);
  void Announce(const QString& text) { ShowNotice(text); }
  QString NoticeText() const { return notice_->text(); }

  // The top row's instrument selector ("Activo") and ticker entry (ChartWindowTopRow.cpp).
  QComboBox* TickerCombo() const { return ticker_combo_; }
  TickerBox* Ticker() const { return ticker_box_; }
  // The favourites' symbols in their order, then current when it is not among them.
  std::vector<std::string> SymbolChoices(const std::string& current) const;
  void RefreshSymbolChoices();
  // Selects a registered symbol in the selector, which moves the window to it; an unregistered
  // one changes nothing. A symbol that is neither a favourite nor current stays listed until the
  // next refresh of the choices.
  void ShowSymbol(const std::string& symbol);
  // Opens the favourites over the window; a change of the favourites refreshes the selector.
  // Null, opening nothing, without Quotes.
  FavoritesDialog* OpenFavorites();

  // The left panel and its chrome (ChartWindowLeftPanel.cpp). Docks the panel at the window's
  // left with its resize handle and its tab, restoring a saved layout's visibility and width.
  void DockLeftPanel(QWidget* panel);
  // None until a panel is docked.
  const LeftPanelChrome* LeftChrome() const { return left_chrome_.get(); }
  bool LeftPanelVisible() const { return left_chrome_ && left_chrome_->Visible(); }
  // The user's choice. Shown in a window without room for it, the window grows to make room.
  void SetLeftPanelVisible(bool visible);
  void ToggleLeftPanel();
  // The main window's left panel; none in further windows or without quotes and a calendar.
  LeftPanel* Left() const { return left_panel_; }

  // The window's own key handling for the presses no child took (ChartWindowKeys.cpp).
  HotKeyDispatch& Keys() const { return *keys_; }

  // Which live source the charts follow; both false: the simulated feed.
  bool UseIbkr() const { return use_ibkr_; }
  bool UseRithmic() const { return use_rithmic_; }
  void SetUseIbkr(bool on) { use_ibkr_ = on; }
  void SetUseRithmic(bool on) { use_rithmic_ = on; }

  // Data source and feed restart (ChartWindowSource.cpp), on the UI thread. The source the
  // saved market-data provider asks for, and the one the window is on.
  core::ChartSource DesiredSource() const;
  core::ChartSource CurrentSource() const;
  // Stops every feed and starts the source's; nothing when it is current or its feed is missing.
  void SwitchSource(core::ChartSource source);
  // Starts the current feed over for the instrument, timeframe and depths, covering the charts
  // until data arrives, and schedules the cached-candle fallback.
  void RestartFeed();
  // Whether the current source's broker can deliver (IBKR on the simulated source).
  bool BrokerConnected() const;
  void ChangeTimeframe(const core::Timeframe& timeframe);
  // Throws KeyNotFoundError, changing nothing, for a symbol the registry does not know.
  void ChangeInstrument(const std::string& symbol);
  // The history-days selector: the choices of the timeframe, then "Otro…".
  QComboBox* HistoryCombo() const { return history_combo_; }
  void RefreshHistorySelector();
  void OnHistorySelected();
  // A chart's reload and refresh requests. On IBKR one chart reloads alone; elsewhere every
  // candle of the symbol is forgotten and loaded again.
  void ReloadPanelCandles(ChartControl* chart);
  void ReloadCandles();
  void RefreshCandles();
  // The IBKR feed's loading stages on every shield of the window.
  void AdvanceLoadingShields(int stage);
  void ShowSimulatedStatus();
  // The window title, and each side pane's title.
  void UpdateTitle();
  void UpdateWindowTitle();
  // The visible bar timer's settings of the main chart, none without one.
  const std::optional<core::BarTimerSettings>& BarTimer() const { return bar_timer_; }
  void SetBarTimer(std::optional<core::BarTimerSettings> settings);
  // The bar timer on the main chart, raised over the lower-timeframe window while that shows.
  void ApplyBarTimer();
  bool ShowingCachedHistory() const { return showing_cached_history_; }
  bool StartupCoverUp() const { return startup_cover_up_; }
  int OfflineFallbackGeneration() const { return offline_fallback_->Generation(); }

  // Replay (ChartWindowReplay.cpp), on the UI thread. Turns the window, for good, into a replay
  // of the tape from `from` to `to`: the simulated feed stops, the symbol is fixed, the transport
  // bar docks above the status line, every trading panel trades on a replay paper account and
  // the replay starts paused at `from` on the current timeframe. Once only.
  void StartReplay(core::TickTape tape, const QDateTime& from, const QDateTime& to);
  // Back to the start of the replay, paused, every trading panel on a fresh replay account;
  // nothing without a replay.
  QFuture<void> RewindReplay();
  // Every trading panel trades on a new simulated session clocked by the replay position.
  void UseReplayAccount();
  // Whether a replay drives the window; its strategies then evaluate faster.
  bool IsReplaying() const { return replay_ != nullptr; }
  // The driver of the replay; null until StartReplay.
  ReplayFeedDriver* ReplayFeed() const;
  // The replay's transport bar; null without a replay.
  ReplayBar* ReplayTransport() const;

  // The trading panels (ChartWindowPanels.cpp). The main chart's panel, docked right of the main
  // chart and hidden at first; none in a measurement window.
  TradingPanel* MainTradingPanel() const { return trading_panel_; }
  void AttachTradingPanel(TradingPanel* panel) { trading_panel_ = panel; }
  // Shows the main trading panel when hidden and hides it when shown; nothing without one.
  void ToggleTradingPanel();
  bool TradingPanelVisible() const;
  // The application's saved connections and copy groups; null when it gave none.
  core::TradingDestinations* Destinations() const { return destinations_; }
  bool IsMeasurement() const { return measurement_; }
  // The main panel first, then the side panes' panels in pane order; absent ones left out.
  std::vector<TradingPanel*> AllTradingPanels() const;
  // The main legend first, then the side panes' legends.
  std::vector<IndicatorLegend*> AllLegends() const;

  // Trading events (ChartWindowTrading.cpp), on the UI thread. A fill goes to the journal, the
  // chart's trade marks and, when the preferences allow, a push notice.
  void RecordTradeFill(TradingPanel* panel, const core::ExecutionReport& report);
  // Plays the sound of what the panel's last snapshot amounts to, if anything.
  void AnnounceTradingEvents(TradingPanel* panel);
  // Drops the journal's open position of a real session the broker shows flat for a while.
  void ForgetPositionTheBrokerDoesNotHave(TradingPanel* panel);
  // A broker's rejection: a 30-second notice, an alert-log entry and maybe a push.
  void ShowRejection(const QString& reason);
  // The journal's closed trades of the symbol on every chart.
  void RefreshChartTrades();
  // What real sessions hold (positions and own working orders); empty when nothing.
  QString RealExposureText() const;
  // A strategy's report: a notice and an alert-log entry.
  void ReportStrategy(const QString& text);
  // The MES hedge of the main window over its main trading panel; none in other windows.
  core::HedgeStrategyManager* Hedge() const { return hedge_.get(); }
  // The automatic strategies of each chart (ChartWindowStrategies.cpp): the main chart's first,
  // then the side panes' in pane order; none in a measurement window.
  const std::vector<ChartStrategies*>& Strategies() const { return strategies_; }
  // The clock of the window's strategies: the replay's position while a replay drives the
  // window, else the window's clock in UTC.
  QDateTime ReplayAwareNow() const;
  // The cross-trading chips of every legend follow the instrument and the preference.
  void RefreshCrossTradingButtons();
  // Saves the preferences with cross trading switched over and logs what is traded now.
  void ToggleCrossTrading();

  // The latency banner and the status bar's latency and discarded ticks (ChartWindowStatusBar.cpp).
  void RefreshStatusBar();
  QWidget* Banner() const { return banner_; }
  QLabel* BannerText() const { return banner_text_; }
  // The calendar's events, as the preferences filter them, on the main chart.
  void UpdateChartMacroEvents();

  // Alerts of the window timer (ChartWindowAlerts.cpp): price alarms of the main chart's
  // drawings, then confirmed CRT entries of the "crt" indicator. Both wait, after a change of
  // instrument, until the main engine shows the new instrument.
  void CheckLineAlarms();
  void CheckCrtEntryAlerts();

  // Given by the application to the main window only: every other open chart window. Its
  // presence makes closing this window end the application.
  using OtherWindowsProvider = std::function<std::vector<ChartWindow*>()>;
  void SetOtherWindows(OtherWindowsProvider provider) { other_windows_ = std::move(provider); }
  bool CloseConfirmed() const { return close_confirmed_; }
  // Close guard (ChartWindowClose.cpp). A plain close() is the user's; the application closes
  // for its own reasons through CloseFor. False when the window stays open for now (a question
  // may be showing).
  bool CloseFor(WindowCloseReason reason);
  // As CloseFor, waiting for the answer to the question the close may ask: true once the window
  // has closed, false when it stays open (at once, or once the question was answered no).
  QFuture<bool> CloseForAsync(WindowCloseReason reason);
  // The warning about the own working orders of every trading panel; none without any.
  std::optional<QString> CloseWarning() const;
  // The close questions show in the danger style: a real session on an IBKR live port.
  bool CloseIsDangerous() const;
  // From the accepted close until the window is deleted.
  bool Disposing() const { return disposing_; }
  // The process-wide updater; null in a window built without one.
  UpdateController* Updates() const { return updates_; }

 signals:
  // The window was shown for the first time.
  void Opened();
  // The window has closed; its disposal (feeds, trading panels, engines) starts right after the
  // handlers return.
  void Closed();
  // The last disposal step has ended; the window is deleted later.
  void Disposed();
  // The main window's close: the user chose to save and exit.
  void MainCloseConfirmed();
  // The main window's close: the user chose to exit without saving.
  void MainCloseDiscarded();
  // A new window on the symbol is wanted.
  void NewWindowRequested(const std::string& symbol);
  // The window's menu asks the application to show the gamma comparison window.
  void GammaComparisonWindowRequested();
  // The window's menu asks the application to show the greeks window.
  void GreeksWindowRequested();
  // The window's menu asks the application to show the option chain window.
  void OptionChainWindowRequested();
  // The window's menu asks the application to show the trade diary.
  void DiaryWindowRequested();
  // The window's menu asks the application to open a new strategy back-test window.
  void StrategyReplayRequested();
  // The window's menu asks the application to save the workspace now.
  void WorkspaceSaveRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeServices(ChartWindowInputs& inputs);
  void BuildMainEngine();
  void BuildPersistence(ChartWindowInputs& inputs);
  void BuildLiveFeeds();
  std::vector<const core::Timeframe*> SavedSideTimeframes() const;
  void BuildSidePanes(const ChartWindowInputs& inputs,
                      const std::vector<const core::Timeframe*>& saved);
  void BuildLowerWindow();
  void BuildChartGroup(const std::vector<const core::Timeframe*>& saved);
  void WireShield();
  void LoadIndicators(const ChartWindowInputs& inputs);
  void WireLegend();
  void SaveIndicators();
  // The contract numbers and the zoom they show from, on every chart of the window.
  void ApplyNumberPreferences();
  void ApplyCandlePreferences();
  void PlaceWindow();
  void TakeQuotes(QuotesService* quotes);
  void BuildRoot();
  IbkrStatusBar* BuildStatusBar();
  bool HasRithmicConnection() const;
  QWidget* BuildChartArea();
  void WireMaximize();
  QWidget* BuildChipBar();
  void WireSettingsButton();
  void WireMainChips();
  void WireSideTimeframeChips(int side);
  void ShowChips(TimeframeChips* chips, const std::string& stored, const core::Timeframe& current);
  // Pin the chip list on screen before its first edit; saved with the next save.
  void FreezeQuickTimeframes(const core::Timeframe& current);
  void FreezeSideQuickTimeframes(int side, const core::Timeframe& current);
  // Each chart's crosshair is shown on every other chart of the window.
  void LinkCrosshairs();
  // Each chart's hints are shown in the notice line.
  void WireHints();
  // The widgets around the charts that a maximise hides.
  std::vector<QWidget*> ChromeElements() const;
  // How much wider the window must be to hold the left panel at its minimum width beside what
  // the rest of its row needs at the least; 0 when it has room.
  int LeftPanelShortfall() const;
  // Hides the left panel while the window has no room for it and shows it again once it has.
  void FitLeftPanel();
  void WireSourceEvents();
  void StartInitialSource();
  std::vector<ChartCovers::Entry> CoverEntries() const;
  void RestartFeedCore();
  // Connected, with market data.
  bool RithmicReady() const;
  void RebindTradingPanels();
  // One panel per chart, each trading paper until the source says otherwise; the pane panels
  // live in their panes.
  void BuildTradingPanels();
  // The hedge manager with its route and stores (ChartWindowHedge.cpp); main window only.
  void BuildHedge(ChartWindowInputs& inputs);
  TradingPanel* NewTradingPanel(std::shared_ptr<core::ChartEngine> engine);
  void WireMainTradingPanel();
  void WirePaneTradingPanel(SidePane& pane, TradingPanel* panel);
  // The main chart's trades, orders, plans and break-even mark as the main panel has them.
  void ShowMainTradingState();
  // One list of strategies per chart, over the chart's strategies file beside the drawings.
  void BuildStrategies(const std::optional<std::string>& drawings_path,
                       const core::StrongObStrategyManager::Planner& planner);
  ChartStrategies* NewStrategies(std::string path, IndicatorLegend* legend, ChartControl* chart,
                                 core::StrongObStrategyManager::ChartProvider chart_provider,
                                 const core::StrongObStrategyManager::Planner& planner);
  void CoverAtStartup(core::ChartSource source);
  void ReleaseStartupCoverIfConnectionFailed();
  void WatchConnectionToRestoreLiveData();
  void ScheduleOfflineFallback();
  OfflineFallback::Request OfflineRequest() const;
  void ShowCachedHistoryWhileLoading();
  void ShowCachedHistory();
  // A restart of the feed during a replay: the replay goes on in the current timeframe.
  void ChangeReplayTimeframe();
  void OnWindowTimer();
  void BuildBanner();
  void StartMacroCalendar(MacroCalendarService* calendar);
  void BuildLeftPanel(MacroCalendarService* calendar);
  // The panel's macro filters as the preferences have them, without raising their events.
  void ApplyLeftPanelPreferences();
  void TakeNotifiers(ChartWindowInputs& inputs);
  // The main engine's latest snapshot while it shows the window's instrument; none until the
  // engine has published the instrument chosen last.
  core::ChartSnapshotPtr LatestOfInstrument() const;
  void PlaySound(std::string_view event_key);
  // The window's clock as a local time, for the alert log.
  QDateTime CurrentTime() const;
  void Push(const std::string& title, const std::string& message);
  // The journal's and the alert log's name for the window's instrument.
  const std::string& Symbol() const { return instrument_->Symbol; }
  // A stable number per trading session object for the sound monitor.
  int64_t SessionIdentity(const std::shared_ptr<core::ITradingSession>& session);
  void BuildGammaWatcher();
  QLayout* BuildTopRow();
  void BuildSymbolSelector();
  TickerBox* BuildTickerBox();
  void BuildKeyDispatch();

  QFuture<void> ConfirmExitAsync(const QString& message, std::vector<QPointer<ChartWindow>> others);
  QFuture<void> ConfirmCloseAsync(const QString& title, const QString& message,
                                  const QString& confirm_text,
                                  std::vector<QPointer<ChartWindow>> others);
  void FinishExit(ExitChoice choice, const std::vector<QPointer<ChartWindow>>& others);
  void FinishClose(bool confirmed, const std::vector<QPointer<ChartWindow>>& others);
  // Once the answer has been acted on: tells the waiting closes whether the window closed.
  void SettleCloseWaiters();
  // Disposal (ChartWindowDisposal.cpp): the strategies stop evaluating, the feeds stop, then
  // each trading panel in turn once no strategy evaluates any more, then the engines.
  void StartDisposal();
  void ShutDownPanels(std::vector<QPointer<TradingPanel>> panels, size_t next);
  void FinishDisposal();
  void StopFeeds();
  void DisposeEngines();
  void TearDown();

  const bool is_main_;
  const std::optional<int32_t> simulated_seed_;
  const std::optional<core::WindowLayout> layout_;
  std::optional<std::string> indicators_path_;
  core::ActiveIndicators indicators_;
  // False when the window's indicators file exists but could be neither read nor copied aside:
  // saving would destroy it.
  bool indicators_file_writable_ = true;
  IbkrConnection* ibkr_ = nullptr;
  std::shared_ptr<storage::TickStore> tick_store_;
  std::shared_ptr<storage::HistoryCache> history_cache_;
  std::optional<core::PreferencesStore> preferences_store_;
  core::Preferences preferences_;
  std::unique_ptr<core::AlertLog> own_alerts_;
  core::AlertLog* alerts_ = nullptr;
  std::unique_ptr<core::HotkeyStore> own_hotkeys_;
  core::HotkeyStore* hotkeys_ = nullptr;
  std::unique_ptr<QuotesService> own_quotes_;
  QuotesService* quotes_ = nullptr;
  std::optional<core::FavoritesStore> own_favorites_;
  const core::FavoritesStore* favorites_ = nullptr;
  std::unique_ptr<core::TradeJournal> own_journal_;
  core::TradeJournal* journal_ = nullptr;
  RithmicConnection* rithmic_ = nullptr;
  std::function<QDialog*(QWidget* owner)> open_connections_dialog_;
  core::TradingDestinations* destinations_ = nullptr;
  // The saved connections of destinations_; null without them.
  core::ConnectionStore* connections_ = nullptr;
  core::BrokerPorts brokers_;
  bool measurement_ = false;

  const core::Timeframe* timeframe_ = &core::Timeframes::Default;
  int history_days_ = 0;
  core::InstrumentPtr instrument_;
  bool footprint_mode_ = true;
  core::ChartStyle style_ = core::ChartStyle::Candles;
  QPoint last_normal_position_;
  bool opened_ = false;
  bool close_confirmed_ = false;
  // Set by CloseFor for the one close it asks for.
  WindowCloseReason close_reason_ = WindowCloseReason::WindowClosing;
  bool asking_ = false;  // a close question is showing
  // The closes waiting for the answer to the question showing.
  std::vector<std::shared_ptr<QPromise<bool>>> close_waiters_;
  bool disposing_ = false;
  bool in_close_event_ = false;
  bool torn_down_ = false;  // the feeds are stopped
  bool engines_disposed_ = false;
  // Held from the accepted close until the disposal has ended: the application does not quit
  // before every window has finished its disposal.
  std::unique_ptr<QEventLoopLocker> quit_lock_;
  UpdateController* updates_ = nullptr;
  OtherWindowsProvider other_windows_;
  bool use_ibkr_ = false;
  bool use_rithmic_ = false;
  bool startup_cover_up_ = false;
  bool startup_connection_seen_ = false;
  bool showing_cached_history_ = false;
  std::vector<int> history_choices_;
  std::optional<core::BarTimerSettings> bar_timer_;
  // The saved connections' and the connections' subscriptions, dropped at close.
  QMetaObject::Connection connections_changed_;
  std::vector<QMetaObject::Connection> source_subscriptions_;
  QPointer<TradingPanel> trading_panel_;
  std::unique_ptr<core::HedgeStrategyManager> hedge_;
  std::vector<ChartStrategies*> strategies_;
  core::ChartAlerts chart_alerts_;
  core::TradingSoundMonitor sounds_;
  // Sessions seen by the sound monitor, each with its number; gone ones are dropped.
  std::vector<std::pair<std::weak_ptr<core::ITradingSession>, int64_t>> session_identities_;
  int64_t last_session_identity_ = 0;
  std::function<double()> now_;
  std::function<void(std::string_view)> play_sound_;
  std::function<void(std::string_view, std::string_view, std::string_view, std::string_view)> push_;
  QPointer<MacroCalendarService> macro_calendar_;
  QMetaObject::Connection macro_calendar_changed_;

  ChartControl* chart_ = nullptr;
  WindowMenu* menu_ = nullptr;
  IndicatorLegend* legend_ = nullptr;
  NoticeLine* notice_ = nullptr;
  QFrame* banner_ = nullptr;
  QLabel* banner_text_ = nullptr;
  QLabel* feed_status_text_ = nullptr;
  IbkrStatusBar* status_bar_ = nullptr;
  DrawingToolbar* drawing_tools_ = nullptr;
  LoadingShield* shield_ = nullptr;
  ChartCovers covers_{[this] { return CoverEntries(); }};
  QComboBox* history_combo_ = nullptr;
  PanelSettingsButton* settings_button_ = nullptr;
  LowerTimeframeWindow* lower_window_ = nullptr;
  LowerWindowLoader lower_loader_;
  QWidget* top_row_ = nullptr;
  QComboBox* ticker_combo_ = nullptr;
  TickerBox* ticker_box_ = nullptr;
  // The row between the top row and the status bar: the left panel and its chrome, the drawing
  // toolbar and the chart area.
  QHBoxLayout* middle_row_ = nullptr;
  std::unique_ptr<LeftPanelChrome> left_chrome_;
  QPointer<LeftPanel> left_panel_;
  std::unique_ptr<HotKeyDispatch> keys_;
  TimeframeChips* chips_ = nullptr;
  ChartArea* chart_area_ = nullptr;
  std::shared_ptr<core::ChartEngine> main_engine_;
  std::vector<SidePane*> panes_;
  std::unique_ptr<ChartPersistence> persistence_;
  // Declared after the engines it posts to and before the feed that posts into it, so the feed
  // is gone before the group and the group before the engines.
  std::unique_ptr<core::ChartGroup> group_;
  std::unique_ptr<SimulatedFeedDriver> simulated_feed_;
  // The live feeds post through their latency inputs, which go after them.
  core::TickLatency latency_;
  std::unique_ptr<LatencyTrackingInput> ibkr_latency_input_;
  std::unique_ptr<LatencyTrackingInput> rithmic_latency_input_;
  std::unique_ptr<IbkrFeedDriver> ibkr_feed_;
  std::unique_ptr<RithmicFeedDriver> rithmic_feed_;
  // Present once the window replays; it posts into the chart group and goes before it.
  std::unique_ptr<WindowReplay> replay_;
  OfflineFallback* offline_fallback_ = nullptr;
  QTimer window_timer_;
  GammaRegimeBadge* gamma_badge_ = nullptr;
  std::function<std::unique_ptr<core::GammaLevelsService>()> gamma_services_;
  std::unique_ptr<GammaController> gamma_;
  std::unique_ptr<GammaRegimeWatcher> gamma_watcher_;
};

}  // namespace vc::app
