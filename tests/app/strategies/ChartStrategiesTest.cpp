/*
 * Exercises the strategies list of a chart from file to screen: loading, adding, configuring,
 * removing, running and replay reset, plus the text and colour of each row. The fixture builds a
 * ChartStrategies whose providers and dialogs read the fixture's own members, so a test steers it
 * by setting those members before the call that reads them. Entries go through a trading port into
 * a simulated session, and the tests then compare the rows, the settings file, the notices and the
 * session's working orders. Two ports hold back their answers, to stop a removal halfway.
 * Rebuilds, removals and deletions finish through posted events, so the tests have to run the
 * event loop before checking them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/dialogs/ElidedLabel.h"
#include "VelmorinCharts.App/indicators/IndicatorLegend.h"
#include "VelmorinCharts.App/strategies/ChartStrategies.h"
#include "VelmorinCharts.App/strategies/StrategyRow.h"
#include "core/marketdata/Instrument.h"
#include "core/strategies/AutoStrategySettingsStore.h"
#include "core/trading/SessionFutures.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FutureWait.h"
#include "support/LocaleGuard.h"
#include "support/TempDataFolder.h"
#include "support/TestCandles.h"

namespace vc::app {
namespace {

using core::AutoStrategySettings;
using Manager = ChartStrategies::Manager;

// The expected colours are spelled out as numbers, so a change of the colours the rows use shows
// up here as a failure. In the status text red marks a loss, green a gain, amber a strategy out of
// session and grey a stopped or even one; the dot of a stopped strategy has its own grey.
const QColor kRed{QRgb{0xf85149}};
const QColor kGreen{QRgb{0x3fb950}};
const QColor kAmber{QRgb{0xd29922}};
const QColor kGrey{QRgb{0x808080}};
const QColor kStoppedDot{QRgb{0x7d8590}};

// The chart's trading panel: entries go straight to a paper session.
class PaperPort : public core::IStrategyTradingPort {
 public:
  explicit PaperPort(std::shared_ptr<core::ITradingSession> session)
      : session_(std::move(session)) {}

  // Waits for the session's order and returns a future that is already finished, so the caller
  // never sees a pending send. The two unnamed prices are dropped: the paper order carries only
  // its entry price.
  QFuture<core::StrategyEntryResult> PlaceStrategyEntryAsync(const std::string& strategy_key,
                                                             core::Side side, core::OrderKind kind,
                                                             double entry, double, double,
                                                             int32_t quantity) override {
    const core::Order order =
        session_->PlaceAsync(side, kind, entry, quantity, false, strategy_key).result();
    return core::CompletedFuture(core::StrategyEntryResult{std::nullopt, true, order.OrderId});
  }
  QFuture<std::optional<std::string>> CancelStrategyEntryAsync(int32_t order_id) override {
    session_->CancelAsync(order_id).waitForFinished();
    return core::CompletedFuture(std::optional<std::string>());
  }
  QFuture<void> CloseAllAsync(bool) override { return session_->CloseAllAsync(); }
  const std::shared_ptr<core::ITradingSession>& Session() const override { return session_; }
  QMetaObject::Connection SubscribeExecutions(
      QObject* receiver, std::function<void(const core::ExecutionReport&)> handler) override {
    // The receiver is the context of the connection, so Qt drops the handler when the receiver is
    // destroyed.
    return QObject::connect(session_.get(), &core::ITradingSession::ExecutionReported, receiver,
                            std::move(handler));
  }

 private:
  std::shared_ptr<core::ITradingSession> session_;
};

// A panel whose broker answers cancellations only when the test says so.
class SlowCancelPort : public PaperPort {
 public:
  using PaperPort::PaperPort;

  // Only records the request and returns a started, unfinished future. The order stays working in
  // the session until Answer is called.
  QFuture<std::optional<std::string>> CancelStrategyEntryAsync(int32_t order_id) override {
    held_.emplace_back(order_id, std::make_shared<QPromise<std::optional<std::string>>>());
    held_.back().second->start();
    return held_.back().second->future();
  }
  // Cancels every order asked for so far and answers.
  void Answer() {
    // The list is swapped out before the loop because finishing an answer can make the strategy
    // ask for its next cancellation, which appends to held_. That new request waits for the next
    // Answer, and with nothing held the call does nothing.
    for (auto& [order_id, answer] : std::exchange(held_, {})) {
      // The qualified name bypasses the override above, which would only hold the request again.
      // The order is gone from the session before the answer is given.
      PaperPort::CancelStrategyEntryAsync(order_id).waitForFinished();
      answer->addResult(std::nullopt);
      answer->finish();
    }
  }
  // Counts the cancellations still waiting, not the total, since Answer empties the list.
  size_t Asked() const { return held_.size(); }

 private:
  std::vector<std::pair<int32_t, std::shared_ptr<QPromise<std::optional<std::string>>>>> held_;
};

// A panel whose broker answers entries only when the test says so.
class HeldSendPort : public PaperPort {
 public:
  using PaperPort::PaperPort;

  // Keeps one send at a time: a second one before Answer would replace both the promise and the
  // order to place. Nothing reaches the session yet.
  QFuture<core::StrategyEntryResult> PlaceStrategyEntryAsync(const std::string& strategy_key,
                                                             core::Side side, core::OrderKind kind,
                                                             double entry, double, double,
                                                             int32_t quantity) override {
    ++sends_;
    held_ = std::make_shared<QPromise<core::StrategyEntryResult>>();
    held_->start();
    // Copies the arguments, the key included, because they are references and locals that end with
    // this call while order_ runs later.
    order_ = [=, this] {
      return Session()->PlaceAsync(side, kind, entry, quantity, false, strategy_key).result();
    };
    return held_->future();
  }
  // Places the held entry and answers with its order id.
  void Answer() {
    // The promise is moved to a local first, as finishing it can lead straight to another send
    // that fills held_ again. A send must be held when this is called.
    const std::shared_ptr<QPromise<core::StrategyEntryResult>> held = std::exchange(held_, {});
    held->addResult(core::StrategyEntryResult{std::nullopt, true, order_().OrderId});
    held->finish();
  }
  // Counts every send since the port was made, answered or not, so a test can show that no further
  // one followed.
  int Sends() const { return sends_; }

 private:
  int sends_ = 0;
  std::shared_ptr<QPromise<core::StrategyEntryResult>> held_;
  std::function<core::Order()> order_;
};

// Runs the event loop until the future has finished.
bool Finish(const QFuture<void>& future) {
  // Blocking on the future would stop the event loop of this thread, and work posted to it could
  // then never finish. The result tells whether the wait succeeded, so callers assert it.
  return test::RunEventsUntil([future] { return future.isFinished(); });
}

// Builds a buy with one price 10 points below the entry and one 10 above: an entry of 20000 gives
// 19990 and 20010. Plans used together are given different zones.
core::EntryPlan BuyPlan(double zone, double entry) {
  return core::EntryPlan{zone, core::Side::Buy, entry, entry - 10, entry + 10, 100, std::nullopt};
}

// The time is 09:00 UTC, which is 10:00 in Madrid on that March day, the same moment as the
// fixture's clock, so the fill counts for today. The id is derived from the price, so fills of one
// test need different prices to have different ids.
core::ExecutionReport Fill(core::Side side, double price) {
  core::ExecutionReport report;
  report.Side = side;
  report.Quantity = 1;
  report.Price = price;
  report.Time = QDateTime(QDate(2026, 3, 10), QTime(9, 0), QTimeZone::utc());
  report.ExecId = std::to_string(price);
  report.StrategyKey = "strongob";
  return report;
}

// The strategies of an MNQ chart trading a paper session, at 10:00 in Madrid, with the user's
// answers to the dialogs set by each test.
class ChartStrategiesTest : public ::testing::Test {
 protected:
  // Creates the object under test and replaces any earlier one. The lambdas capture the fixture,
  // not values, so chosen_, answer_, owner_, funds_ and trading_ may still change after this call.
  // A file that should be loaded must be saved before it.
  ChartStrategies& Open(std::optional<std::string> path = std::nullopt) {
    ChartStrategies::Providers providers;
    providers.Chart = [this] { return Chart(); };
    providers.Funds = [this] { return funds_; };
    providers.Notify = [this](const std::string& text) { notices_.push_back(text); };
    providers.Owner = [this]() -> QWidget* { return owner_; };
    providers.Clock = [] {
      return QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone("Europe/Madrid"));
    };
    ChartStrategies::Dialogs dialogs;
    dialogs.Choose = [this](QWidget*) { return core::CompletedFuture(chosen_); };
    dialogs.Edit = [this](QWidget*, const AutoStrategySettings& settings, bool is_new,
                          ChartStrategies::ApplyObFunction apply) {
      // Records what the dialog was opened with and keeps its apply callback for the test to call.
      // An empty answer_ stands for a cancelled dialog.
      edited_.push_back({settings, is_new});
      apply_ = std::move(apply);
      std::optional<AutoStrategySettings> answer = answer_;
      return core::CompletedFuture(answer);
    };
    // The evaluation function ignores the candles and hands over plans_ once, leaving it empty. A
    // later evaluation therefore gets no plans unless the test sets new ones.
    strategies_ = std::make_unique<ChartStrategies>(
        path.value_or(path_), legend_.SecondRows(), std::move(providers), std::move(dialogs),
        [this](std::span<const core::FootprintCandle>, const core::StrategyChart&,
               const AutoStrategySettings&, double,
               std::optional<double>) { return std::exchange(plans_, {}); });
    return *strategies_;
  }

  // Makes a new snapshot at each call, and the lambda's shared pointer keeps it alive. The last
  // price, 20100, lies above the 20000 and 19990 at which the tests' plans enter.
  std::optional<core::StrategyChart> Chart() {
    auto snapshot = std::make_shared<core::ChartSnapshot>();
    snapshot->Instrument = core::Instruments::Get("MNQ");
    snapshot->Candles = test::MakeFlatCandles(101, 1.7e9, 300, 20100);
    snapshot->LastPrice = 20100;
    core::StrategyChart chart;
    chart.Label = "MNQ";
    chart.Snapshot = [snapshot] { return snapshot; };
    chart.Trading = trading_;
    return chart;
  }

  void SaveFile(const std::vector<AutoStrategySettings>& list) {
    core::AutoStrategySettingsStore(path_).Save(list);
  }
  // Reads the file afresh through a new store, so checks see what was written and not what the
  // strategies hold in memory.
  std::vector<AutoStrategySettings> FileList() const {
    return core::AutoStrategySettingsStore(path_).Load();
  }
  bool FileExists() const { return QFile::exists(QString::fromStdString(path_)); }

  // A running Strong OB strategy with two live entries.
  Manager& RunningWithTwoEntries() {
    // Order matters: the file is saved before Open loads it, and the plans are set before Tick
    // asks for them. A test that wants another port must set trading_ before calling this. The
    // returned reference ends with the manager, so tests that remove it watch it through a
    // QPointer.
    SaveFile({AutoStrategySettings{}});
    ChartStrategies& strategies = Open();
    Manager& manager = *strategies.Managers().at(0);
    strategies.Rows().at(0)->PlayButton()->click();
    plans_ = {BuyPlan(1, 20000), BuyPlan(2, 19990)};
    manager.Tick();
    EXPECT_TRUE(test::RunEventsUntil([&manager] { return !manager.Evaluating(); }));
    EXPECT_EQ(manager.PlacedEntries().size(), 2u);
    return manager;
  }
  size_t WorkingOrders() const {
    // A session without a snapshot, or a snapshot without an order list, counts as no orders.
    const auto latest = session_->Latest();
    return latest && latest->Orders ? latest->Orders->size() : 0;
  }
  // Waits for the posted rebuild after a change of the manager.
  StrategyRow* RowAfterRebuild(const StrategyRow* old) {
    // The old row is compared by address only and never read, so it may already be deleted. The
    // wait expects a list with exactly one strategy.
    EXPECT_TRUE(test::RunEventsUntil(
        [this, old] { return strategies_->Rows().size() == 1 && strategies_->Rows()[0] != old; }));
    return strategies_->Rows().at(0);
  }

  // Members are destroyed in reverse order, so strategies_, declared last, goes before the legend,
  // session and port it uses. For the same reason folder_ comes before path_, and session_ before
  // port_, whose initialisers read them.
  test::TempDataFolder folder_;
  std::string path_ = folder_.DataFolder() + "/strategies_main.json";
  IndicatorLegend legend_;
  QWidget window_;
  QWidget* owner_ = &window_;
  std::shared_ptr<core::SimulatedTradingSession> session_ =
      std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MNQ"), 20);
  PaperPort port_{session_};
  core::IStrategyTradingPort* trading_ = &port_;
  std::optional<double> funds_;
  std::vector<core::EntryPlan> plans_;
  std::vector<std::string> notices_;
  std::optional<std::string> chosen_;
  std::optional<AutoStrategySettings> answer_;
  std::vector<std::pair<AutoStrategySettings, bool>> edited_;
  ChartStrategies::ApplyObFunction apply_;
  std::unique_ptr<ChartStrategies> strategies_;
};

TEST_F(ChartStrategiesTest, AFileWithTwoEntriesShowsTheHeadingAndTwoStoppedRows) {
  AutoStrategySettings ranges;
  ranges.Strategy = "rangos";
  ranges.Contracts = 2;
  SaveFile({AutoStrategySettings{}, ranges});
  ChartStrategies& strategies = Open();

  ASSERT_NE(strategies.HeadingLabel(), nullptr);
  EXPECT_EQ(strategies.HeadingLabel()->text(), QStringLiteral("Estrategias"));
  const std::vector<StrategyRow*> rows = strategies.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->Summary()->text(), QStringLiteral("Rangos y rupturas · 2 ct"));
  for (StrategyRow* row : rows) {
    EXPECT_EQ(row->Dot()->Colour(), kStoppedDot);
    EXPECT_EQ(row->Status()->text(), QStringLiteral("Parada"));
    EXPECT_TRUE(row->PlayButton()->isEnabled());
    EXPECT_FALSE(row->StopButton()->isEnabled());
  }
  // isHidden asks about the host itself. isVisible would also need its ancestors on screen, and
  // these tests never show the legend.
  EXPECT_FALSE(strategies.Host()->isHidden());
}

TEST_F(ChartStrategiesTest, AChartWithoutAFileShowsNothingAndWritesNothing) {
  ChartStrategies& strategies = Open();
  EXPECT_TRUE(strategies.Managers().empty());
  EXPECT_TRUE(strategies.Rows().empty());
  EXPECT_EQ(strategies.HeadingLabel(), nullptr);
  EXPECT_TRUE(strategies.Host()->isHidden());
  // Opening a chart must not create the file as a side effect.
  EXPECT_FALSE(FileExists());
}

TEST_F(ChartStrategiesTest, AddingAStrategyWritesTheFileAtOnceAndStartsStopped) {
  ChartStrategies& strategies = Open();
  chosen_ = "rangos";
  AutoStrategySettings accepted;
  accepted.Strategy = "rangos";
  accepted.Contracts = 3;
  answer_ = accepted;
  ASSERT_TRUE(Finish(strategies.OpenCatalogAsync()));

  ASSERT_EQ(edited_.size(), 1u);
  // The settings dialog gets the key picked in the catalog, and the flag beside it says the
  // strategy is new.
  EXPECT_EQ(edited_[0].first.Strategy, std::optional<std::string>("rangos"));
  EXPECT_TRUE(edited_[0].second);
  const std::vector<AutoStrategySettings> saved = FileList();
  ASSERT_EQ(saved.size(), 1u);
  // The file holds the normalised settings, not the raw ones the dialog returned.
  EXPECT_EQ(saved[0], accepted.Normalized());
  ASSERT_EQ(strategies.Rows().size(), 1u);
  EXPECT_FALSE(strategies.Managers()[0]->Running());
  // The dialog's apply reaches the chart, which has no Strong OB indicator here.
  EXPECT_EQ(apply_(core::StrongObSettings{}),
            std::optional<std::string>(ChartStrategies::NoChartStrongOb));
}

TEST_F(ChartStrategiesTest, CancellingTheSettingsOfANewStrategyAddsNothing) {
  ChartStrategies& strategies = Open();
  chosen_ = "strongob";
  // A choice is made but answer_ is empty, so the settings dialog opens once and is cancelled.
  ASSERT_TRUE(Finish(strategies.OpenCatalogAsync()));
  EXPECT_EQ(edited_.size(), 1u);
  EXPECT_TRUE(strategies.Managers().empty());
  EXPECT_FALSE(FileExists());

  chosen_.reset();  // the catalog closed without a choice
  ASSERT_TRUE(Finish(strategies.OpenCatalogAsync()));
  // The count still stands at one from the first pass, which shows that no settings dialog opened
  // this time.
  EXPECT_EQ(edited_.size(), 1u);
}

TEST_F(ChartStrategiesTest, WithoutAnOwnerWindowTheCatalogDoesNotOpen) {
  ChartStrategies& strategies = Open();
  // The choice and the answer below would be enough to add a strategy, so the empty lists show
  // that the missing window alone stopped it.
  owner_ = nullptr;
  chosen_ = "strongob";
  answer_ = AutoStrategySettings{};
  ASSERT_TRUE(Finish(strategies.OpenCatalogAsync()));
  EXPECT_TRUE(edited_.empty());
  EXPECT_TRUE(strategies.Managers().empty());
}

TEST_F(ChartStrategiesTest, AcceptedSettingsOfAStrategyAreNormalisedAndSaved) {
  SaveFile({AutoStrategySettings{}});
  ChartStrategies& strategies = Open();
  AutoStrategySettings changed;
  changed.Contracts = 30;
  answer_ = changed;
  ASSERT_TRUE(Finish(strategies.ConfigureAsync(strategies.Managers()[0])));
  ASSERT_EQ(edited_.size(), 1u);
  EXPECT_FALSE(edited_[0].second);
  // The 30 contracts the dialog returned are limited to 20, and the running settings and the file
  // must agree on it.
  EXPECT_EQ(strategies.Managers()[0]->Settings().Contracts, 20);
  ASSERT_EQ(FileList().size(), 1u);
  EXPECT_EQ(FileList()[0].Contracts, 20);
}

TEST_F(ChartStrategiesTest, RemovingARunningStrategyCancelsItsEntriesAndRewritesTheFile) {
  Manager& manager = RunningWithTwoEntries();
  ASSERT_EQ(WorkingOrders(), 2u);
  const QPointer<Manager> watched(&manager);

  strategies_->Rows().at(0)->RemoveButton()->click();
  ASSERT_TRUE(test::RunEventsUntil([this] { return strategies_->Managers().empty(); }));
  EXPECT_EQ(WorkingOrders(), 0u);
  EXPECT_EQ(std::count(notices_.begin(), notices_.end(),
                       std::string("Estrategia Strong OB quitada del gráfico")),
            1);
  // Removing the last strategy leaves a file with an empty list; the file itself is not deleted.
  EXPECT_TRUE(FileExists());
  EXPECT_TRUE(FileList().empty());
  ASSERT_TRUE(test::RunEventsUntil([this, &watched] {
    // Objects given to deleteLater outside a running event loop are not freed by processing events
    // alone, so their deletion events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return watched.isNull() && strategies_->Rows().empty();
  }));
  EXPECT_TRUE(strategies_->Host()->isHidden());
}

TEST_F(ChartStrategiesTest, ASecondRemovePressWhileTheEntriesAreCancellingLeavesNoOrderBehind) {
  SlowCancelPort slow(session_);
  trading_ = &slow;
  Manager& manager = RunningWithTwoEntries();
  ASSERT_EQ(WorkingOrders(), 2u);
  StrategyRow* row = strategies_->Rows().at(0);
  row->RemoveButton()->click();
  ASSERT_EQ(slow.Asked(), 1u);  // the entries are cancelled one after the other
  // The second press comes while the first removal still waits for a cancellation. It must neither
  // take the strategy off early nor lead to a second notice.
  row->RemoveButton()->click();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(strategies_->Managers().size(), 1u) << "taken off before its entries were cancelled";

  const QPointer<Manager> watched(&manager);
  ASSERT_TRUE(test::RunEventsUntil([this, &slow] {
    // Each pass answers the cancellation now held and then lets events run, so the next entry's
    // request can arrive for a later pass.
    slow.Answer();
    return strategies_->Managers().empty();
  }));
  EXPECT_EQ(WorkingOrders(), 0u);
  EXPECT_EQ(std::count(notices_.begin(), notices_.end(),
                       std::string("Estrategia Strong OB quitada del gráfico")),
            1);
  EXPECT_TRUE(FileList().empty());
  ASSERT_TRUE(test::RunEventsUntil([&watched] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return watched.isNull();
  }));
}

// A removal while the strategy's send is out waits for the answer and cancels that entry: no order
// stays working with nobody left to cancel it, and the other plan is never sent.
TEST_F(ChartStrategiesTest, RemovingAStrategyWhoseSendIsOutCancelsThatEntry) {
  HeldSendPort held(session_);
  trading_ = &held;
  SaveFile({AutoStrategySettings{}});
  ChartStrategies& strategies = Open();
  Manager& manager = *strategies.Managers().at(0);
  manager.Play();
  plans_ = {BuyPlan(1, 20000), BuyPlan(2, 19990)};
  manager.Tick();
  // Two plans are ready but only one send is out, as the second waits for the answer to the first.
  ASSERT_EQ(held.Sends(), 1);

  const QFuture<void> removed = strategies.RemoveAsync(&manager);
  QCoreApplication::processEvents();
  EXPECT_EQ(strategies.Managers().size(), 1u) << "taken off with its send still out";
  // This places the order in the session for real, so the zero working orders below mean that it
  // was cancelled, not that it never existed.
  held.Answer();
  ASSERT_TRUE(Finish(removed));
  EXPECT_TRUE(strategies.Managers().empty());
  EXPECT_EQ(held.Sends(), 1);
  EXPECT_EQ(WorkingOrders(), 0u);
}

TEST_F(ChartStrategiesTest, PressesOnAStrategyAlreadyRemovedDoNothing) {
  AutoStrategySettings ranges;
  ranges.Strategy = "rangos";
  SaveFile({AutoStrategySettings{}, ranges});
  ChartStrategies& strategies = Open();
  const QPointer<Manager> removed(strategies.Managers()[0]);
  StrategyRow* old_row = strategies.Rows().at(0);
  ASSERT_TRUE(Finish(strategies.RemoveAsync(removed)));
  ASSERT_EQ(strategies.Managers().size(), 1u);
  ASSERT_FALSE(removed.isNull());  // deleted later, as its row still handles the press
  answer_ = AutoStrategySettings{};

  // Both calls return finished futures at once: a strategy no longer in the list leaves nothing to
  // wait for.
  EXPECT_TRUE(strategies.RemoveAsync(removed).isFinished());
  EXPECT_TRUE(strategies.ConfigureAsync(removed).isFinished());
  old_row->RemoveButton()->click();
  old_row->SettingsButton()->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(edited_.empty());
  // This covers the first removal too: taking off a strategy that was not running gives no notice,
  // unlike the running one in the tests above.
  EXPECT_TRUE(notices_.empty());
  ASSERT_EQ(strategies.Managers().size(), 1u);
  EXPECT_EQ(strategies.Managers()[0]->Settings().Strategy, std::optional<std::string>("rangos"));
  const std::vector<AutoStrategySettings> saved = FileList();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].Strategy, std::optional<std::string>("rangos"));
}

TEST_F(ChartStrategiesTest, ARunningRowShowsLiveEntriesAndTodaysLossInRed) {
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  Manager& manager = RunningWithTwoEntries();
  const StrategyRow* before = strategies_->Rows().at(0);
  // 617.25 points lost on MNQ, at 2 dollars a point.
  manager.OnExecution(Fill(core::Side::Buy, 20000));
  manager.OnExecution(Fill(core::Side::Sell, 19382.75));

  StrategyRow* row = RowAfterRebuild(before);
  // The loss is 617.25 × 2 = 1234.5 dollars, shown rounded to 1.235 with the Spanish thousands
  // point and a true minus sign instead of a hyphen. The two entries still count as pending
  // because the fills are reported to the manager directly, not made in the session.
  EXPECT_EQ(row->Status()->text(), QString::fromUtf8("En marcha · 2 pend. · hoy −1.235 $"));
  EXPECT_TRUE(row->Status()->styleSheet().contains(kRed.name()))
      << row->Status()->styleSheet().toStdString();
  EXPECT_EQ(row->Dot()->Colour(), kGreen);
  EXPECT_FALSE(row->PlayButton()->isEnabled());
  EXPECT_TRUE(row->StopButton()->isEnabled());
}

TEST(StrategyRowTextTest, StatusLinesOfStoppedAndRunningStrategies) {
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  struct Case {
    bool Running;
    std::string Status;
    int Live;
    double Day;
    StrategyStatusLine Expected;
  };
  // The cases fix which rule wins. A stopped strategy ignores its day result of −50 and stays
  // grey. Out of session gives amber even with a loss of 300. Otherwise the sign decides: 80.4 is
  // shown as +80 in green, and zero as +0 in grey.
  const std::vector<Case> cases = {
      {false, "Parada", 0, -50, {QStringLiteral("Parada"), kGrey}},
      {true,
       "En marcha",
       2,
       -1234.5,
       {QString::fromUtf8("En marcha · 2 pend. · hoy −1.235 $"), kRed}},
      {true, "En marcha", 1, 80.4, {QString::fromUtf8("En marcha · 1 pend. · hoy +80 $"), kGreen}},
      {true,
       "En marcha · 1 señal(es) esperando sitio",
       0,
       0,
       {QString::fromUtf8("En marcha · 1 señal(es) esperando sitio · 0 pend. · hoy +0 $"), kGrey}},
      {true,
       "Fuera de sesión",
       0,
       -300,
       {QString::fromUtf8("Fuera de sesión · 0 pend. · hoy −300 $"), kAmber}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrategyStatusLineOf(c.Running, c.Status, c.Live, c.Day), c.Expected) << c.Status;
  }
}

TEST(StrategyRowTextTest, TheTooltipSaysWhatDecidesTheCapacity) {
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  // Funds are shown in whole dollars, 25000.4 as 25.000. Without a figure the tip says that only
  // the fixed limit counts, instead of showing zero.
  EXPECT_EQ(StrategyCapacityTip("En marcha", 3, 25000.4),
            QString::fromUtf8("En marcha\nCaben 3 órdenes a la vez (disponible 25.000 $)"));
  EXPECT_EQ(StrategyCapacityTip("Parada", 6, std::nullopt),
            QString::fromUtf8(
                "Parada\nCaben 6 órdenes a la vez (sin dato de disponible: solo manda el tope)"));
}

TEST_F(ChartStrategiesTest, TheRowTooltipUsesTheFundsOfTheAccount) {
  funds_ = 25000;
  SaveFile({AutoStrategySettings{}});
  ChartStrategies& strategies = Open();
  const Manager& manager = *strategies.Managers()[0];
  EXPECT_EQ(strategies.Rows().at(0)->Status()->toolTip(),
            StrategyCapacityTip("Parada", manager.Capacity(), 25000));
  funds_.reset();
  // Nothing announces the change of funds_, so the rebuild is asked for by hand and the row is
  // fetched again afterwards.
  strategies.Rebuild();
  EXPECT_EQ(strategies.Rows().at(0)->Status()->toolTip(),
            StrategyCapacityTip("Parada", manager.Capacity(), std::nullopt));
}

TEST_F(ChartStrategiesTest, AFailedSaveIsNotifiedAndTheListStaysAsTheUserMadeIt) {
  // The file's folder cannot be made: a plain file stands where it should be.
  const std::string blocker = folder_.DataFolder() + "/blocker";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_.DataFolder())));
  QFile file(QString::fromStdString(blocker));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ChartStrategies& strategies = Open(blocker + "/strategies_main.json");
  chosen_ = "strongob";
  answer_ = AutoStrategySettings{};
  ASSERT_TRUE(Finish(strategies.OpenCatalogAsync()));

  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_TRUE(notices_[0].starts_with("No se pudo guardar la lista de estrategias: "))
      << notices_[0];
  // The notice must be longer than its fixed start, so that it also carries a reason for the
  // failure.
  EXPECT_GT(notices_[0].size(), std::string("No se pudo guardar la lista de estrategias: ").size());
  // The new strategy stays in the list and on screen although it was not written.
  EXPECT_EQ(strategies.Managers().size(), 1u);
  EXPECT_EQ(strategies.Rows().size(), 1u);
}

TEST_F(ChartStrategiesTest, AChangeReportedFromAnotherThreadRebuildsOnTheUiThread) {
  SaveFile({AutoStrategySettings{}});
  ChartStrategies& strategies = Open();
  Manager* manager = strategies.Managers()[0];
  const StrategyRow* before = strategies.Rows().at(0);
  std::thread filler([manager] {
    for (int i = 0; i < 20; ++i) emit manager->Changed();
  });
  // The thread is joined before any event runs here, so the 20 signals are all emitted while this
  // thread is blocked. The rebuild has to be posted; one that made the emitter wait for this
  // thread would hang.
  filler.join();
  StrategyRow* row = RowAfterRebuild(before);
  EXPECT_EQ(row->thread(), QThread::currentThread());
}

TEST_F(ChartStrategiesTest, AReplayRewindStopsAndResetsEveryStrategy) {
  Manager& manager = RunningWithTwoEntries();
  // Buying at 20000 and selling at 19990 books a loss of 10 points, so the zero checked after the
  // reset is a real change.
  manager.OnExecution(Fill(core::Side::Buy, 20000));
  manager.OnExecution(Fill(core::Side::Sell, 19990));

  // The reset covers the orders as well as the state: the manager stops, forgets its entries and
  // its day result, and the session is left with nothing working.
  ASSERT_TRUE(Finish(strategies_->ResetForReplayAsync()));
  EXPECT_FALSE(manager.Running());
  EXPECT_TRUE(manager.PlacedEntries().empty());
  EXPECT_EQ(manager.Ledger().RealizedPointsToday(), 0);
  EXPECT_EQ(WorkingOrders(), 0u);
  EXPECT_EQ(notices_.back(), "Estrategia Strong OB parada: el replay vuelve al inicio");
  EXPECT_EQ(strategies_->Rows().at(0)->Status()->text(), QStringLiteral("Parada"));
}

}  // namespace
}  // namespace vc::app
