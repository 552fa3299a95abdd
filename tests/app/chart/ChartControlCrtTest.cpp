/*
 * Checks the statistics box of the CRT back-test: when it exists, what it says while a run is
 * under way, and that a finished run repaints the chart. The runs happen on the global thread
 * pool, so a substitute back-test with a gate lets a test hold one in the middle and look at the
 * chart meanwhile. The usual order is to hand over the function, the settings and the tick store,
 * shut the gate, ask for the box and then open the gate.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "app/chart/ChartEngineFixture.h"
#include "support/FutureWait.h"
#include "support/Polling.h"

namespace vc::app {
namespace {

// A back-test that ends with a loss of `net_r` R, held while its gate is shut.
class HeldBacktest {
 public:
  explicit HeldBacktest(double net_r = -2) : net_r_(net_r) {}

  // The returned function captures this object, so the object must outlive every run started with
  // it.
  CrtBacktestRunner::Backtest Function() {
    return [this](const core::ChartSnapshot&, const core::CrtSettings&, const storage::TickStore&) {
      std::unique_lock lock(mutex_);
      ++started_;
      // Waiting releases the mutex, so Started, Shut and Open stay callable during a held run. The
      // predicate also lets a run pass at once if the gate is already open.
      opened_.wait(lock, [this] { return open_; });
      core::CrtBacktestResult result;
      result.WindowBars = 20;
      result.Losses = 1;
      result.NetR = net_r_;
      ++finished_;
      return result;
    };
  }
  void Shut() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    // Notified after the lock is released, so a woken run need not wait for this thread to give up
    // the mutex.
    opened_.notify_all();
  }
  int Started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  int Finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }

 private:
  const double net_r_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int started_ = 0;
  int finished_ = 0;
};

// The member order matters: the control is destroyed before the back-test it calls, and the
// temporary directory outlives the fixture's own reference to the store whose path lies in it.
class ChartControlCrtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_.resize(700, 400);
    control_.Attach(test::EngineWithCandles(20));
  }
  void TearDown() override {
    // The gate opens first, because a run still held would keep the pool busy until the wait times
    // out.
    backtest_.Open();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30'000));
  }
  std::shared_ptr<const core::CrtStatsHud> Stats() {
    return control_.CurrentCrtStats(control_.Engine()->Latest());
  }

  QTemporaryDir dir_;
  std::shared_ptr<const storage::TickStore> store_ = std::make_shared<const storage::TickStore>(
      QDir(dir_.path()).filePath("ticks.sqlite").toStdString());
  HeldBacktest backtest_;
  FootprintChartControl control_;
};

TEST_F(ChartControlCrtTest, StatisticsShowOnlyWithCrtSettingsThatAskForThem) {
  EXPECT_EQ(Stats(), nullptr) << "no CRT indicator";
  core::CrtSettings hidden;
  hidden.ShowStats = false;
  control_.SetCrt(hidden);
  EXPECT_EQ(Stats(), nullptr);

  // Default settings ask for the box, but no tick store has been handed over, so it explains why
  // nothing can be simulated.
  control_.SetCrt(core::CrtSettings{});
  const auto stats = Stats();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(*stats, (core::CrtStatsHud{{"CRT por ticks", "Sin ticks grabados: no se puede simular"},
                                       std::nullopt}));
  EXPECT_EQ(Stats(), stats) << "an unchanged box is the same object";
}

TEST_F(ChartControlCrtTest, TheBoxShowsTheComputingTextUntilTheRunEndsThenItsLinesAndRepaints) {
  control_.SetCrtBacktest(backtest_.Function());
  control_.SetCrt(core::CrtSettings{});
  control_.SetRecordedTicks(store_);
  // Shut before the box is first requested, so the run cannot finish before the computing text has
  // been checked.
  backtest_.Shut();
  const auto computing = Stats();
  ASSERT_NE(computing, nullptr);
  EXPECT_EQ(*computing, (core::CrtStatsHud{{"CRT por ticks", "Calculando con los ticks grabados…"},
                                           std::nullopt}));
  ASSERT_TRUE(vc::test::Eventually([&] { return backtest_.Started() == 1; }));
  EXPECT_EQ(Stats(), computing) << "the same frame input while the run goes on";

  // Drops the repaint requests counted so far, so that the loop below sees those made once the
  // gate is open.
  RenderLoad::Take();
  backtest_.Open();
  ASSERT_TRUE(vc::test::RunEventsUntil([&] {
    const auto period = RenderLoad::Take();
    for (const auto& [origin, count] : period.RequestsByOrigin) {
      if (origin == FootprintChartControl::RepaintCrtStatistics) return true;
    }
    return false;
  })) << "the finished run repaints the chart";
  const auto done = Stats();
  // Mirrors the values HeldBacktest returns: one loss and -2 R, which also makes the box not
  // positive.
  core::CrtBacktestResult expected;
  expected.WindowBars = 20;
  expected.Losses = 1;
  expected.NetR = -2;
  EXPECT_EQ(done->Lines, expected.Lines());
  EXPECT_EQ(done->Positive, false);
  EXPECT_EQ(backtest_.Started(), 1) << "frames of the same snapshot run once";
}

TEST_F(ChartControlCrtTest, AControlDestroyedDuringARunIsNotTouchedByIt) {
  auto control = std::make_unique<FootprintChartControl>();
  control->resize(700, 400);
  control->Attach(test::EngineWithCandles(20));
  control->SetCrtBacktest(backtest_.Function());
  control->SetCrt(core::CrtSettings{});
  control->SetRecordedTicks(store_);
  backtest_.Shut();
  // Painting the chart requests the statistics, which starts the run without calling Stats.
  control->grab();
  ASSERT_TRUE(vc::test::Eventually([&] { return backtest_.Started() == 1; }));
  // The control goes away while its run is held at the gate, so the run ends with no control left
  // to report to.
  control.reset();
  backtest_.Open();
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30'000));
  EXPECT_EQ(backtest_.Finished(), 1);
  QCoreApplication::processEvents();  // the posted repaint finds no control
}

}  // namespace
}  // namespace vc::app
