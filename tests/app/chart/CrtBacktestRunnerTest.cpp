/*
 * Exercises the runner that back-tests a chart snapshot on a pool thread, with a fake back-test in
 * place of the real one. A test hands over snapshots through Request, waits until the global
 * thread pool is idle, then reads how many runs started, how many completed and which result is
 * shown. The fake numbers its runs and returns that number as the result, so an expected value of
 * 3 means that the third run's result is on display. Where a test needs requests to arrive during
 * a run, it shuts the fake's gate first and waits for Started before going on.
 */
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "VelmorinCharts.App/chart/CrtBacktestRunner.h"
#include "core/marketdata/Instrument.h"
#include "support/CapturedLog.h"
#include "support/Polling.h"
#include "support/TestCandles.h"

namespace vc::app {
namespace {

// Lies on a whole minute (28,333,334 x 60), so the M1 candles built from it open on minute
// boundaries.
constexpr double kFirstOpen = 1'700'000'040;

// A chart of `count` M1 candles whose last one reaches `high` and `low` and ends at `close`.
core::ChartSnapshotPtr Snapshot(const std::string& symbol, int count, double high = 5002,
                                double low = 4998, double close = 5000.5) {
  std::vector<test::CandleBar> bars;
  // With a count of 10 the last candle opens at kFirstOpen + 540. The other nine are identical, so
  // two charts of equal length differ only in the last candle's high, low and close.
  for (int i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    bars.push_back({kFirstOpen + 60.0 * i, 5000, last ? high : 5001, last ? low : 4999,
                    last ? close : 5000.5});
  }
  auto snapshot = std::make_shared<core::ChartSnapshot>();
  snapshot->Instrument = core::Instruments::Get(symbol);
  snapshot->Timeframe = &core::Timeframes::M1;
  snapshot->Candles = test::MakeCandles(bars);
  return snapshot;
}

// The back-test of the runner under test: counts its runs, notes the snapshot of each and what
// the runner showed when it started, and holds runs while its gate is shut. A run's result
// carries the run's number in WindowBars; a run can be made to throw.
class FakeBacktest {
 public:
  // Both callbacks capture this, so the fake has to outlive every run. The fixture ensures that by
  // waiting for the pool in TearDown.
  std::shared_ptr<CrtBacktestRunner> Runner() {
    runner_ = CrtBacktestRunner::Create(
        [this] { ++completed_; },
        [this](const core::ChartSnapshot& snapshot, const core::CrtSettings&,
               const storage::TickStore&) { return Run(snapshot); });
    return runner_;
  }

  void Shut() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  // The lock is released before the notification, so a woken run can take the mutex at once.
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // Arms one failure: the next run to pass the gate takes the thrower out and calls it, and later
  // runs succeed again.
  void ThrowNext(std::function<void()> thrower) {
    std::lock_guard lock(mutex_);
    thrower_ = std::move(thrower);
  }
  // Counts a run as soon as it begins, even while it is held at the gate, which is what lets a
  // test wait for a run to be under way.
  int Started() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(seen_.size());
  }
  std::vector<const core::ChartSnapshot*> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<std::optional<core::CrtBacktestResult>> ShownAtStart() {
    std::lock_guard lock(mutex_);
    return shown_at_start_;
  }
  int Completed() const { return completed_; }

 private:
  // Runs on a pool thread. It records the run first, then waits at the gate, then throws or
  // returns its number. Since a failing run is recorded too, it uses up a number: after a failed
  // second run the next result is 3.
  core::CrtBacktestResult Run(const core::ChartSnapshot& snapshot) {
    // Read before the fake's own mutex is taken, so no call into the runner is made while holding
    // it.
    const std::optional<core::CrtBacktestResult> shown = runner_->Result();
    std::unique_lock lock(mutex_);
    seen_.push_back(&snapshot);
    shown_at_start_.push_back(shown);
    // Waiting gives the mutex back, so Started, Seen and Open still work from the test thread
    // while the run is held.
    opened_.wait(lock, [this] { return open_; });
    // The exchange empties thrower_ before the call, so the exception is raised once, and the
    // unique_lock frees the mutex as it unwinds.
    if (thrower_) std::exchange(thrower_, nullptr)();
    core::CrtBacktestResult result;
    result.WindowBars = static_cast<int32_t>(seen_.size());
    return result;
  }

  std::shared_ptr<CrtBacktestRunner> runner_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  std::function<void()> thrower_;
  // Addresses for comparison only. They keep nothing alive, so a test compares them with a
  // snapshot it still holds itself.
  std::vector<const core::ChartSnapshot*> seen_;
  std::vector<std::optional<core::CrtBacktestResult>> shown_at_start_;
  // Atomic because the completion callback increments it without taking mutex_ while the test
  // thread may read it.
  std::atomic<int> completed_{0};
};

class CrtBacktestRunnerTest : public ::testing::Test {
 protected:
  // The gate is opened first. A test that stopped early with it shut would otherwise leave a run
  // blocked, and the wait would last its full 30 seconds and fail.
  void TearDown() override {
    fake_.Open();
    WaitIdle();
  }
  // Every run started so far has ended.
  static void WaitIdle() { ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30'000)); }
  void Request(const core::ChartSnapshotPtr& snapshot,
               const core::CrtSettings& settings = core::CrtSettings{}) {
    runner_->Request(snapshot, settings, store_);
  }
  std::optional<int32_t> ResultRun() const {
    const auto result = runner_->Result();
    return result ? std::optional<int32_t>(result->WindowBars) : std::nullopt;
  }

  QTemporaryDir dir_;
  // Members are built in this order: the store needs the directory, and runner_ needs fake_.
  // Destruction goes the other way, so the fixture drops its store before the directory is
  // removed.
  std::shared_ptr<const storage::TickStore> store_ = std::make_shared<const storage::TickStore>(
      QDir(dir_.path()).filePath("ticks.sqlite").toStdString());
  FakeBacktest fake_;
  std::shared_ptr<CrtBacktestRunner> runner_ = fake_.Runner();
};

// The second request may arrive during the first run or just after it, and the third surely
// arrives after it. An unchanged snapshot must not start a run in either case.
TEST_F(CrtBacktestRunnerTest, TwoFramesOfOneSnapshotRunOnce) {
  const auto snapshot = Snapshot("ES", 10);
  Request(snapshot);
  Request(snapshot);
  WaitIdle();
  Request(snapshot);
  WaitIdle();
  EXPECT_EQ(fake_.Started(), 1);
  EXPECT_EQ(fake_.Completed(), 1);
  EXPECT_EQ(ResultRun(), 1);
}

// Only the last candle's range and the number of candles matter, not its close. The count of runs
// goes 1, still 1 after the close of 5001.75 inside 4998 to 5002, 2 with the high of 5002.25, 3
// with the low of 4997.75 and 4 with the eleventh candle.
TEST_F(CrtBacktestRunnerTest, ATradeInsideTheFormingRangeStartsNothingAndANewHighARun) {
  Request(Snapshot("ES", 10, 5002, 4998));
  WaitIdle();
  Request(Snapshot("ES", 10, 5002, 4998, 5001.75));  // a trade inside the range
  WaitIdle();
  EXPECT_EQ(fake_.Started(), 1);
  const auto higher = Snapshot("ES", 10, 5002.25, 4998);
  Request(higher);
  WaitIdle();
  ASSERT_EQ(fake_.Started(), 2);
  EXPECT_EQ(fake_.Seen()[1], higher.get());
  Request(Snapshot("ES", 10, 5002.25, 4997.75));  // a new low
  WaitIdle();
  Request(Snapshot("ES", 11, 5002.25, 4997.75));  // a candle closed
  WaitIdle();
  EXPECT_EQ(fake_.Started(), 4);
}

TEST_F(CrtBacktestRunnerTest, ASettingOfTheBacktestMakesANewKeyAndAnotherSettingDoesNot) {
  const auto snapshot = Snapshot("ES", 10);
  const core::CrtSettings defaults;
  const std::string key = CrtBacktestRunner::KeyOf(*snapshot, defaults);
  core::CrtSettings drawing = defaults;
  drawing.ShowZones = false;
  drawing.ShowPending = false;
  EXPECT_EQ(CrtBacktestRunner::KeyOf(*snapshot, drawing), key);
  // Each copy differs from the defaults in exactly one field, so a failure names the setting that
  // is absent from the key.
  std::vector<core::CrtSettings> changed(5, defaults);
  changed[0].LookbackBars = 50;
  changed[1].RiskRewardRatio = 2;
  changed[2].TrendOnly = true;
  changed[3].RthStart = "08:30";
  changed[4].RthEnd = std::nullopt;
  for (const core::CrtSettings& settings : changed) {
    EXPECT_NE(CrtBacktestRunner::KeyOf(*snapshot, settings), key) << core::ToString(settings);
  }
}

// The smallest chart that is run lies above two candles; below that the request is dropped and the
// result stays empty.
TEST_F(CrtBacktestRunnerTest, TwoCandlesOrFewerAreNotBacktested) {
  Request(Snapshot("ES", 2));
  WaitIdle();
  EXPECT_EQ(fake_.Started(), 0);
  EXPECT_FALSE(runner_->Result().has_value());
}

TEST_F(CrtBacktestRunnerTest, FiveRequestsDuringARunGiveOneMoreRunWithTheFifth) {
  fake_.Shut();
  Request(Snapshot("ES", 10));
  // The first run must be inside the fake before more requests are made. Otherwise they could
  // replace the first request before it started, and the number of runs would depend on timing.
  ASSERT_TRUE(test::Eventually([&] { return fake_.Started() == 1; }));
  core::ChartSnapshotPtr fifth;
  for (int i = 1; i <= 5; ++i) {
    // The highs go from 5002.25 to 5003.25, so each of the five requests has a key of its own and
    // none is dropped as a repeat.
    fifth = Snapshot("ES", 10, 5002 + 0.25 * i);
    Request(fifth);
  }
  fake_.Open();
  WaitIdle();
  ASSERT_EQ(fake_.Started(), 2);
  EXPECT_EQ(fake_.Seen()[1], fifth.get());
  EXPECT_EQ(fake_.Completed(), 2);
  EXPECT_EQ(ResultRun(), 2);
}

// The second ES run is held at the gate while the chart changes to NQ, so it finishes for a chart
// no longer shown. Its result, number 2, must be discarded: the NQ run sees an empty result when
// it starts and then delivers number 3.
TEST_F(CrtBacktestRunnerTest, AnotherSymbolShowsTheComputingStateAtOnceAndNeverTheOldResult) {
  Request(Snapshot("ES", 10));
  WaitIdle();
  ASSERT_EQ(ResultRun(), 1);

  fake_.Shut();
  Request(Snapshot("ES", 11));  // runs and waits
  ASSERT_TRUE(test::Eventually([&] { return fake_.Started() == 2; }));
  Request(Snapshot("NQ", 10));
  EXPECT_FALSE(runner_->Result().has_value()) << "the new chart has no result yet";
  fake_.Open();
  WaitIdle();
  ASSERT_EQ(fake_.Started(), 3);
  EXPECT_FALSE(fake_.ShownAtStart()[2].has_value()) << "the old chart's run filled the box";
  EXPECT_EQ(ResultRun(), 3);
}

// A failed run still calls the completion callback, so Completed reaches 2 while the displayed
// result stays that of run 1.
TEST_F(CrtBacktestRunnerTest, AStorageErrorKeepsThePreviousResultAndStillCompletes) {
  Request(Snapshot("ES", 10));
  WaitIdle();
  test::CapturedLog log;
  fake_.ThrowNext([] { throw SQLite::Exception("database disk image is malformed", 11); });
  Request(Snapshot("ES", 11));
  WaitIdle();
  EXPECT_EQ(fake_.Completed(), 2);
  EXPECT_EQ(ResultRun(), 1);
  EXPECT_EQ(log.Count("database disk image is malformed"), 1);
}

TEST_F(CrtBacktestRunnerTest, AnyOtherFailureIsLoggedKeepsTheResultAndLetsTheNextRequestRun) {
  Request(Snapshot("ES", 10));
  WaitIdle();
  test::CapturedLog log;
  fake_.ThrowNext([] { throw std::logic_error("fallo inesperado"); });
  Request(Snapshot("ES", 11));
  WaitIdle();
  EXPECT_EQ(fake_.Completed(), 2);
  EXPECT_EQ(ResultRun(), 1);
  EXPECT_EQ(log.Count("ERROR"), 1);
  EXPECT_EQ(log.Count("fallo inesperado"), 1);

  // Shows that the failure did not leave the runner marked as busy. The result jumps from 1 to 3
  // because the failed run took number 2.
  Request(Snapshot("ES", 12));
  WaitIdle();
  EXPECT_EQ(fake_.Completed(), 3);
  EXPECT_EQ(ResultRun(), 3);
}

}  // namespace
}  // namespace vc::app
