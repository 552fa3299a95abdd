/*
 * Decides which feed drives the window's charts and keeps covers, cached candles, trading panels
 * and titles in step with it. WireSourceEvents() must run before StartInitialSource(), because it
 * creates the offline fallback and the history selector that the later steps use. SwitchSource()
 * changes the source, while RestartFeed() reloads the current one after a change of timeframe,
 * instrument or history length. With a broker as source, a scheduled fallback shows cached
 * candles, and a return of the connection restarts the feed to replace them.
 */
#include <QComboBox>
#include <QSignalBlocker>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/dialogs/HistoryDaysDialog.h"
#include "VelmorinCharts.App/window/ChartSourceRules.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/marketdata/HistoryDaysChoices.h"
#include "core/util/AppLog.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

constexpr const char* kOtherDays = "Otro…";
constexpr const char* kReloading = "Recargando velas…";
// The loading stage of a pane reload: the contract is known, the history is on its way.
constexpr int kReloadStage = IbkrFeedDriver::ContractResolved;
// The lower-timeframe window's top edge above the main chart's bottom, besides its height.
constexpr float kLowerWindowBarTimerClearance = 146 + 6;

// A connection still being set up counts as live: data may yet come from it.
bool Live(ibkr::TwsConnectionState state) {
  return state != ibkr::TwsConnectionState::Disconnected;
}
bool Live(RithmicConnectionState state) { return state != RithmicConnectionState::Disconnected; }

}  // namespace

// The simulated feed always runs first; the window then moves to the source its saved
// market-data provider asks for, covers the charts while data of a broker is expected and
// falls back on cached candles.
void ChartWindow::StartInitialSource() {
  // The source flags are still unset here, so when the desired source is the simulated one,
  // SwitchSource() returns at once and this feed keeps running.
  simulated_feed_->Start(*timeframe_);
  ShowSimulatedStatus();
  const core::ChartSource source = DesiredSource();
  // Covered before the broker's feed starts: a history that arrives at once must be one the
  // cover waits for, not one already counted when it went up.
  CoverAtStartup(source);
  SwitchSource(source);
  ApplyLowerTimeframeWindow();
  WatchConnectionToRestoreLiveData();
  ScheduleOfflineFallback();
  // A change in the saved connections may ask for another source. If it asks for the current one,
  // SwitchSource() does nothing and the feed is not disturbed.
  if (connections_ != nullptr) {
    connections_changed_ = connect(
        connections_, &core::ConnectionStore::Changed, this,
        [this] {
          SwitchSource(DesiredSource());
          if (status_bar_ != nullptr) status_bar_->Refresh();
        },
        Qt::QueuedConnection);
  }
}

void ChartWindow::WireSourceEvents() {
  if (ibkr_feed_) {
    connect(ibkr_feed_.get(), &IbkrFeedDriver::StageChanged, this,
            &ChartWindow::AdvanceLoadingShields, Qt::QueuedConnection);
  }
  // Neither live source draws a chart as live while its data has gone quiet.
  chart_->SetIsLiveData([this, engine = main_engine_.get()] {
    // Simulated data counts as live at all times; for a broker the engine decides.
    return (!use_ibkr_ && !use_rithmic_) || engine->ReceivingLiveData();
  });
  for (size_t i = 0; i < panes_.size(); ++i) {
    SidePane* pane = panes_[i];
    connect(pane, &SidePane::HistoryDaysChosen, this,
            [this, index = static_cast<int>(i)](int days) {
              // Stored in the group before the restart, so that the new feed starts with the days
              // just chosen.
              group_->SetSideHistoryDays(index, days);
              RestartFeed();
            });
    pane->Chart()->SetIsLiveData([this, engine = pane->Engine().get()] {
      return (!use_ibkr_ && !use_rithmic_) || engine->ReceivingLiveData();
    });
  }
  for (ChartControl* chart : AllCharts()) {
    connect(chart, &ChartControl::ReloadRequested, this,
            [this, chart] { ReloadPanelCandles(chart); });
    connect(chart, &ChartControl::RefreshRequested, this, &ChartWindow::RefreshCandles);
  }
  offline_fallback_ = new OfflineFallback(
      *group_,
      [engine = main_engine_.get()] {
        // The count of history loads is taken from the snapshot the flush delivers, not from the
        // latest one at hand.
        return engine->FlushAsync().then(
            [](const core::ChartSnapshotPtr& snapshot) { return snapshot->HistoryLoads; });
      },
      this);
  history_combo_ = new QComboBox(this);
  history_combo_->setMinimumWidth(HistoryComboMinWidth);
  connect(history_combo_, &QComboBox::currentIndexChanged, this, &ChartWindow::OnHistorySelected);
  RefreshHistorySelector();
}

std::vector<ChartCovers::Entry> ChartWindow::CoverEntries() const {
  std::vector<ChartCovers::Entry> entries{{shield_, main_engine_}};
  for (const SidePane* pane : panes_) entries.push_back({pane->Shield(), pane->Engine()});
  return entries;
}

core::ChartSource ChartWindow::DesiredSource() const {
  return ChartSourceRules::Desired(connections_, ibkr_feed_ != nullptr, rithmic_feed_ != nullptr);
}

// The two flags are set together from one source in SwitchSource(), so at most one is true, and
// neither means simulated.
core::ChartSource ChartWindow::CurrentSource() const {
  if (use_ibkr_) return core::ChartSource::Ibkr;
  if (use_rithmic_) return core::ChartSource::Rithmic;
  return core::ChartSource::Simulated;
}

// A closed window's feeds and engines have stopped: events still queued for it change nothing.
void ChartWindow::SwitchSource(core::ChartSource source) {
  if (torn_down_ || source == CurrentSource()) return;
  // A broker without a feed is refused before anything is stopped, so the current source goes on
  // running.
  if (source == core::ChartSource::Ibkr && !ibkr_feed_) return;
  if (source == core::ChartSource::Rithmic && !rithmic_feed_) return;
  // All feeds are stopped before the new one starts, so that two sources do not feed the same
  // engines.
  simulated_feed_->Stop();
  if (ibkr_feed_) ibkr_feed_->Stop();
  if (rithmic_feed_) rithmic_feed_->Stop();
  // Cached bars read for the source that is left must not reach the charts of the new one.
  offline_fallback_->Supersede();
  use_ibkr_ = source == core::ChartSource::Ibkr;
  use_rithmic_ = source == core::ChartSource::Rithmic;
  feed_status_text_->clear();
  switch (source) {
    case core::ChartSource::Ibkr:
      ibkr_feed_->Start(instrument_, *timeframe_, history_days_);
      break;
    case core::ChartSource::Rithmic:
      rithmic_feed_->Start(instrument_, *timeframe_, history_days_);
      break;
    case core::ChartSource::Simulated:
      simulated_feed_->Restart(instrument_, *timeframe_, 0);
      ShowSimulatedStatus();
      break;
  }
  ApplyLowerTimeframeWindow();
  // After the flags are set, because the panels that follow the chart read the new source from
  // them.
  RebindTradingPanels();
  UpdateTitle();
}

void ChartWindow::RebindTradingPanels() {
  for (TradingPanel* panel : AllTradingPanels()) {
    panel->SetInstrument(instrument_);
    // A panel with a destination of its own keeps it, but still gets the instrument and is bound
    // again.
    if (panel->FollowsChartSource()) panel->SelectDestination(CurrentSource());
    panel->Rebind();
  }
}

void ChartWindow::RestartFeed() {
  if (torn_down_) return;
  // Live data is asked for again from here on, so a connection change still queued must not
  // restart the feed a second time.
  showing_cached_history_ = false;
  RestartFeedCore();
  ApplyLowerTimeframeWindow();
  ScheduleOfflineFallback();
}

void ChartWindow::RestartFeedCore() {
  // A replay keeps its own driver: only its timeframe changes, and no cover goes up.
  if (IsReplaying()) {
    ChangeReplayTimeframe();
    return;
  }
  const core::ChartSource source = CurrentSource();
  bool ready = false;
  if (source == core::ChartSource::Rithmic) {
    ready = RithmicReady();
  } else if (source == core::ChartSource::Ibkr) {
    ready = ibkr_ != nullptr && ibkr_->State() == ibkr::TwsConnectionState::Connected;
  }
  const FeedCover cover = FeedCover::For(source, ready);
  // Raised before the feed starts, in the same order as at startup. The cover's message, and
  // whether it waits for a history, depend on the source and on whether its connection is ready.
  covers_.Cover(cover.Message, QString::fromStdString(Symbol()), cover.WaitForHistory);
  if (cover.ReleaseAtOnce) covers_.Release();
  switch (source) {
    case core::ChartSource::Rithmic:
      rithmic_feed_->Start(instrument_, *timeframe_, history_days_);
      break;
    case core::ChartSource::Ibkr:
      ibkr_feed_->Start(instrument_, *timeframe_, history_days_);
      break;
    case core::ChartSource::Simulated:
      simulated_feed_->Restart(instrument_, *timeframe_, 0);
      ShowSimulatedStatus();
      break;
  }
}

// Being connected is not enough for Rithmic: the data hub must exist too.
bool ChartWindow::RithmicReady() const {
  return rithmic_ != nullptr && rithmic_->State() == RithmicConnectionState::Connected &&
         rithmic_->DataHub() != nullptr;
}

// Stricter for IBKR than the test in RestartFeedCore(): the link to the broker must be up besides
// the connection itself. Any source but Rithmic is answered from the IBKR connection.
bool ChartWindow::BrokerConnected() const {
  if (use_rithmic_) return RithmicReady();
  return ibkr_ != nullptr && ibkr_->State() == ibkr::TwsConnectionState::Connected &&
         ibkr_->LinkToBrokerUp();
}

void ChartWindow::CoverAtStartup(core::ChartSource source) {
  bool live = false;
  core::ConnectionKind kind = core::ConnectionKind::Ibkr;
  if (source == core::ChartSource::Ibkr) {
    live = ibkr_ != nullptr && Live(ibkr_->State());
  } else if (source == core::ChartSource::Rithmic) {
    live = rithmic_ != nullptr && Live(rithmic_->State());
    kind = core::ConnectionKind::Rithmic;
  } else {
    // Simulated candles need no connection, so this cover does not wait for a history and
    // startup_cover_up_ stays unset.
    covers_.Cover(QString::fromUtf8(FeedCover::Simulating), QString::fromStdString(Symbol()),
                  false);
    return;
  }
  bool expected = false;
  if (connections_ != nullptr) {
    for (const core::Connection& connection : connections_->Connections()) {
      // Only a connection of the source's own kind counts: with IBKR as source, an automatic
      // Rithmic connection alone leaves this false.
      expected = expected || (connection.AutoConnect && connection.Kind == kind);
    }
  }
  // With no connection under way and none about to start by itself, no data is expected and the
  // charts stay uncovered.
  if (!live && !expected) return;
  startup_cover_up_ = true;
  covers_.Cover(QString::fromUtf8(FeedCover::Loading), QString::fromStdString(Symbol()), true);
  const auto release = [this] { ReleaseStartupCoverIfConnectionFailed(); };
  // Both brokers are watched whatever the source, since the handler looks at the source in use
  // when it runs.
  if (ibkr_ != nullptr) {
    source_subscriptions_.push_back(
        connect(ibkr_, &IbkrConnection::Changed, this, release, Qt::QueuedConnection));
  }
  if (rithmic_ != nullptr) {
    source_subscriptions_.push_back(
        connect(rithmic_, &RithmicConnection::Changed, this, release, Qt::QueuedConnection));
  }
}

// A connection that never left the disconnected state does not lift the cover here: the
// offline fallback does.
void ChartWindow::ReleaseStartupCoverIfConnectionFailed() {
  if (!startup_cover_up_) return;
  const bool live = use_ibkr_ ? ibkr_ != nullptr && Live(ibkr_->State())
                              : rithmic_ != nullptr && Live(rithmic_->State());
  // Releasing takes two steps. A first event while still disconnected does nothing, one in another
  // state marks the connection as seen, and the next one that finds it disconnected lifts the
  // cover.
  if (live) {
    startup_connection_seen_ = true;
  } else if (startup_connection_seen_) {
    startup_cover_up_ = false;
    covers_.Release();
  }
}

void ChartWindow::WatchConnectionToRestoreLiveData() {
  const auto restore = [this] {
    // Acts only while cached candles stand in for live ones, so ordinary connection changes do not
    // restart a feed that is working.
    if (!showing_cached_history_ || !BrokerConnected()) return;
    showing_cached_history_ = false;
    RestartFeed();
  };
  if (ibkr_ != nullptr) {
    source_subscriptions_.push_back(
        connect(ibkr_, &IbkrConnection::Changed, this, restore, Qt::QueuedConnection));
  }
  if (rithmic_ != nullptr) {
    source_subscriptions_.push_back(
        connect(rithmic_, &RithmicConnection::Changed, this, restore, Qt::QueuedConnection));
  }
}

void ChartWindow::ScheduleOfflineFallback() {
  if (!use_ibkr_ && !use_rithmic_) return;
  offline_fallback_->Schedule([this] {
    // Decided when the fallback fires, not when it is scheduled, as the connection may have come
    // up or dropped in between.
    if (BrokerConnected()) {
      ShowCachedHistoryWhileLoading();
    } else {
      ShowCachedHistory();
    }
  });
}

OfflineFallback::Request ChartWindow::OfflineRequest() const {
  OfflineFallback::Request request{history_cache_, instrument_, timeframe_, history_days_, {}};
  // The panes' timeframes are resolved against the main one, so the request asks for what each
  // pane shows now.
  for (const core::SideHistorySink& pane : group_->SideHistorySinks(*timeframe_)) {
    request.Panes.push_back({pane.Timeframe, pane.Days});
  }
  return request;
}

void ChartWindow::ShowCachedHistoryWhileLoading() {
  // The live history is still expected, so the cover is softened rather than released, and only
  // once cached candles are there. The flag for cached history stays as it is, since no restart is
  // wanted.
  offline_fallback_->LoadCached(OfflineRequest(), [this](double) {
    startup_cover_up_ = false;
    covers_.Soften();
  });
}

void ChartWindow::ShowCachedHistory() {
  startup_cover_up_ = false;
  // Without a broker there is nothing to wait for: the cover goes at once, whether or not the
  // cache has candles. The flag set after the load is what lets a later connection restart the
  // feed.
  covers_.Release();
  offline_fallback_->LoadCached(OfflineRequest(), [this](double last_bar_open_time) {
    showing_cached_history_ = true;
    feed_status_text_->setText(ChartSourceRules::CachedCandlesStatus(last_bar_open_time));
  });
}

void ChartWindow::AdvanceLoadingShields(int stage) { covers_.Advance(stage); }

void ChartWindow::ChangeTimeframe(const core::Timeframe& timeframe) {
  if (timeframe.Code == timeframe_->Code) return;
  // Only the address is kept, so the timeframe passed in must outlive its use by the window.
  timeframe_ = &timeframe;
  ConfigureGamma();
  history_days_ = timeframe.DefaultHistoryDays;
  for (size_t i = 0; i < panes_.size(); ++i) {
    const int index = static_cast<int>(i);
    // A pane whose timeframe was chosen keeps both it and its days; the others follow the main
    // timeframe and go back to its default length.
    if (group_->IsSideTimeframeChosen(index)) continue;
    const core::Timeframe& side = group_->SideTimeframe(index, timeframe);
    panes_[i]->ShowHistoryDays(side, side.DefaultHistoryDays);
    // Read back from the pane, so the group holds the number of days the pane really shows.
    group_->SetSideHistoryDays(index, panes_[i]->HistoryDays());
  }
  RefreshHistorySelector();
  RestartFeed();
  UpdateTitle();
  RefreshTimeframeChips();
}

void ChartWindow::ChangeInstrument(const std::string& symbol) {
  // Set first, because the feed, the panels and the titles updated below all read it.
  instrument_ = core::Instruments::Get(symbol);
  RefreshCrossTradingButtons();
  persistence_->Load(symbol);
  ConfigureGammaWatcher(symbol);
  for (SidePane* pane : panes_) pane->ShowSymbol(instrument_);
  ConfigureGamma();
  RestartFeed();
  journal_->ForgetOpenPositions(false);
  // RestartFeed() leaves the trading panels alone, unlike SwitchSource(), so they are moved to the
  // new instrument here.
  RebindTradingPanels();
  RefreshChartTrades();
  UpdateTitle();
}

void ChartWindow::RefreshHistorySelector() {
  // Clearing and refilling would otherwise emit index changes, and OnHistorySelected() would take
  // them for a choice by the user.
  const QSignalBlocker refilling(history_combo_);
  history_choices_ = core::HistoryDaysChoices::For(*timeframe_, history_days_);
  history_combo_->clear();
  int selected = -1;
  for (size_t i = 0; i < history_choices_.size(); ++i) {
    history_combo_->addItem(
        QString::fromStdString(core::Timeframes::DescribeHistoryDays(history_choices_[i])));
    if (history_choices_[i] == history_days_) selected = static_cast<int>(i);
  }
  // Comes last, at the index equal to the number of choices. With three choices it is index 3,
  // which OnHistorySelected() takes as the request for the dialog.
  history_combo_->addItem(QString::fromUtf8(kOtherDays));
  // Stays at -1, with nothing selected, if the current days are not among the choices.
  history_combo_->setCurrentIndex(selected);
}

void ChartWindow::OnHistorySelected() {
  const int index = history_combo_->currentIndex();
  if (index < 0) return;
  if (static_cast<size_t>(index) < history_choices_.size()) {
    const int days = history_choices_[static_cast<size_t>(index)];
    if (days == history_days_) return;
    history_days_ = days;
    RestartFeed();
    return;
  }
  HistoryDaysDialog::AskAsync(this, history_days_)
      .then(this,
            [this](std::optional<int> days) {
              if (days) history_days_ = *days;
              // Refilled after a cancelled dialog too, since the selector would otherwise stay on
              // the entry that opened it.
              RefreshHistorySelector();
              if (days) RestartFeed();
            })
      .onFailed(this, [] {
        core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
      });
}

void ChartWindow::ReloadPanelCandles(ChartControl* chart) {
  // A single panel can be reloaded only through a connected IBKR feed; in other cases all the
  // charts are reloaded.
  if (!use_ibkr_ || !ibkr_feed_ || !BrokerConnected()) {
    ReloadCandles();
    return;
  }
  core::ChartEngine* engine = main_engine_.get();
  const core::Timeframe* timeframe = timeframe_;
  int days = history_days_;
  LoadingShield* shield = shield_;
  // The values above describe the main chart and hold unless the loop finds the chart in a pane.
  bool main_chart = true;
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i]->Chart() != chart) continue;
    main_chart = false;
    engine = panes_[i]->Engine().get();
    timeframe = &group_->SideTimeframe(static_cast<int>(i), *timeframe_);
    days = panes_[i]->HistoryDays();
    shield = panes_[i]->Shield();
  }
  if (history_cache_) {
    try {
      // Only this panel's timeframe is dropped from the cache. If that fails, the reload ends
      // here, before the cover goes up or the chart is reset.
      history_cache_->ForgetTimeframe(Symbol(), timeframe->Code);
    } catch (const std::exception& error) {
      ShowNotice(QStringLiteral("No se pudo vaciar la caché de velas: ") +
                 QString::fromUtf8(error.what()));
      return;
    }
  }
  ShowNotice(QStringLiteral("Recargando velas de este panel…"));
  // The number of loads so far is read before the reload begins, so the history to come is counted
  // on top of it.
  shield->Cover(QString::fromUtf8(kReloading), QString::fromStdString(Symbol()),
                engine->Latest()->HistoryLoads);
  shield->Advance(kReloadStage);
  // The driver's sinks run on its threads until it stops, which the window does before its
  // engines go.
  const bool reloading = ibkr_feed_->ReloadPanel(
      *timeframe, days,
      [engine, instrument = instrument_, timeframe] { engine->Reset(instrument, *timeframe); },
      [engine](std::vector<core::FootprintCandle> candles) {
        engine->PostHistory(std::move(candles));
      },
      [engine](std::vector<core::FootprintCandle> candles) {
        engine->PostRecordedCandles(std::move(candles));
      },
      main_chart);
  // When the driver does not take the reload, no history will come to lift this cover. It is
  // released, and the whole window is reloaded instead.
  if (reloading) return;
  shield->Release();
  ReloadCandles();
}

void ChartWindow::ReloadCandles() {
  if (history_cache_) {
    try {
      // Drops the symbol's candles of every timeframe, so the restart cannot be served from them.
      history_cache_->ForgetSymbol(Symbol());
    } catch (const std::exception& error) {
      ShowNotice(QStringLiteral("No se pudo vaciar la caché de velas: ") +
                 QString::fromUtf8(error.what()));
      return;
    }
  }
  ShowNotice(QString::fromUtf8(kReloading));
  RestartFeed();
}

void ChartWindow::RefreshCandles() {
  if (CurrentSource() == core::ChartSource::Simulated) {
    ShowNotice(QStringLiteral("Refrescar no está disponible con datos simulados."));
    return;
  }
  ShowNotice(QStringLiteral("Refrescando velas visibles…"));
  // The cache is kept, which is the difference from ReloadCandles().
  RestartFeed();
}

void ChartWindow::ShowSimulatedStatus() {
  feed_status_text_->setText(ChartSourceRules::SimulatedStatus(Symbol()));
}

void ChartWindow::UpdateWindowTitle() {
  setWindowTitle(ChartSourceRules::WindowTitle(Symbol(), CurrentSource(), IsReplaying()));
}

void ChartWindow::UpdateTitle() {
  UpdateWindowTitle();
  for (SidePane* pane : panes_) pane->Title()->setText(QString::fromStdString(Symbol()));
}

// Only stores the settings; ApplyBarTimer() is what brings them to the charts.
void ChartWindow::SetBarTimer(std::optional<core::BarTimerSettings> settings) {
  bar_timer_ = std::move(settings);
}

void ChartWindow::ApplyBarTimer() {
  ChartControl* lower = lower_window_->Chart();
  // Asks whether the window was hidden on purpose: isVisible() would also be false while the
  // parent is not shown yet.
  if (!lower_window_->isHidden() && bar_timer_) {
    core::BarTimerSettings raised = *bar_timer_;
    // Lifts the main chart's timer above the window in its corner. A height of 200 gives an inset
    // of 200 + 146 + 6 = 352.
    raised.BottomInset =
        static_cast<float>(preferences_.LowerTimeframeHeight) + kLowerWindowBarTimerClearance;
    chart_->SetTimerSettings(raised);
    // The lower chart takes the settings without the raised inset, since nothing covers its own
    // corner.
    lower->SetTimerSettings(bar_timer_);
  } else {
    chart_->SetTimerSettings(bar_timer_);
    lower->SetTimerSettings(std::nullopt);
  }
  chart_->RequestRepaint(ChartControl::RepaintView);
  lower->RequestRepaint(ChartControl::RepaintView);
}

}  // namespace vc::app
