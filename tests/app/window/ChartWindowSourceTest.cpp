/*
 * Drives a whole chart window through changes of source, depth, timeframe, instrument and cache,
 * and checks what its title, feed line, panes and engines show afterwards. Tests of a broker
 * source save a market data provider with Provide before calling Open, since the window takes its
 * starting source from the saved connections. Later edits to store_ reach the window through
 * posted events, so those tests must run the event loop before they look. Two probes tell whether
 * a feed restarted: the text "marca", which a restart would replace, and
 * OfflineFallbackGeneration, which is expected to grow by one per restart.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <memory>
#include <optional>
#include <string>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/chart/LowerTimeframeWindow.h"
#include "VelmorinCharts.App/dialogs/HistoryDaysDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/trading/NoCopyGroups.h"
#include "core/marketdata/HistoryDaysChoices.h"
#include "support/Polling.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

using core::ChartSource;

// A chart window over saved connections of the test's choosing, with connections that never
// connect.
class ChartWindowSourceTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so store_ already has its path when the folder is
  // made. The folder has to exist before a test saves a connection or opens a cache in it.
  ChartWindowSourceTest() { QDir().mkpath(QString::fromStdString(folder_.DataFolder())); }
  // The window holds plain pointers to destinations_, ibkr_ and rithmic_, so it is deleted here,
  // before the members are destroyed. If it is already gone the QPointer is null and the delete
  // does nothing. Objects waiting in deleteLater are then flushed, because no event loop follows
  // to do it.
  ~ChartWindowSourceTest() override {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Opens ES on a fixed seed without showing the window. With with_brokers false both broker
  // pointers keep their defaults, which is what pins the window to simulated data. The fixture
  // keeps ownership through window_, so a test should open one window at a time: a second call
  // would drop the first pointer without deleting it.
  ChartWindow& Open(bool with_brokers, std::shared_ptr<storage::HistoryCache> cache = nullptr) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.Destinations = &destinations_;
    inputs.HistoryCache = std::move(cache);
    if (with_brokers) {
      inputs.Ibkr = &ibkr_;
      inputs.Rithmic = &rithmic_;
    }
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  // Saves one connection named "Datos" as the market data provider. It fills in the fields of both
  // brokers, so the same entry serves either kind, and it points at port 1 of the local machine,
  // where the tests expect nobody to answer.
  void Provide(core::ConnectionKind kind) {
    core::Connection provider;
    provider.Name = "Datos";
    provider.Kind = kind;
    provider.Host = "127.0.0.1";
    provider.Port = 1;
    provider.RithmicUrl = "wss://127.0.0.1:1";
    provider.RithmicSystem = "Rithmic Test";
    provider.RithmicUser = "trader";
    provider.Password = "clave";
    provider.MarketDataProvider = true;
    // A second call in the same test replaces the entry instead of adding another with the same
    // name. That is how a test turns the provider from IBKR into Rithmic while a window is open.
    if (store_.Find(provider.Name)) {
      store_.Update(provider.Name, provider);
    } else {
      store_.Add(provider);
    }
  }

  // Runs a few rounds of the event loop, because handling one posted event may post another. It
  // suits checks that nothing happened; a change that must happen is awaited with Eventually
  // instead.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Gives one flag per chart in the order of AllCharts, so a single comparison checks both the
  // number of charts and the state of each.
  std::vector<bool> LiveCharts() const {
    std::vector<bool> live;
    for (ChartControl* chart : window_->AllCharts()) live.push_back(chart->IsLiveData());
    return live;
  }

  // The order of these members matters: store_ takes its path from folder_, and destinations_
  // refers to store_ and groups_. Destruction runs the other way, so nothing outlives what it
  // refers to.
  test::TempDataFolder folder_;
  core::ConnectionStore store_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{store_, groups_};
  IbkrConnection ibkr_{std::nullopt};
  RithmicConnection rithmic_;
  // A QPointer turns null when the window is deleted by other means, which lets the destructor
  // delete it without checking and lets a test ask whether a closed window still exists.
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowSourceTest, WithoutBrokerConnectionsAWindowStaysSimulatedWhateverTheProvider) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(false);
  EXPECT_EQ(window.CurrentSource(), ChartSource::Simulated);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · ES · Simulado"));
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("● Simulado ES: emitiendo ticks"));
  for (const SidePane* pane : window.Panes()) {
    EXPECT_EQ(pane->Shield()->State().Title(), "Generando datos simulados…");
  }
  EXPECT_EQ(window.Shield()->State().Title(), "Generando datos simulados…");
  // The three flags stand for the main chart and the two side panes.
  EXPECT_EQ(LiveCharts(), std::vector<bool>(3, true));
}

TEST_F(ChartWindowSourceTest, TheSavedProviderMovesTheWindowAndTheChartsFollowTheirEngines) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true);
  EXPECT_EQ(window.CurrentSource(), ChartSource::Ibkr);
  EXPECT_TRUE(window.UseIbkr());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · ES · IBKR"));
  // No live trade reaches an engine from a connection that is down.
  EXPECT_EQ(LiveCharts(), std::vector<bool>(3, false));

  Provide(core::ConnectionKind::Rithmic);
  EXPECT_EQ(window.CurrentSource(), ChartSource::Ibkr);  // posted, not at once
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return window.CurrentSource() == ChartSource::Rithmic;
  }));
  EXPECT_FALSE(window.UseIbkr());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · ES · Rithmic"));

  // The entry stays saved and merely stops being the provider. With no provider left the window
  // falls back to simulated data, although both broker connections are still at hand.
  store_.SetMarketDataProvider("Datos", false);
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return window.CurrentSource() == ChartSource::Simulated;
  }));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · ES · Simulado"));
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("● Simulado ES: emitiendo ticks"));
  EXPECT_EQ(LiveCharts(), std::vector<bool>(3, true));
}

TEST_F(ChartWindowSourceTest, AClosedWindowNoLongerFollowsTheSavedConnections) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true);
  window.close();
  store_.SetMarketDataProvider("Datos", false);
  Settle();
  // Closing must not have destroyed the window yet, or the reads through the reference below would
  // touch a dead object. ASSERT stops the test before that.
  ASSERT_TRUE(window_);
  EXPECT_EQ(window.CurrentSource(), ChartSource::Ibkr);
  window.RestartFeed();  // a late request after the close starts nothing
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · ES · IBKR"));
}

TEST_F(ChartWindowSourceTest, SwitchingToTheCurrentSourceStopsNoFeed) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true);
  // Lets the work queued by the start-up run first, so that it cannot overwrite the marker or move
  // the counter after they are taken.
  Settle();
  const int generation = window.OfflineFallbackGeneration();
  window.FeedStatusText()->setText(QStringLiteral("marca"));
  window.SwitchSource(ChartSource::Ibkr);
  Settle();
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("marca"));
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation);

  // A real switch clears the line and leaves what was pending behind.
  window.SwitchSource(ChartSource::Simulated);
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("● Simulado ES: emitiendo ticks"));
  // The call for the current source left the counter alone, so after both calls it stands one
  // above the starting value, not two.
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation + 1);
}

TEST_F(ChartWindowSourceTest, TheHistorySelectorRestartsOnlyForAnotherDepth) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true);
  QComboBox* combo = window.HistoryCombo();
  const std::vector<int> choices =
      core::HistoryDaysChoices::For(core::Timeframes::M5, window.HistoryDays());
  // The list holds the offered depths plus a last entry that asks for another number: five choices
  // would give six items. Up to that last entry, a combo index is also an index into choices.
  ASSERT_EQ(combo->count(), static_cast<int>(choices.size()) + 1);
  EXPECT_EQ(combo->itemText(combo->count() - 1), QStringLiteral("Otro…"));
  const int selected = combo->currentIndex();
  ASSERT_GE(selected, 0);
  EXPECT_EQ(choices[static_cast<size_t>(selected)], window.HistoryDays());

  const int generation = window.OfflineFallbackGeneration();
  // Calls the handler with the selection unchanged, as when the user picks the entry that is
  // already chosen. It must see the same depth and leave the feed running.
  window.OnHistorySelected();
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation);

  // Picks an index that is sure to differ: from 0 it goes to 1, from any other it goes to 0.
  // Setting the same index would emit no change signal and the test would prove nothing.
  const int other = selected == 0 ? 1 : 0;
  combo->setCurrentIndex(other);
  EXPECT_EQ(window.HistoryDays(), choices[static_cast<size_t>(other)]);
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation + 1);
}

TEST_F(ChartWindowSourceTest, OtherDaysAsksAndACancelKeepsTheDepthAndItsEntry) {
  ChartWindow& window = Open(false);
  QComboBox* combo = window.HistoryCombo();
  const int days = window.HistoryDays();
  const int selected = combo->currentIndex();

  // Choosing the last entry opens the question as a child of the window and returns, so the dialog
  // can be looked up at once.
  combo->setCurrentIndex(combo->count() - 1);
  auto* dialog = window.findChild<HistoryDaysDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->CancelButton()->click();
  // The selector shows "Otro…" until the cancel is handled, so the return to the earlier entry is
  // awaited rather than checked straight after the click.
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return combo->currentIndex() == selected;
  }));
  EXPECT_EQ(window.HistoryDays(), days);
  // Destroys the cancelled dialog, which is still a child of the window until its deferred delete
  // runs. Without this the next findChild could return the old dialog instead of the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  combo->setCurrentIndex(combo->count() - 1);
  dialog = window.findChild<HistoryDaysDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->Editor()->setValue(42);
  dialog->LoadButton()->click();
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return window.HistoryDays() == 42;
  }));
  EXPECT_EQ(combo->currentText(), QStringLiteral("42 días"));
}

TEST_F(ChartWindowSourceTest, TheSameTimeframeChangesNothingAndAnotherOneMovesThePanes) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true);
  QComboBox* combo = window.HistoryCombo();
  // Moves the depth away from the one the window opened with. If it still had the default, a call
  // that wrongly reset the depth would go unnoticed below.
  combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
  const int days = window.HistoryDays();
  const int generation = window.OfflineFallbackGeneration();

  window.ChangeTimeframe(core::Timeframes::M5);
  EXPECT_EQ(window.HistoryDays(), days);
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation);

  window.ChangeTimeframe(core::Timeframes::M15);
  EXPECT_EQ(window.Timeframe().Code, "M15");
  // Another timeframe drops the depth chosen above and takes the new timeframe's own default.
  EXPECT_EQ(window.HistoryDays(), core::Timeframes::M15.DefaultHistoryDays);
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation + 1);
  // No side timeframe was pinned in this window, so both panes follow the pair that belongs to
  // M15.
  const auto [top, bottom] = core::SideTimeframes::For(core::Timeframes::M15);
  EXPECT_EQ(window.Panes()[0]->Timeframe().Code, top->Code);
  EXPECT_EQ(window.Panes()[1]->Timeframe().Code, bottom->Code);
  EXPECT_EQ(window.Panes()[1]->HistoryDays(), bottom->DefaultHistoryDays);
}

TEST_F(ChartWindowSourceTest, APanesHistoryChoiceReloadsWithItsDepth) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true);
  SidePane* bottom = window.Panes()[1];
  QComboBox* selector = bottom->HistorySelector();
  const int other = selector->currentIndex() == 0 ? 1 : 0;
  // The pane's selector carries the number of days as item data, so the expected depth is read
  // from the entry itself and not from its text.
  const int days = selector->itemData(other).toInt();
  const int generation = window.OfflineFallbackGeneration();

  selector->setCurrentIndex(other);
  EXPECT_EQ(bottom->HistoryDays(), days);
  // Index 1 is the bottom pane. The group's list of history sinks has to carry the new depth too,
  // since it pairs each side pane with the days it is to be loaded with.
  EXPECT_EQ(window.Group().SideHistorySinks(window.Timeframe())[1].Days, days);
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation + 1);
}

TEST_F(ChartWindowSourceTest, TwoQuickRestartsRunOneFallback) {
  // Opening time of a five-minute bar from about an hour ago: the time less 3600 seconds, rounded
  // down to a multiple of 300. From 1,700,010,130 that gives 1,700,006,530 and then 1,700,006,400.
  const double last_open = std::floor((QDateTime::currentSecsSinceEpoch() - 3600.0) / 300) * 300;
  auto cache = std::make_shared<storage::HistoryCache>(folder_.DataFolder() + "/history.sqlite");
  cache->Store("ES", "ESH6", core::Timeframes::M5,
               std::vector{core::FootprintCandle(last_open, 1, 2, 0.5, 1.5, 0.25)}, last_open,
               std::nullopt);
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true, cache);
  // The IBKR connection is down, so the window ends up showing the stored bars. Waiting for that
  // keeps the first fallback out of the count taken below.
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return window.ShowingCachedHistory();
  }));
  // Waits for the engine's flush and takes the number of loads from the snapshot it returns, so
  // the count does not come from a publication made before the queued work.
  const auto history_loads = [&] {
    QFuture<core::ChartSnapshotPtr> flushed = window.MainEngine()->FlushAsync();
    flushed.waitForFinished();
    return flushed.result()->HistoryLoads;
  };
  const int64_t before = history_loads();
  const int generation = window.OfflineFallbackGeneration();

  window.RestartFeed();
  window.RestartFeed();
  // A restart drops the cached state at once, so the wait that follows sees the new fallback and
  // not the old one.
  EXPECT_FALSE(window.ShowingCachedHistory());
  // Both restarts raise the counter, yet one load is expected: the fallback of the first restart
  // belongs to a generation that is already past when its turn comes.
  EXPECT_EQ(window.OfflineFallbackGeneration(), generation + 2);
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return window.ShowingCachedHistory();
  }));
  // Gives a second fallback the chance to run. Without these rounds the count could be right
  // simply because it was read too early.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(history_loads(), before + 1);
}

TEST_F(ChartWindowSourceTest, TheIbkrLoadingStagesReachTheShields) {
  Provide(core::ConnectionKind::Ibkr);
  ChartWindow& window = Open(true);
  Settle();
  window.Shield()->Cover(QStringLiteral("Cargando datos…"), QStringLiteral("ES"), 1'000'000);
  // The connection stays down, so the stage is announced by hand on the driver's own signal. The
  // shield has no progress value until a stage arrives.
  emit window.IbkrFeed()->StageChanged(IbkrFeedDriver::ContractResolved);
  ASSERT_TRUE(test::Eventually([&] {
    QCoreApplication::processEvents();
    return window.Shield()->ProgressValue().has_value();
  }));
}

TEST_F(ChartWindowSourceTest, RefreshOnSimulatedDataOnlySaysSo) {
  ChartWindow& window = Open(false);
  window.FeedStatusText()->setText(QStringLiteral("marca"));
  emit window.Chart()->RefreshRequested();
  EXPECT_EQ(window.NoticeText(),
            QStringLiteral("Refrescar no está disponible con datos simulados."));
  // A restart of the simulated feed would have put its own status line here, so the marker shows
  // that the notice was the sole effect.
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("marca"));
}

TEST_F(ChartWindowSourceTest, AReloadForgetsTheCachedBarsOrStopsWhenTheyCannotBeForgotten) {
  const std::string path = folder_.DataFolder() + "/history.sqlite";
  auto cache = std::make_shared<storage::HistoryCache>(path);
  // A multiple of 300 (5,666,667 times), so it is a valid opening time for a five-minute bar.
  const double open = 1'700'000'100;
  cache->Store("ES", "ESH6", core::Timeframes::M5,
               std::vector{core::FootprintCandle(open, 1, 2, 0.5, 1.5, 0.25)}, open, std::nullopt);
  ChartWindow& window = Open(false, cache);

  emit window.Panes()[0]->Chart()->ReloadRequested();
  EXPECT_EQ(window.NoticeText(), QStringLiteral("Recargando velas…"));
  // The store held contract "ESH6" for ES, so an empty answer means the bars are gone. The request
  // came from a side pane, yet it also cleared the bars kept for M5, the main chart's timeframe.
  EXPECT_EQ(cache->LatestContract("ES"), std::nullopt);

  // The database is gone and a folder stands in its place.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
  // A folder at the database's path cannot be opened as a file, so clearing the cache fails
  // whatever rights the test runs with.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path)));
  window.FeedStatusText()->setText(QStringLiteral("marca"));
  emit window.Chart()->ReloadRequested();
  EXPECT_TRUE(
      window.NoticeText().startsWith(QStringLiteral("No se pudo vaciar la caché de velas: ")))
      << window.NoticeText().toStdString();
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("marca"));  // no restart
}

TEST_F(ChartWindowSourceTest, APaneReloadWithoutHistoryCacheReloadsTheFeed) {
  ChartWindow& window = Open(false);
  window.FeedStatusText()->setText(QStringLiteral("marca"));
  emit window.Panes()[1]->Chart()->ReloadRequested();
  EXPECT_EQ(window.NoticeText(), QStringLiteral("Recargando velas…"));
  // With no cache to clear the reload goes straight to the feed, whose start replaces the marker.
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("● Simulado ES: emitiendo ticks"));
}

TEST_F(ChartWindowSourceTest, TheBarTimerRisesOverTheLowerTimeframeWindow) {
  ChartWindow& window = Open(false);
  core::BarTimerSettings settings;
  settings.WarningSeconds = 20;
  window.SetBarTimer(settings);
  window.ApplyBarTimer();
  ASSERT_NE(window.Chart()->TimerSettings(), nullptr);
  EXPECT_EQ(*window.Chart()->TimerSettings(), settings);
  // While the lower-timeframe window is hidden its chart gets no timer, which TimerSettings
  // reports as null.
  EXPECT_EQ(window.LowerWindow()->Chart()->TimerSettings(), nullptr);

  window.LowerWindow()->show();
  window.ApplyBarTimer();
  // Once that window is visible it covers the foot of the main chart, so the main chart's timer is
  // lifted by the window's height plus 152: a height of 250 gives an inset of 402. The lower chart
  // takes the settings as they were given.
  core::BarTimerSettings raised = settings;
  raised.BottomInset = static_cast<float>(window.Preferences().LowerTimeframeHeight + 146 + 6);
  EXPECT_EQ(*window.Chart()->TimerSettings(), raised);
  ASSERT_NE(window.LowerWindow()->Chart()->TimerSettings(), nullptr);
  EXPECT_EQ(*window.LowerWindow()->Chart()->TimerSettings(), settings);

  window.SetBarTimer(std::nullopt);
  window.ApplyBarTimer();
  EXPECT_EQ(window.Chart()->TimerSettings(), nullptr);
  EXPECT_EQ(window.LowerWindow()->Chart()->TimerSettings(), nullptr);
}

TEST_F(ChartWindowSourceTest, AnInstrumentChangeForgetsTheSimulatedOpenPositions) {
  ChartWindow& window = Open(false);
  TradingPanel panel(core::BrokerPorts{}, [] { return core::ChartSnapshotPtr(); });
  panel.SetInstrument(window.Instrument());
  window.AttachTradingPanel(&panel);
  core::TradeJournal& journal = window.Journal();
  // The two fills differ in the flag that separates real from paper, in their ids and in their
  // accounts. The keys below repeat that flag as their last field, so each finds its own position.
  journal.RecordFill("ES", "ES", 0.25, 50, false, true, 1, 5000, 1'700'000'000, "p1", "Paper");
  journal.RecordFill("ES", "ES", 0.25, 50, true, true, 1, 5000, 1'700'000'000, "r1", "DU1");
  const core::JournalPositionKey paper{"ES", "Paper", false};
  const core::JournalPositionKey real{"ES", "DU1", true};
  ASSERT_TRUE(journal.PositionOf(paper));

  // An unknown symbol is refused before anything changes: the instrument stays and so does the
  // paper position.
  EXPECT_THROW(window.ChangeInstrument("ZZZ"), core::KeyNotFoundError);
  EXPECT_EQ(window.Instrument()->Symbol, "ES");
  EXPECT_TRUE(journal.PositionOf(paper));

  window.ChangeInstrument("NQ");
  EXPECT_EQ(window.Instrument()->Symbol, "NQ");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmorinCharts · NQ · Simulado"));
  EXPECT_EQ(window.FeedStatusText()->text(), QStringLiteral("● Simulado NQ: emitiendo ticks"));
  // The simulated position goes with the old instrument, while the one of the real account must
  // survive the change.
  EXPECT_FALSE(journal.PositionOf(paper));
  EXPECT_TRUE(journal.PositionOf(real));
  EXPECT_EQ(panel.Instrument()->Symbol, "NQ");
  for (const SidePane* pane : window.Panes()) {
    EXPECT_EQ(pane->Symbol(), "NQ");
    EXPECT_EQ(pane->Title()->text(), QStringLiteral("NQ"));
  }
}

}  // namespace
}  // namespace vc::app
