/*
 * Runs the tick back-fill against a made-up market and a real store in a temporary folder, with
 * the clock fixed. The back-filler asks the source for page after page of trades, saves them to
 * the store and hands the resulting candles to a callback. The tests then compare three traces:
 * the start times asked for, the trades stored and the volume of the candles. Several tests act
 * from a hook inside a request, to stop the run or change the store at an exact point. The last
 * one covers the thread that holds the run back until the recorded history has been delivered.
 */
#include <gtest/gtest.h>

#include <QPromise>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "VelmorinCharts.App/feeds/BackfillThread.h"
#include "VelmorinCharts.App/feeds/TickBackfiller.h"
#include "core/util/AppLog.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

// In seconds since 1970: 2023-11-14 22:13:20 UTC, which is where the 22:13 in the expected log
// lines comes from.
constexpr double kNow = 1'700'000'000;
constexpr double kDay = 86400;

// Market and Backfiller hand out callbacks that hold `this`, so whatever they return must not
// outlive the fixture.
class TickBackfillerTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the log is shut down while its temporary folder
  // still exists.
  ~TickBackfillerTest() override { core::AppLog::Shutdown(); }

  // A source playing a market that traded at the given times: up to `page` trades from the
  // asked second on. `before` runs first, on the run's thread.
  core::TickBatchSource Market(std::vector<double> times, size_t page,
                               std::function<void(double)> before = {}) {
    // The page below takes the first matches it meets, which are the earliest ones only if the
    // times are sorted.
    std::sort(times.begin(), times.end());
    return [this, times = std::move(times), page, before](double from, std::stop_token) {
      {
        // The lock ends with this block, so gate_ is not held while the hook runs.
        std::lock_guard lock(gate_);
        asked_.push_back(from);
      }
      // The page is still returned after the hook, so a stop requested in it takes effect after
      // this page and not before it.
      if (before) before(from);
      std::vector<core::Tick> ticks;
      for (double time : times) {
        // Each trade has size 1, which makes a candle volume equal to a number of trades.
        if (time >= from && ticks.size() < page) ticks.push_back({time, 5000, 1});
      }
      return ticks;
    };
  }

  // The recording callback adds up the volume of the five-minute candles, so recorded_volume_
  // counts the trades that went through the back-filler, not those saved straight to the store.
  TickBackfiller Backfiller(int days, core::TickBatchSource source) {
    return TickBackfiller(
        store_, core::Instruments::Get("ES"), days, std::move(source),
        {{&core::Timeframes::M5,
          [this](std::vector<core::FootprintCandle> candles) {
            std::lock_guard lock(gate_);
            for (const auto& candle : candles) recorded_volume_ += candle.TotalVolume;
          }}},
        [this](const std::string& text) {
          std::lock_guard lock(gate_);
          statuses_.push_back(text);
        },
        [] { return kNow; });
  }

  std::vector<double> StoredTimes() const {
    std::vector<double> times;
    for (const core::Tick& tick : store_->Load("ES", 0, 4e9)) times.push_back(tick.Timestamp);
    return times;
  }

  // Declared before store_, so the store is destroyed first and the folder with its file is
  // removed afterwards.
  QTemporaryDir dir_;
  std::shared_ptr<storage::TickStore> store_ =
      std::make_shared<storage::TickStore>(dir_.filePath("ticks.sqlite").toStdString());
  // Guards the three members below, which the callbacks change on the thread of the run.
  std::mutex gate_;
  std::vector<double> asked_;
  std::vector<std::string> statuses_;
  double recorded_volume_ = 0;
};

TEST_F(TickBackfillerTest, EachTradeIsStoredOnceAcrossPagesWindowsAndRuns) {
  const double base = kNow - kDay;  // where the recent gap starts with nothing stored
  const std::vector<double> market = {base + 100.5, base + 101.1, base + 101.2,
                                      base + 101.3, base + 200.5, base + 300.5};
  // Meanwhile another chart of the symbol stored a trade of second base + 200.
  bool stored_elsewhere = false;
  // With pages of three, the first one ends at base + 101.2, in the middle of a second; base +
  // 101.3 must come with the next page without the other two being stored twice.
  auto source = Market(market, 3, [&](double from) {
    if (from > base + 101 && !stored_elsewhere) {
      stored_elsewhere = true;
      store_->Save("ES", std::vector<core::Tick>{{base + 200.7, 5000, 1}});
    }
  });
  Backfiller(2, source).Run(kNow - 10, {});

  const std::vector<double> first_run = {base + 100.5, base + 101.1, base + 101.2,
                                         base + 101.3, base + 200.7, base + 300.5};
  EXPECT_EQ(StoredTimes(), first_run);
  // Six market trades less the one at base + 200.5, whose second was already stored by then. The
  // trade at base + 200.7 went straight to the store and is not counted.
  EXPECT_EQ(recorded_volume_, 5);
  // The earlier day ends where the recent gap begins, so the gap is asked for once.
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), base), 1);
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), base - kDay), 1);
  EXPECT_EQ(statuses_.back(), "");

  Backfiller(2, source).Run(kNow - 10, {});
  EXPECT_EQ(StoredTimes(), first_run);
}

TEST_F(TickBackfillerTest, AnInternalHoleStartsAfterTheSecondOfTheTradeBeforeIt) {
  const double before = kNow - 20000.25;
  const double after = kNow - 5000;
  store_->Save("ES", std::vector<core::Tick>{{before, 5000, 1}, {after, 5000, 1}});
  // before - 0.1 and before + 0.1 trade in the second of `before`, which is stored already.
  Backfiller(1, Market({before - 0.1, before + 0.1, kNow - 10000}, 1000)).Run(after - 1, {});
  EXPECT_EQ(StoredTimes(), (std::vector<double>{before, kNow - 10000, after}));
  // kNow - 20000.25 rounds down to kNow - 20001, so the hole is asked for from kNow - 20000 on.
  EXPECT_NE(std::find(asked_.begin(), asked_.end(), std::floor(before) + 1), asked_.end());
}

TEST_F(TickBackfillerTest, TheRecentGapStartsAfterTheLastLiveTradeTheStoreDoesNotHaveYet) {
  store_->Save("ES", std::vector<core::Tick>{{kNow - 900, 5000, 1}});
  // The chart had live trades up to kNow - 300; the recording of them is not saved yet.
  Backfiller(1, Market({kNow - 600, kNow - 300, kNow - 120}, 100)).Run(kNow - 60, {}, kNow - 300);
  ASSERT_FALSE(asked_.empty());
  // One second after the last live trade. Counting from the stored trade at kNow - 900 would
  // record the trades at kNow - 600 and kNow - 300 again.
  EXPECT_EQ(asked_.front(), kNow - 299);
  EXPECT_EQ(recorded_volume_, 1) << "only the trade after the live ones";
}

TEST_F(TickBackfillerTest, AnIncompleteEarlierWindowIsDroppedWhileTheRecentGapKeepsItsBatches) {
  const std::string log = core::AppLog::Configure(dir_.filePath("logs").toStdString());
  const double oldest = kNow - 3 * kDay;
  store_->Save("ES", std::vector<core::Tick>{{oldest, 5000, 1}});
  std::stop_source stop;
  // The recent gap [now - 1 d, now - 10) comes whole; the earlier day is stopped on its second
  // request.
  std::vector<double> market = {kNow - kDay + 10.5, kNow - kDay + 20.5};
  for (int i = 1; i <= 4; ++i) market.push_back(oldest - kDay + i * 10.5);
  auto source = Market(market, 2, [&](double from) {
    // The earlier day has trades 10.5, 21, 31.5 and 42 seconds after its start. Its first request
    // starts at 0 and doesn't match; the second starts past 11 and does. The recent gap lies after
    // `oldest`, so its requests never match.
    if (from < oldest && from > oldest - kDay + 11) stop.request_stop();
  });
  Backfiller(5, source).Run(kNow - 10, stop.get_token());

  EXPECT_EQ(StoredTimes(), (std::vector<double>{oldest, kNow - kDay + 10.5, kNow - kDay + 20.5}));
  // The dropped trades must not reach the candles either, so just the two of the recent gap count.
  EXPECT_EQ(recorded_volume_, 2);
  const std::vector<std::string> lines = test::ReadLogLines(log);
  EXPECT_EQ(test::CountLinesWith(lines,
                                 "Relleno de ticks ES 1/3 (2023-11-13 22:13-2023-11-14 "
                                 "22:13 UTC): 2 ticks en 5 peticiones, completo, guardado"),
            1);
  // The first page brings 10.5 and 21, the second repeats 21 and adds 31.5: three ticks in two
  // requests.
  EXPECT_EQ(test::CountLinesWith(lines,
                                 "Relleno de ticks ES 2/3 (2023-11-10 22:13-2023-11-11 "
                                 "22:13 UTC): 3 ticks en 2 peticiones, incompleto, "
                                 "descartado por incompleto"),
            1);
  // After the stop the third window is not even begun.
  EXPECT_EQ(test::CountLinesWith(lines, "Relleno de ticks ES 3/3"), 0);
}

TEST_F(TickBackfillerTest, ARecentGapStoppedHalfWayKeepsWhatArrived) {
  std::stop_source stop;
  const double base = kNow - kDay;
  // The stop comes during the second request, whose page still arrives. That page repeats base +
  // 2.5, so two pages of two give three trades.
  auto source = Market({base + 1.5, base + 2.5, base + 3.5, base + 4.5}, 2, [&](double from) {
    if (from > base) stop.request_stop();
  });
  Backfiller(1, source).Run(kNow - 10, stop.get_token());
  // The stop is seen before the third request: the first two pages are stored.
  EXPECT_EQ(StoredTimes(), (std::vector<double>{base + 1.5, base + 2.5, base + 3.5}));
}

TEST_F(TickBackfillerTest, AFailingSourceEndsTheRunWithItsMessage) {
  Backfiller(1, [](double, std::stop_token) -> std::vector<core::Tick> {
    throw std::runtime_error("sin datos");
  }).Run(kNow - 10, {});
  // The exception does not leave Run; its text becomes the one status reported.
  EXPECT_EQ(statuses_, std::vector<std::string>{"Relleno de ticks interrumpido: sin datos"});
}

TEST_F(TickBackfillerTest, TheThreadRunsOnceTheRecordedHistoryIsDeliveredAndNotWhenCancelled) {
  auto make = [&] {
    return std::make_shared<TickBackfiller>(Backfiller(1, Market({kNow - kDay + 1.5}, 10)));
  };
  QPromise<void> delivery;
  delivery.start();
  BackfillThread waiting(make(), delivery.future(), kNow - 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(StoredTimes().empty());
  delivery.finish();
  // Polls instead of sleeping for a fixed time, so a normal run goes on as soon as the thread is
  // done.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!waiting.IsFinished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(waiting.IsFinished());
  EXPECT_EQ(StoredTimes().size(), 1u);

  QPromise<void> cancelled;
  cancelled.start();
  // The future ends up finished as well as cancelled, and the thread has to tell this from a real
  // delivery.
  cancelled.future().cancel();
  cancelled.finish();
  // The first thread has finished, so no lock is needed; from here on a request can only come from
  // the two threads below.
  asked_.clear();
  { BackfillThread never(make(), cancelled.future(), kNow - 10); }
  {
    QPromise<void> pending;
    pending.start();
    // Declared after `pending`, so it is destroyed first and its wait ends by the stop request,
    // not by the promise going away.
    BackfillThread stopped(make(), pending.future(), kNow - 10);
  }  // the stop request ends the wait
  EXPECT_TRUE(asked_.empty());
}

}  // namespace
}  // namespace vc::app
