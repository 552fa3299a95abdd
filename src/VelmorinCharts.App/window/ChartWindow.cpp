/*
 * Builds a chart window and keeps its parts in step: the main chart, the side panes and the
 * lower-timeframe window, with feeds, persistence, trading and alerts around them. The constructor
 * runs a fixed sequence in which steps use what earlier ones made: services and preferences,
 * engines and panes, the chart group the feeds write to, then layout, wiring and the first source.
 * From then on a timer drives the periodic checks, while statuses from the broker feeds arrive
 * through queued connections.
 */
#include "VelmorinCharts.App/window/ChartWindow.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/window/ChartStack.h"
#include "VelmorinCharts.App/window/ChartWindowFiles.h"
#include "VelmorinCharts.App/window/ChartWindowMenu.h"
#include "VelmorinCharts.App/window/HotkeyLookup.h"
#include "VelmorinCharts.App/window/WindowReplay.h"
#include "core/util/Rounding.h"
#include "render/FootprintRenderer.h"

namespace vc::app {

namespace {

constexpr QRgb kWindowBackground = 0x14171c;
constexpr auto kFeedStatusColour = "#808080";

int ToPixels(double size) { return core::SaturatingToInt32(core::RoundHalfEven(size)); }

}  // namespace

// The order of the steps also matters for the inputs, since several fields are moved out along the
// way. ProfileRangesPath, for one, is read by BuildSidePanes and moved away in BuildPersistence,
// so swapping the two would leave the panes without it.
ChartWindow::ChartWindow(ChartWindowInputs inputs, QWidget* parent)
    : QWidget(parent),
      is_main_(inputs.IsMain),
      simulated_seed_(inputs.SimulatedSeed),
      layout_(std::move(inputs.Layout)),
      updates_(inputs.Updates) {
  chart_ = NewChartControl(this);
  legend_ = new IndicatorLegend(chart_);
  notice_ = new NoticeLine(this);
  BuildBanner();
  feed_status_text_ = new QLabel(this);
  feed_status_text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  feed_status_text_->setStyleSheet(
      QStringLiteral("color: %1; padding: 2px 8px;").arg(QLatin1String(kFeedStatusColour)));
  drawing_tools_ = new DrawingToolbar(this);
  shield_ = new LoadingShield(this);
  settings_button_ = new PanelSettingsButton(this);
  // Only the main chart's button offers the lower-timeframe window. The button is placed in the
  // chip bar, which shows it.
  settings_button_->LowerTimeframeSection()->show();
  settings_button_->hide();
  gamma_badge_ = new GammaRegimeBadge(this);
  // Taken before BuildSidePanes, which hands this factory to each pane.
  gamma_services_ = std::move(inputs.GammaServices);
  TakeServices(inputs);
  indicators_path_ = std::move(inputs.IndicatorsPath);
  LoadIndicators(inputs);
  ibkr_ = inputs.Ibkr;
  instrument_ = core::Instruments::Get(inputs.Symbol);
  BuildMainEngine();
  // Read once and given to both the panes and the chart group, so that the two start from the same
  // choices.
  const std::vector<const core::Timeframe*> saved_side_timeframes = SavedSideTimeframes();
  BuildSidePanes(inputs, saved_side_timeframes);
  ApplyNumberPreferences();
  tick_store_ = std::move(inputs.TickStore);
  chart_->SetRecordedTicks(tick_store_);
  BuildLowerWindow();
  // Needs the main engine and the panes' engines, and must come before the feed drivers, which are
  // built over the group.
  BuildChartGroup(saved_side_timeframes);
  SetFootprintMode(layout_ ? layout_->FootprintMode : true);
  SetChartStyle(layout_ ? layout_->Style : core::ChartStyle::Candles);
  ApplyCandlePreferences();
  simulated_feed_ = std::make_unique<SimulatedFeedDriver>(*group_, instrument_, simulated_seed_);
  history_cache_ = std::move(inputs.HistoryCache);
  const ChartControl::KeyAction key_action = HotkeyLookup(*hotkeys_);
  for (ChartControl* chart : AllCharts()) chart->SetKeyAction(key_action);
  // Both live drivers are given tick_store_ and history_cache_, which therefore have to be set by
  // now.
  BuildLiveFeeds();
  BuildPersistence(inputs);
  if (inputs.FrameTimes) chart_->SetRenderStats(inputs.FrameTimes);
  chart_->Attach(main_engine_);
  WireShield();
  WireSourceEvents();
  WireLegend();
  // The icon the application settled on at start: one that could not be read left the platform's
  // default there, and the window keeps that too.
  setWindowIcon(QApplication::windowIcon());
  PlaceWindow();
  UpdateTitle();
  TakeQuotes(inputs.Quotes);
  BuildTradingPanels();
  BuildHedge(inputs);
  BuildStrategies(inputs.DrawingsPath, inputs.StrategyPlanner);
  BuildRoot();
  BuildKeyDispatch();
  if (layout_) RestoreViewState(*layout_);
  WireMaximize();
  LinkCrosshairs();
  WireHints();
  ApplyIndicators(indicators_, false);
  StartMacroCalendar(inputs.MacroCalendar);
  BuildLeftPanel(inputs.MacroCalendar);
  RefreshChartTrades();
  for (IndicatorLegend* legend : AllLegends()) {
    connect(legend, &IndicatorLegend::CrossTradingToggleRequested, this,
            &ChartWindow::ToggleCrossTrading);
  }
  RefreshCrossTradingButtons();
  BuildGammaWatcher();
  StartInitialSource();
  window_timer_.setInterval(TimerIntervalMs);
  connect(&window_timer_, &QTimer::timeout, this, &ChartWindow::OnWindowTimer);
  // Started last, because a tick uses the alerts, the status bar and the hedge that the steps
  // above set up.
  window_timer_.start();
}

// TearDown runs while all the members are still alive; their own destructors follow only after it.
ChartWindow::~ChartWindow() { TearDown(); }

// Settles which services the window works with. A missing journal, alert log or hotkey store is
// replaced by one the window owns, so those three pointers are non-null from here on. The broker,
// destination and measurement pointers are kept as given and may be null.
void ChartWindow::TakeServices(ChartWindowInputs& inputs) {
  journal_ = inputs.Journal;
  if (journal_ == nullptr) {
    own_journal_ = std::make_unique<core::TradeJournal>(std::nullopt);
    journal_ = own_journal_.get();
  }
  alerts_ = inputs.Alerts;
  if (alerts_ == nullptr) {
    own_alerts_ = std::make_unique<core::AlertLog>();
    alerts_ = own_alerts_.get();
  }
  if (layout_) {
    // The layout store yields only known codes; an unknown one keeps the default.
    if (const core::Timeframe* saved = core::Timeframes::ByCode(layout_->TimeframeCode)) {
      timeframe_ = saved;
    }
  }
  // Comes after the saved timeframe is taken, because the effective number of days depends on it.
  // Without a layout the request is 0.
  history_days_ =
      core::Timeframes::EffectiveHistoryDays(*timeframe_, layout_ ? layout_->HistoryDays : 0);
  hotkeys_ = inputs.Hotkeys;
  rithmic_ = inputs.Rithmic;
  open_connections_dialog_ = std::move(inputs.OpenConnectionsDialog);
  destinations_ = inputs.Destinations;
  // Null without destinations, which ChartSourceRules::Desired takes as having no saved
  // connections.
  connections_ = destinations_ != nullptr ? &destinations_->Connections() : nullptr;
  brokers_ = inputs.Brokers;
  measurement_ = inputs.Measurement;
  if (hotkeys_ == nullptr) {
    own_hotkeys_ = std::make_unique<core::HotkeyStore>(std::nullopt);
    hotkeys_ = own_hotkeys_.get();
  }
  TakeNotifiers(inputs);
  preferences_store_ = std::move(inputs.PreferencesStore);
  preferences_ = preferences_store_ ? preferences_store_->Load() : core::Preferences().Normalized();
}

// Null when the window was given no way to open the dialog. Otherwise open() returns at once with
// the dialog showing, and the dialog deletes itself on closing, so a caller must not hold the
// plain pointer beyond that.
QDialog* ChartWindow::OpenConnectionsDialog() {
  if (!open_connections_dialog_) return nullptr;
  QDialog* dialog = open_connections_dialog_(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

// Settles quotes_ and favorites_ together. With a service, given or made here over the IBKR
// connection, the favourites are the service's own, so the two can't drift apart. With neither a
// service nor IBKR, quotes_ stays null and the window keeps its own favourites, so favorites_ is
// set in every case.
void ChartWindow::TakeQuotes(QuotesService* quotes) {
  quotes_ = quotes;
  if (quotes_ == nullptr && ibkr_ != nullptr) {
    own_quotes_ = std::make_unique<QuotesService>(
        *ibkr_, core::FavoritesStore(ChartWindowFiles::FallbackFavoritesFile()));
    quotes_ = own_quotes_.get();
  }
  if (quotes_ != nullptr) {
    favorites_ = &quotes_->Favorites();
  } else {
    favorites_ = &own_favorites_.emplace(ChartWindowFiles::FallbackFavoritesFile());
  }
}

void ChartWindow::BuildMainEngine() {
  main_engine_ =
      std::make_shared<core::ChartEngine>(instrument_, *timeframe_, preferences_.RepaintIntervalMs);
}

// Both live feeds sample their trades' delay into the window's latency, their trade times read
// against the IBKR gateway's clock (the local one without IBKR). Their statuses come from feed
// threads and are posted to the status text.
void ChartWindow::BuildLiveFeeds() {
  constexpr double kTradeTimeGranularity = 1.0;
  LatencyTrackingInput::ClockShift shift;
  if (IbkrConnection* ibkr = ibkr_) {
    shift = [ibkr](double) { return ibkr->GatewayArrivalShiftSeconds(); };
  }
  const auto show_status = [this](const QString& text) { feed_status_text_->setText(text); };
  if (ibkr_ != nullptr) {
    // The driver below is given this input instead of the group, so that its trades pass through
    // the latency measurement on the way to the charts.
    ibkr_latency_input_ =
        std::make_unique<LatencyTrackingInput>(*group_, latency_, shift, kTradeTimeGranularity);
    ibkr_feed_ =
        std::make_unique<IbkrFeedDriver>(*ibkr_, *ibkr_latency_input_, tick_store_, history_cache_);
    // Queued, so the text is set on the label's thread and not on the feed's. With the label as
    // context, a status still waiting when the label dies is dropped.
    connect(ibkr_feed_.get(), &IbkrFeedDriver::StatusChanged, feed_status_text_, show_status,
            Qt::QueuedConnection);
  }
  if (rithmic_ != nullptr) {
    rithmic_latency_input_ =
        std::make_unique<LatencyTrackingInput>(*group_, latency_, shift, kTradeTimeGranularity);
    rithmic_feed_ = std::make_unique<RithmicFeedDriver>(*rithmic_, *rithmic_latency_input_,
                                                        tick_store_, history_cache_);
    connect(rithmic_feed_.get(), &RithmicFeedDriver::StatusChanged, feed_status_text_, show_status,
            Qt::QueuedConnection);
  }
}

// The drawings path is only read, since the constructor still passes it to BuildStrategies. The
// profile ranges path is moved away, so later steps must not rely on it.
void ChartWindow::BuildPersistence(ChartWindowInputs& inputs) {
  persistence_ = std::make_unique<ChartPersistence>(
      *chart_, instrument_->Symbol, inputs.DrawingsPath, std::move(inputs.ProfileRangesPath),
      [this](const QString& text) { feed_status_text_->setText(text); });
}

// Returns one entry for each pane, null where nothing usable was saved: no layout, too short a
// list, or a code ByCode doesn't know. With two panes and one saved code, the second entry is
// null. Saved entries beyond the panes are ignored.
std::vector<const core::Timeframe*> ChartWindow::SavedSideTimeframes() const {
  std::vector<const core::Timeframe*> saved(ChartWindowFiles::PaneCount, nullptr);
  if (!layout_) return saved;
  for (size_t i = 0; i < saved.size() && i < layout_->SideTimeframes.size(); ++i) {
    saved[i] = core::Timeframes::ByCode(layout_->SideTimeframes[i]);
  }
  return saved;
}

// A pane starts on its saved timeframe, or else on the one derived for its place from the main
// timeframe. The two local arrays hold a top and a bottom value, so saved must not have more than
// two entries, and its order decides which pane is which.
void ChartWindow::BuildSidePanes(const ChartWindowInputs& inputs,
                                 const std::vector<const core::Timeframe*>& saved) {
  const auto [top, bottom] = core::SideTimeframes::For(*timeframe_);
  const core::Timeframe* defaults[] = {top, bottom};
  const int average_periods[] = {core::ActiveIndicators::TopSidePaneAveragePeriod,
                                 core::ActiveIndicators::BottomSidePaneAveragePeriod};
  for (size_t i = 0; i < saved.size(); ++i) {
    const int index = static_cast<int>(i);
    panes_.push_back(new SidePane(
        {.Instrument = instrument_,
         .Timeframe = saved[i] != nullptr ? saved[i] : defaults[i],
         .FrameTimes = inputs.FrameTimes,
         .ShowContractNumbers = preferences_.ShowContractNumbers,
         .IndicatorsFile = ChartWindowFiles::PaneIndicatorsFile(indicators_path_, index),
         .DrawingsFile = ChartWindowFiles::PaneDrawingsFile(inputs.DrawingsPath, index),
         .ProfileRangesFile =
             ChartWindowFiles::PaneProfileRangesFile(inputs.ProfileRangesPath, index),
         .PublishIntervalMs = preferences_.RepaintIntervalMs,
         .FallbackIndicatorsFile =
             ChartWindowFiles::PaneIndicatorsFile(inputs.DefaultIndicatorsPath, index),
         .AveragePeriod = average_periods[i],
         .GammaServices = gamma_services_},
        this));
  }
}

// The window is built even when the main timeframe has no lower one; it then starts on the main
// timeframe, so lower_window_ is set in either case.
void ChartWindow::BuildLowerWindow() {
  const core::Timeframe* lower = core::LowerTimeframe::For(*timeframe_);
  lower_window_ = new LowerTimeframeWindow(instrument_, lower ? *lower : *timeframe_,
                                           preferences_.RepaintIntervalMs, this);
  lower_window_->SetSize(preferences_.LowerTimeframeWidth, preferences_.LowerTimeframeHeight);
  lower_window_->Chart()->SetRecordedTicks(tick_store_);
}

void ChartWindow::WireShield() {
  // Runs on the engine thread; the shield posts its hide to the UI thread itself.
  connect(
      main_engine_.get(), &core::ChartEngine::Published, main_engine_.get(),
      [published = shield_->PublicationHandler()](const core::ChartSnapshotPtr& snapshot) {
        // These are the two counts a shield's lifting depends on: candles when any data will do,
        // history loads when it was covered with a baseline.
        published(snapshot->Candles.Count(), snapshot->HistoryLoads);
      },
      Qt::DirectConnection);
  // Gives the keyboard back to the main chart once nothing covers it.
  connect(shield_, &LoadingShield::Hidden, chart_, [this] { chart_->setFocus(); });
}

// Joins the engines into the group that the feeds write to, then settles each side's timeframe and
// history.
void ChartWindow::BuildChartGroup(const std::vector<const core::Timeframe*>& saved) {
  std::vector<core::ChartGroup::EnginePtr> sides;
  for (SidePane* pane : panes_) sides.push_back(pane->Engine());
  group_ = std::make_unique<core::ChartGroup>(main_engine_, std::move(sides));
  for (size_t i = 0; i < panes_.size(); ++i) {
    const int index = static_cast<int>(i);
    group_->ChooseSideTimeframe(index, saved[i]);
    const int days =
        layout_ && i < layout_->SideHistoryDays.size() ? layout_->SideHistoryDays[i] : 0;
    // The timeframe is asked of the group after the choice above, so it is the one in effect. The
    // saved days, or 0, go to the pane first, and the group then gets what the pane reports, which
    // keeps the two on the same number.
    panes_[i]->ShowHistoryDays(group_->SideTimeframe(index, *timeframe_), days);
    group_->SetSideHistoryDays(index, panes_[i]->HistoryDays());
  }
}

// The main chart comes first, then the panes' charts in order. The lower-timeframe window's chart
// isn't in the list, so settings applied by looping over it don't reach that chart.
std::vector<ChartControl*> ChartWindow::AllCharts() const {
  std::vector<ChartControl*> charts{chart_};
  for (const SidePane* pane : panes_) charts.push_back(pane->Chart());
  return charts;
}

// The flag lives in each chart's renderer and is compared there, so a chart already in the wanted
// mode isn't repainted. The member keeps the window's own choice even when no chart changes.
void ChartWindow::SetFootprintMode(bool on) {
  footprint_mode_ = on;
  for (ChartControl* chart : AllCharts()) {
    if (chart->Renderer().FootprintMode.load() == on) continue;
    chart->Renderer().FootprintMode.store(on);
    chart->RequestRepaint(ChartControl::RepaintView);
  }
}

void ChartWindow::SetChartStyle(core::ChartStyle style) {
  style_ = style;
  for (ChartControl* chart : AllCharts()) {
    if (chart->Renderer().Style.load() == style) continue;
    chart->Renderer().Style.store(style);
    chart->RequestRepaint(ChartControl::RepaintView);
  }
}

// Each chart has its own zoom threshold for the numbers, and its settings button is shown the same
// value so that the two agree.
void ChartWindow::ApplyNumberPreferences() {
  chart_->SetShowContractNumbers(preferences_.ShowContractNumbers);
  chart_->SetNumbersMinZoom(preferences_.NumbersMinZoom);
  settings_button_->Show(preferences_.NumbersMinZoom);
  for (size_t i = 0; i < panes_.size(); ++i) {
    ChartControl* chart = panes_[i]->Chart();
    chart->SetShowContractNumbers(preferences_.ShowContractNumbers);
    // The pane's index is cast to its side, so the order of panes_ has to match the values of
    // SidePaneSide.
    const double zoom = preferences_.NumbersMinZoomOfSide(static_cast<core::SidePaneSide>(i));
    chart->SetNumbersMinZoom(zoom);
    panes_[i]->SettingsButton()->Show(zoom);
  }
}

// Each value is compared on each chart before it is set, so calling this again with unchanged
// preferences asks for no repaint.
void ChartWindow::ApplyCandlePreferences() {
  for (ChartControl* chart : AllCharts()) {
    if (chart->Renderer().ShowCandlePointOfControl.load() !=
        preferences_.ShowCandlePointOfControl) {
      chart->Renderer().ShowCandlePointOfControl.store(preferences_.ShowCandlePointOfControl);
      chart->RequestRepaint(ChartControl::RepaintView);
    }
    if (chart->MaxCandlesToFit() != preferences_.AutoZoomCandles) {
      chart->SetMaxCandlesToFit(preferences_.AutoZoomCandles);
      chart->RequestRepaint(ChartControl::RepaintView);
    }
  }
}

void ChartWindow::PlaceWindow() {
  if (!layout_) {
    resize(DefaultWidth, DefaultHeight);
  } else {
    resize(ToPixels(layout_->Width), ToPixels(layout_->Height));
    // An X below this limit means that no position was saved. The window is then centred in the
    // part of the primary screen that taskbars leave free, or left where the platform puts it when
    // there is no screen.
    if (layout_->X < core::WindowLayout::NoPositionBelow) {
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(), size());
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
      }
    } else {
      move(layout_->X, layout_->Y);
    }
    // Added after the size and position are set, so that these remain the geometry the window
    // returns to when it is no longer maximised.
    if (layout_->IsMaximized) setWindowState(windowState() | Qt::WindowMaximized);
  }
  DialogKit::FillBackground(this, QColor(kWindowBackground));
}

// Stacks the window from top to bottom: menu, top row, toolbar beside charts, and the status line.
// Runs after the toolbar and the panes have been made, since it only places them.
void ChartWindow::BuildRoot() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  menu_ = new WindowMenu(ChartWindowMenu::CommandsFor(*this));
  root->setMenuBar(ChartWindowMenu::BuildMenuWithHideAmountsButton(*this, menu_));
  top_row_ = new QWidget;
  top_row_->setLayout(BuildTopRow());
  root->addWidget(top_row_);
  // The drawing toolbar is docked left; the chart area fills what is left.
  middle_row_ = new QHBoxLayout;
  middle_row_->setContentsMargins(0, 0, 0, 0);
  middle_row_->setSpacing(0);
  middle_row_->addWidget(drawing_tools_);
  drawing_tools_->AttachTo(*chart_);
  middle_row_->addWidget(BuildChartArea(), 1);
  root->addLayout(middle_row_, 1);
  // The full status bar is built only with an IBKR connection; otherwise the feed's status text
  // takes its place alone.
  if (ibkr_ != nullptr) {
    root->addWidget(BuildStatusBar());
  } else {
    root->addWidget(feed_status_text_);
  }
}

void ChartWindow::ShowNotice(const QString& text, std::chrono::milliseconds duration) {
  notice_->Show(text, duration);
}

void ChartWindow::WireHints() {
  for (ChartControl* chart : AllCharts()) {
    connect(chart, &ChartControl::Hint, this, [this](const QString& text) { ShowNotice(text); });
  }
}

// Only the main window gets a watcher; in the others gamma_watcher_ stays null and
// ConfigureGammaWatcher does nothing. The watcher gets a service of its own from the factory, not
// one shared with a chart's gamma controller.
void ChartWindow::BuildGammaWatcher() {
  if (!is_main_) return;
  gamma_watcher_ = std::make_unique<GammaRegimeWatcher>(
      [badge = gamma_badge_](GammaRegimeStatus status) { badge->Show(status); },
      gamma_services_ ? gamma_services_() : nullptr);
  gamma_watcher_->Configure(instrument_->Symbol);
}

void ChartWindow::ConfigureGammaWatcher(const std::string& symbol) {
  if (gamma_watcher_) gamma_watcher_->Configure(symbol);
}

void ChartWindow::OnWindowTimer() {
  CheckLineAlarms();
  CheckCrtEntryAlerts();
  RefreshStatusBar();
  if (hedge_) hedge_->Tick();
}

void ChartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the window is shown again, but the work below belongs to the
  // first one only. The flag is set before that work, so a show event caused by it can't start it
  // a second time.
  if (opened_) return;
  opened_ = true;
  KeepOnScreen();
  // Read after KeepOnScreen, so that a move made there is included.
  last_normal_position_ = pos();
  emit Opened();
}

void ChartWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  const QPoint position = pos();
  // Only positions of a window in its normal state are remembered, so maximising or minimising
  // doesn't overwrite the place to return to. Those below the limit are refused because
  // PlaceWindow would read them back as no position at all.
  if (windowState() == Qt::WindowNoState && position.x() >= core::WindowLayout::NoPositionBelow) {
    last_normal_position_ = position;
  }
}

}  // namespace vc::app
