/*
 * Plays a generated two-day tape through chart windows and checks position, sessions, strategies
 * and candles against values worked out from the trade index. Most cases start a window paused on
 * the second day and move it with StepCandle, which gives exact positions without waiting on a
 * timer. The position can be read at once after a step or rewind, while trading sessions and chart
 * snapshots follow through the event loop, so those are polled with RunEventsUntil. One case
 * builds a WindowReplay without a window to control the thread timing of Stop, and the last one
 * goes through the launcher dialog and plays to the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/replay/ReplayBar.h"
#include "VelmorinCharts.App/replay/ReplayChartLauncher.h"
#include "VelmorinCharts.App/replay/ReplayLauncherDialog.h"
#include "VelmorinCharts.App/strategies/ChartStrategies.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/WindowReplay.h"
#include "app/feeds/RecordingInput.h"
#include "core/replay/TapeFiles.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FutureWait.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

using core::At;
using core::Date;

constexpr core::CalendarDate kMon = Date(2025, 1, 6);
constexpr core::CalendarDate kTue = Date(2025, 1, 7);
// Trades fall at 15 and 45 seconds past each minute, so none lies on a candle boundary or on a
// start or end time used below.
constexpr int32_t kFirstTrade = At(8, 0, 15);
constexpr int32_t kTradeEvery = At(0, 0, 30);
constexpr int32_t kTradesPerDay = 1680;  // every 30 s from 08:00:15 to 21:59:45 UTC

int32_t PriceTicksOf(int32_t index) { return 20000 + index % 50; }

QDateTime Utc(core::CalendarDate day, int32_t milliseconds) {
  return QDateTime::fromMSecsSinceEpoch(core::DayStartUnixMilliseconds(day) + milliseconds,
                                        Qt::UTC);
}

// Gives null for a panel without a simulated session and also for a simulated session on another
// account, so callers need a single null check.
std::shared_ptr<core::SimulatedTradingSession> ReplaySessionOf(const TradingPanel* panel) {
  auto session = std::dynamic_pointer_cast<core::SimulatedTradingSession>(panel->Session());
  if (!session || session->Account() != core::SimulatedTradingSession::ReplayAccount) return {};
  return session;
}

// Chart windows built as the application builds a replay chart, over a two-day ES tape.
class ChartWindowReplayTest : public ::testing::Test {
 protected:
  // Writes one file per day, named from the symbol and the day stamp. The symbol in the name has
  // to match the "ES" with which the tests open the TickTape.
  ChartWindowReplayTest() {
    for (core::CalendarDate day : {kMon, kTue}) {
      std::vector<std::array<int32_t, 3>> records;
      for (int32_t i = 0; i < kTradesPerDay; ++i) {
        records.push_back({kFirstTrade + i * kTradeEvery, PriceTicksOf(i), 1 + i % 3});
      }
      tape_.WriteRecords("ES_" + core::DayStamp(day) + ".bin", records);
    }
  }

  ~ChartWindowReplayTest() override {
    // The window holds a pointer to ibkr_, so it is deleted in the destructor body, before the
    // members go. Tests must not delete it themselves: window_ is a plain pointer and would
    // dangle.
    delete window_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Keeps only the latest window for the destructor to delete, so a test should call this once.
  ChartWindow* NewWindow(const std::string& symbol) {
    ChartWindowInputs inputs;
    inputs.Symbol = symbol;
    inputs.Ibkr = &ibkr_;
    window_ = new ChartWindow(std::move(inputs));
    return window_;
  }

  ChartWindow& StartedWindow() {
    NewWindow("ES")->StartReplay(core::TickTape(tape_.Path(), "ES"), Utc(kTue, At(14, 30)),
                                 Utc(kTue, At(21, 0)));
    return *window_;
  }

  // Until every trading panel trades on a replay session other than those given.
  std::vector<std::shared_ptr<core::SimulatedTradingSession>> NewReplaySessions(
      const std::vector<std::shared_ptr<core::SimulatedTradingSession>>& old = {}) {
    std::vector<std::shared_ptr<core::SimulatedTradingSession>> sessions;
    const bool all = test::RunEventsUntil([&] {
      // The condition is run again and again, so each try has to drop what the previous one
      // collected.
      sessions.clear();
      for (TradingPanel* panel : window_->AllTradingPanels()) {
        auto session = ReplaySessionOf(panel);
        // One panel still on an old session fails the whole try. The caller's shared pointers keep
        // the old sessions alive, so a new one can't reuse an old address and be taken for it.
        if (!session || std::find(old.begin(), old.end(), session) != old.end()) return false;
        sessions.push_back(session);
      }
      return true;
    });
    EXPECT_TRUE(all);
    return sessions;
  }

  test::TempDataFolder data_;
  core::TapeFolder tape_;
  IbkrConnection ibkr_{std::nullopt};
  ChartWindow* window_ = nullptr;
};

TEST(ChartWindowReplayDockTest, TheBarGoesThirdOrLastWithFewerThanTwoItems) {
  // Expected indexes for 0, 1, 2 and 3 items are 0, 1, 2 and 2: the bar is appended until two
  // items stand before it, then inserted ahead of the rest.
  for (int items : {0, 1, 2, 3}) {
    QWidget content;
    auto* layout = new QVBoxLayout(&content);
    for (int i = 0; i < items; ++i) layout->addWidget(new QLabel);
    auto* bar = new QLabel;
    const int expected = std::min(items, 2);
    EXPECT_EQ(WindowReplay::DockAtBottom(*layout, bar), expected) << items;
    EXPECT_EQ(layout->indexOf(bar), expected) << items;
  }
}

TEST_F(ChartWindowReplayTest, StopWaitsForTheRunningCandleStepBeforeWhatItFeedsGoes) {
  // Lets the step go on when the bar is disabled, the first thing Stop does.
  struct GoOnWhenDisabled : QObject {
    GoOnWhenDisabled(QWidget* bar, std::binary_semaphore& go_on) : Bar(bar), GoOn(go_on) {
      bar->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
      // Qt sends EnabledChange after the state has changed, so isEnabled() tells disabling from
      // enabling.
      if (watched == Bar && event->type() == QEvent::EnabledChange && !Bar->isEnabled()) {
        GoOn.release();
      }
      // The event is only watched; returning false lets the bar handle it as usual.
      return false;
    }
    QWidget* Bar;
    std::binary_semaphore& GoOn;
  };

  RecordingInput input;
  WindowReplay replay(input, core::TickTape(tape_.Path(), "ES"), core::Instruments::Get("ES"));
  replay.Driver().Start(
      core::Timeframes::M5,
      ReplayFeedDriver::Time(std::chrono::milliseconds(Utc(kTue, At(14, 30)).toMSecsSinceEpoch())),
      std::nullopt);
  // Without its timer only the bar's candle step plays.
  replay.Driver().Stop();
  // Fed by the step after the replay's own handler, as the window's panels are: the step waits
  // there until the replay is being stopped, and its plain write is ordered before the test's
  // read only by Stop's wait.
  std::binary_semaphore step_feeding{0};
  // The two semaphores form a handshake: step_feeding tells the test that the step has reached the
  // handler, and stopping holds it there until the bar is disabled.
  std::binary_semaphore stopping{0};
  // On the heap so that it can be freed right after Stop; a step still running then would write to
  // freed memory.
  auto last_price = std::make_unique<double>(0);
  // The direct connection runs the handler on the thread that plays the step. A queued one would
  // run it on the test's thread, which blocks in step_feeding.acquire() and would never get there.
  QObject::connect(
      &replay.Driver(), &ReplayFeedDriver::TicksPlayed, &replay.Driver(),
      [&step_feeding, &stopping, fed = last_price.get()](const core::TickBatch& ticks) {
        step_feeding.release();
        stopping.acquire();
        *fed = ticks->back().Price;
      },
      Qt::DirectConnection);
  auto* bar = new ReplayBar(
      replay.Driver(), []() -> const core::Timeframe& { return core::Timeframes::M5; }, [] {});
  replay.SetBar(bar);
  GoOnWhenDisabled go_on(bar, stopping);
  ASSERT_TRUE(bar->isEnabled());
  bar->StepButton()->click();
  // Makes sure the step is in the middle of feeding, so Stop can't run before it has begun.
  step_feeding.acquire();

  // Disabling the bar is what releases the step, so a Stop that waited before disabling it would
  // hang here.
  replay.Stop();
  // The step ends at 14:35, so its last trade is at 14:34:45: 23670 s after the first, index 789,
  // which gives 20039 ticks or 5009.75.
  const int32_t last = (At(14, 34, 45) - kFirstTrade) / kTradeEvery;
  EXPECT_EQ(*last_price, PriceTicksOf(last) * 0.25);
  // As the window's panels and engines go once its replay is stopped.
  last_price.reset();
  EXPECT_TRUE(bar->PendingStep().isFinished());
  // Qt ignores click() on a button whose parent is disabled, so no new step starts and the
  // position stays at 14:35.
  bar->StepButton()->click();
  EXPECT_TRUE(bar->PendingStep().isFinished());
  EXPECT_EQ(replay.Driver().Position().time_since_epoch().count(),
            Utc(kTue, At(14, 35)).toMSecsSinceEpoch());
}

TEST_F(ChartWindowReplayTest, StartingTurnsTheWindowIntoAPausedReplayWithItsBar) {
  ChartWindow& window = StartedWindow();
  ASSERT_NE(window.ReplayFeed(), nullptr);
  ASSERT_NE(window.ReplayTransport(), nullptr);
  EXPECT_TRUE(window.IsReplaying());
  EXPECT_EQ(qobject_cast<QBoxLayout*>(window.layout())->indexOf(window.ReplayTransport()), 2);
  EXPECT_FALSE(window.TickerCombo()->isEnabled());
  EXPECT_TRUE(window.Shield()->isHidden());
  EXPECT_EQ(window.FeedStatusText()->text(), "● Replay ES");
  EXPECT_EQ(window.windowTitle(), "VelmorinCharts · ES · Replay");
  EXPECT_FALSE(window.ReplayFeed()->IsPlaying());
  EXPECT_EQ(window.ReplayFeed()->Position().time_since_epoch().count(),
            Utc(kTue, At(14, 30)).toMSecsSinceEpoch());
  EXPECT_EQ(window.ReplayTransport()->PlayButton()->text().trimmed(), "Reproducir");
  EXPECT_EQ(NewReplaySessions().size(), window.AllTradingPanels().size());
}

TEST_F(ChartWindowReplayTest, ASecondStartOnAReplayingWindowIsIgnored) {
  ChartWindow& window = StartedWindow();
  ReplayFeedDriver* driver = window.ReplayFeed();
  // The QPointer becomes null if the bar is destroyed, which shows a replacement even if the new
  // bar lands on the same address.
  const QPointer<ReplayBar> bar = window.ReplayTransport();
  // Moves to 15:00, so a restart from either start time would show as a changed position.
  driver->StepCandle(core::Timeframes::H1);
  const ReplayFeedDriver::Time position = driver->Position();

  window.StartReplay(core::TickTape(tape_.Path(), "ES"), Utc(kMon, At(14, 30)),
                     Utc(kMon, At(21, 0)));
  EXPECT_EQ(window.ReplayFeed(), driver);
  ASSERT_FALSE(bar.isNull());
  EXPECT_EQ(window.ReplayTransport(), bar.data());
  EXPECT_EQ(window.findChildren<ReplayBar*>().size(), 1);
  EXPECT_EQ(driver->Position(), position);
  EXPECT_EQ(driver->To().time_since_epoch().count(), Utc(kTue, At(21, 0)).toMSecsSinceEpoch());
  EXPECT_EQ(window.windowTitle(), "VelmorinCharts · ES · Replay");
}

TEST_F(ChartWindowReplayTest, ARewindPutsEveryPanelOnANewReplaySessionAtTheStart) {
  ChartWindow& window = StartedWindow();
  const auto first = NewReplaySessions();
  // A step ends at the next boundary of its timeframe: from 14:30 an H1 step plays half an hour,
  // to 15:00.
  window.ReplayFeed()->StepCandle(core::Timeframes::H1);
  EXPECT_EQ(window.ReplayFeed()->Position().time_since_epoch().count(),
            Utc(kTue, At(15, 0)).toMSecsSinceEpoch());

  window.ReplayTransport()->StopButton()->click();
  EXPECT_EQ(window.ReplayFeed()->Position().time_since_epoch().count(),
            Utc(kTue, At(14, 30)).toMSecsSinceEpoch());
  EXPECT_EQ(NewReplaySessions(first).size(), first.size());
}

TEST_F(ChartWindowReplayTest, TheStrategiesAreResetBeforeTheRewindAndRunFastOnTheReplayClock) {
  ChartWindow& window = StartedWindow();
  ASSERT_GE(window.Strategies().size(), 2u);
  std::vector<core::StrongObStrategyManager*> managers;
  for (ChartStrategies* list : window.Strategies()) {
    managers.push_back(list->Attach(core::AutoStrategySettings{}));
    managers.back()->Play();
  }
  window.ReplayFeed()->StepCandle(core::Timeframes::H1);
  EXPECT_EQ(window.ReplayAwareNow(), Utc(kTue, At(15, 0)));
  managers.front()->Tick();
  EXPECT_EQ(managers.front()->TimerIntervalMs(), core::StrongObStrategyManager::FastIntervalMs);

  const QFuture<void> rewound = window.RewindReplay();
  ASSERT_TRUE(test::RunEventsUntil([&] { return rewound.isFinished(); }));
  for (const core::StrongObStrategyManager* manager : managers) {
    // The same manager pointers are used after the rewind, so resetting has to stop the managers
    // without destroying them.
    EXPECT_FALSE(manager->Running());
  }
  EXPECT_EQ(window.ReplayAwareNow(), Utc(kTue, At(14, 30)));
}

TEST_F(ChartWindowReplayTest, ATimeframeChangeGoesOnFromThePositionInTheNewTimeframe) {
  ChartWindow& window = StartedWindow();
  window.ReplayFeed()->StepCandle(core::Timeframes::H1);
  const ReplayFeedDriver::Time position = window.ReplayFeed()->Position();
  window.ChangeTimeframe(core::Timeframes::M1);
  EXPECT_EQ(window.ReplayFeed()->Position(), position);
  EXPECT_EQ(window.FeedStatusText()->text(), "● Replay ES");
  EXPECT_EQ(window.windowTitle(), "VelmorinCharts · ES · Replay");
  // The engine may still show no snapshot or one of the old timeframe. At position 15:00 the last
  // trade played is the one at 14:59:45, so the newest M1 candle opens at 14:59.
  EXPECT_TRUE(test::RunEventsUntil([&] {
    const core::ChartSnapshotPtr latest = window.MainEngine()->Latest();
    return latest && latest->Timeframe == &core::Timeframes::M1 && !latest->Candles.empty() &&
           latest->Candles[latest->Candles.Count() - 1].OpenTime ==
               Utc(kTue, At(14, 59)).toSecsSinceEpoch();
  }));
  // A rewind still goes to the first start.
  window.RewindReplay();
  EXPECT_EQ(window.ReplayFeed()->Position().time_since_epoch().count(),
            Utc(kTue, At(14, 30)).toMSecsSinceEpoch());
}

TEST_F(ChartWindowReplayTest, ATapeChosenInTheLauncherPlaysIntoTheChartAndThePaperSession) {
  QWidget owner;
  ReplayChartLauncher::Services services;
  // Building through NewWindow leaves the launched chart in window_, where the test reaches it and
  // the fixture deletes it.
  services.CreateChart = [this](const std::string& symbol) { return NewWindow(symbol); };
  const QFuture<void> opened = ReplayChartLauncher::OpenAsync(&owner, services);

  auto* dialog = owner.findChild<ReplayLauncherDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->FolderBox()->setText(QString::fromStdString(tape_.Path()));
  dialog->ReloadInstruments();
  ASSERT_EQ(dialog->InstrumentList()->currentText(), "ES");
  dialog->Calendar()->SetRange(QDate(2025, 1, 6), QDate(2025, 1, 7));
  dialog->OpenButton()->click();
  ASSERT_TRUE(test::RunEventsUntil([&] { return opened.isFinished(); }));
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(window_->IsReplaying());
  EXPECT_TRUE(window_->isVisible());
  // 15:30 and 22:00 in Madrid.
  EXPECT_EQ(window_->ReplayFeed()->Position().time_since_epoch().count(),
            Utc(kMon, At(14, 30)).toMSecsSinceEpoch());
  EXPECT_EQ(window_->ReplayFeed()->To().time_since_epoch().count(),
            Utc(kTue, At(21, 0)).toMSecsSinceEpoch());
  // Taken before playing starts, so the quotes checked at the end belong to sessions that were
  // there for the whole run.
  const auto sessions = NewReplaySessions();
  ASSERT_FALSE(sessions.empty());

  ReplayBar* bar = window_->ReplayTransport();
  bar->SpeedList()->setCurrentIndex(bar->SpeedList()->count() - 1);
  bar->PlayButton()->click();
  ASSERT_TRUE(test::RunEventsUntil([&] { return window_->ReplayFeed()->IsFinished(); }));

  // The last trade before the end, 20:59:45 UTC of the second day.
  const int32_t last = (At(20, 59, 45) - kFirstTrade) / kTradeEvery;
  // Index 1559 leaves 9 after division by 50, so the price is 20009 ticks or 5002.25. Playing on
  // to the end of the tape would give index 1679 and 5007.25 instead.
  const double last_price = PriceTicksOf(last) * 0.25;
  // The driver can finish before the engine has caught up. The price alone proves little, as it
  // comes back every 25 minutes, so the candle time is checked too.
  EXPECT_TRUE(test::RunEventsUntil([&] {
    const core::ChartSnapshotPtr latest = window_->MainEngine()->Latest();
    return latest && !latest->Candles.empty() &&
           latest->Candles[latest->Candles.Count() - 1].OpenTime >=
               Utc(kTue, At(20, 55)).toSecsSinceEpoch() &&
           latest->LastPrice == last_price;
  }));
  for (const auto& session : sessions) {
    EXPECT_EQ(session->LastQuote().Bid, last_price);
    EXPECT_EQ(session->LastQuote().Ask, last_price);
  }
  // Brings the button text up to date now, without waiting for the bar to do it.
  bar->Refresh();
  EXPECT_EQ(bar->PlayButton()->text().trimmed(), "Fin del replay");
}

}  // namespace
}  // namespace vc::app
