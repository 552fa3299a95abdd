/*
 * Checks two sources of past candles: ticks saved in a store and bars kept in a history cache.
 * RecordedHistory reads its ticks on a pool thread after Begin and posts the candles once both the
 * read and HistoryArrived have happened, in either order, unless Cancel came first. Its Delivery
 * future shows the outcome: finished, cancelled or still open. OfflineHistory does its work within
 * the call, so its test waits for nothing.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QThreadPool>
#include <thread>

#include "VelmorinCharts.App/feeds/OfflineHistory.h"
#include "VelmorinCharts.App/feeds/RecordedHistory.h"
#include "app/feeds/RecordingInput.h"
#include "support/FutureWait.h"

namespace vc::app {
namespace {

using Event = RecordingInput::Event;

double Now() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }

// The condition is tried before the clock is looked at, so one that already holds succeeds at
// once; otherwise it is tried every 2 ms for about 20 s.
bool PollUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class RecordedHistoryTest : public ::testing::Test {
 protected:
  RecordedHistoryTest() {
    // Two M5 candles of recorded trades an hour ago.
    const double base = std::floor((Now() - 3600) / 300) * 300;
    // base is a multiple of 300, an M5 open, so base + 1 and base + 301 fall into two neighbouring
    // candles.
    store_->Save("ES", std::vector<core::Tick>{{base + 1, 5000, 1}, {base + 301, 5001, 2}});
  }

  // Loads still on the pool hold the store and the recorder: let them end first.
  ~RecordedHistoryTest() override { QThreadPool::globalInstance()->waitForDone(); }

  std::unique_ptr<RecordedHistory> Make() {
    return std::make_unique<RecordedHistory>(store_, core::Instruments::Get("ES"),
                                             core::Timeframes::M5, 1, recorder_, input_);
  }

  // Declared before the store, whose file lies in it, so the directory is removed after the
  // fixture lets go of the store.
  QTemporaryDir dir_;
  std::shared_ptr<storage::TickStore> store_ =
      std::make_shared<storage::TickStore>(dir_.filePath("ticks.sqlite").toStdString());
  std::shared_ptr<storage::TickRecorder> recorder_ =
      std::make_shared<storage::TickRecorder>(store_, "ES");
  RecordingInput input_;
};

TEST_F(RecordedHistoryTest, CandlesArePostedOnceAfterTheFirstHistoryArrival) {
  // A live trade queued while the recorded ticks are read: written after the read, not in it.
  recorder_->Enqueue({Now(), 5002, 7});
  auto history = Make();
  EXPECT_GE(history->StartTime(), Now() - 60);
  history->Begin();
  ASSERT_TRUE(PollUntil([&] { return history->IsLoaded(); }));
  // The read alone posts nothing: the delivery stays open until the history arrives.
  EXPECT_EQ(input_.CountOf(Event::Recorded), 0u);
  EXPECT_FALSE(history->Delivery().isFinished());

  history->HistoryArrived();
  ASSERT_EQ(input_.CountOf(Event::Recorded), 1u);
  const std::vector<core::FootprintCandle> candles = input_.Events().back().Candles;
  ASSERT_EQ(candles.size(), 2u);
  // Only the 2 lots from the store; the queued live trade would have brought its own 7.
  EXPECT_EQ(candles[1].TotalVolume, 2);
  EXPECT_TRUE(history->Delivery().isFinished());
  EXPECT_FALSE(history->Delivery().isCanceled());

  // A second arrival must not post the candles again.
  history->HistoryArrived();
  EXPECT_EQ(input_.CountOf(Event::Recorded), 1u);
  // The released recorder writes the live trade.
  EXPECT_TRUE(PollUntil([&] { return store_->NewestTime("ES") > Now() - 60; }));
}

TEST_F(RecordedHistoryTest, AHistoryArrivingFirstIsDeliveredByTheLoad) {
  auto history = Make();
  history->HistoryArrived();
  history->Begin();
  // The arrival came before the read, so the end of the read is what posts the candles.
  ASSERT_TRUE(test::WaitFinished(history->Delivery()));
  EXPECT_EQ(input_.CountOf(Event::Recorded), 1u);
}

// Cancels at both points where a post is still due: after the read but before the arrival, and
// after the arrival while the read may still run.
TEST_F(RecordedHistoryTest, NothingIsPostedAfterCancellation) {
  auto loaded_first = Make();
  loaded_first->Begin();
  ASSERT_TRUE(PollUntil([&] { return loaded_first->IsLoaded(); }));
  loaded_first->Cancel();
  loaded_first->HistoryArrived();
  EXPECT_TRUE(loaded_first->Delivery().isCanceled());

  auto cancelled_first = Make();
  cancelled_first->HistoryArrived();
  cancelled_first->Begin();
  cancelled_first->Cancel();
  // Waits for the read to end, since a post that ignored the cancellation would come from there.
  ASSERT_TRUE(PollUntil([&] { return cancelled_first->IsLoaded(); }));
  EXPECT_TRUE(cancelled_first->Delivery().isCanceled());
  EXPECT_EQ(input_.CountOf(Event::Recorded), 0u);
}

TEST_F(RecordedHistoryTest, WithoutHistoryTheDeliveryNeverCompletes) {
  auto history = Make();
  history->Begin();
  ASSERT_TRUE(PollUntil([&] { return history->IsLoaded(); }));
  EXPECT_FALSE(history->Delivery().isFinished());
  EXPECT_EQ(input_.CountOf(Event::Recorded), 0u);
}

// An input with one side pane on M15 that writes down what reaches it.
class SidePaneInput : public RecordingInput {
 public:
  std::vector<core::SideHistorySink> SideHistorySinks(const core::Timeframe&) override {
    return {{&core::Timeframes::M15,
             [this](std::vector<core::FootprintCandle> candles) { side_bars += candles.size(); },
             5}};
  }
  // Counts the bars handed to the M15 pane; atomic so that a sink may run on any thread.
  std::atomic<size_t> side_bars{0};
};

TEST(OfflineHistoryTest, PostsTheCachedMainBarsAndOnlySidePanesThatHaveBars) {
  QTemporaryDir dir;
  storage::HistoryCache cache(dir.filePath("history.sqlite").toStdString());
  SidePaneInput input;
  const core::InstrumentPtr es = core::Instruments::Get("ES");
  // No cache and an empty cache give the same result: the default one, with nothing posted.
  EXPECT_EQ(OfflineHistory::Load(nullptr, input, es, core::Timeframes::M5, 2),
            OfflineHistory::Result{});
  EXPECT_EQ(OfflineHistory::Load(&cache, input, es, core::Timeframes::M5, 2),
            OfflineHistory::Result{});
  EXPECT_EQ(input.Count(), 0u);

  // About two hours ago, rounded down to an M5 open, so both bars lie well within the two days
  // asked for.
  const double open = std::floor((Now() - 7200) / 300) * 300;
  const std::vector<core::FootprintCandle> bars = {
      core::FootprintCandle(open, 1, 2, 0.5, 1.5, 0.25),
      core::FootprintCandle(open + 300, 1, 2, 0.5, 1.5, 0.25)};
  cache.Store("ES", "ESH6", core::Timeframes::M5, bars, open, std::nullopt);
  // Outside the depth asked: not shown.
  cache.Store("ES", "ESH6", core::Timeframes::M5,
              std::vector{core::FootprintCandle(open - 3 * 86400, 1, 2, 0.5, 1.5, 0.25)},
              open - 3 * 86400, std::nullopt);

  // The result carries the open time of the newest bar, open + 300, not of the first.
  EXPECT_EQ(OfflineHistory::Load(&cache, input, es, core::Timeframes::M5, 2),
            (OfflineHistory::Result{true, open + 300}));
  ASSERT_EQ(input.CountOf(Event::History), 1u);
  EXPECT_EQ(input.Events().back().Candles.size(), 2u);
  // Only M5 bars were stored, so the M15 pane has none and its sink gets nothing.
  EXPECT_EQ(input.side_bars.load(), 0u);
}

}  // namespace
}  // namespace vc::app
