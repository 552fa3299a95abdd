#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/marketdata/ChartEngine.h"
#include "core/util/Errors.h"
#include "support/TimeZoneGuard.h"

namespace vc::core {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kT0 = 1'700'000'040;  // a minute boundary

InstrumentPtr Es() { return Instruments::Get("ES"); }

Tick Trade(double time, double price, double size = 1, std::optional<double> bid = std::nullopt,
           std::optional<double> ask = std::nullopt) {
  return Tick{time, price, size, bid, ask};
}

ChartSnapshotPtr Flush(ChartEngine& engine) {
  QFuture<ChartSnapshotPtr> future = engine.FlushAsync();
  future.waitForFinished();
  return future.result();
}

// One history candle per minute from kT0, with volume at its close.
std::vector<FootprintCandle> MinuteCandles(int count, double first = kT0) {
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < count; ++i) {
    FootprintCandle candle(first + 60.0 * i, 100, 101, 99, 100, 0.25);
    candle.AddLevelVolume(400, 2, 1);
    candles.push_back(std::move(candle));
  }
  return candles;
}

// Counts publications seen on the engine thread and when they happened.
struct PublicationLog {
  explicit PublicationLog(ChartEngine& engine) {
    QObject::connect(&engine, &ChartEngine::Published, [this](ChartSnapshotPtr snapshot) {
      std::lock_guard lock(gate);
      times.push_back(Clock::now());
      revisions.push_back(snapshot->Revision);
      last = snapshot;
    });
  }
  ChartSnapshotPtr Last() {
    std::lock_guard lock(gate);
    return last;
  }
  size_t Count() {
    std::lock_guard lock(gate);
    return times.size();
  }
  bool WaitForCount(size_t count, std::chrono::milliseconds limit = 10s) {
    const auto deadline = Clock::now() + limit;
    while (Count() < count) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::mutex gate;
  std::vector<Clock::time_point> times;
  std::vector<int64_t> revisions;
  ChartSnapshotPtr last;
};

TEST(ChartEngineTest, ANewEngineShowsTheEmptySnapshotAndPublishesNothing) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  PublicationLog log(engine);
  const ChartSnapshotPtr latest = engine.Latest();
  EXPECT_EQ(latest->Revision, 0);
  EXPECT_EQ(latest->Instrument->Symbol, "ES");
  EXPECT_EQ(latest->Timeframe, &Timeframes::M1);
  EXPECT_EQ(latest->Candles.Count(), 0);
  EXPECT_FALSE(latest->Hud);
  EXPECT_FALSE(latest->RangeProfiles);
  EXPECT_TRUE(latest->Ranges().empty());
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_EQ(engine.Latest(), latest);
}

TEST(ChartEngineTest, FlushesPublishWithConsecutiveRevisions) {
  ChartEngine engine(Es(), Timeframes::M1, 1000);
  const ChartSnapshotPtr first = Flush(engine);
  const ChartSnapshotPtr second = Flush(engine);
  EXPECT_EQ(first->Revision, 1);
  EXPECT_EQ(second->Revision, 2);
  EXPECT_EQ(engine.Latest(), second);
  EXPECT_TRUE(second->RangeProfiles);  // present in every publication
  EXPECT_TRUE(second->Overlays.empty());
}

// Work attached to a flush must never hold up the engine's inbox.
TEST(ChartEngineTest, FlushContinuationsNeverRunOnTheEngineThread) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  std::promise<std::thread::id> engine_thread;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  QObject::connect(&engine, &ChartEngine::Published, [&](ChartSnapshotPtr) {
    if (!first.exchange(false)) return;
    engine_thread.set_value(std::this_thread::get_id());
    released.wait();  // so the continuation below is attached before the flush is applied
  });
  engine.PostTick(Trade(kT0, 100));
  const std::thread::id engine_id = engine_thread.get_future().get();
  std::promise<std::thread::id> continued;
  QFuture<void> after = engine.FlushAsync().then(
      [&continued](ChartSnapshotPtr) { continued.set_value(std::this_thread::get_id()); });
  release.set_value();
  EXPECT_NE(continued.get_future().get(), engine_id);
  after.waitForFinished();
}

TEST(ChartEngineTest, WithIntervalZeroEveryChangePublishesAtOnce) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  PublicationLog log(engine);
  engine.PostTick(Trade(kT0 + 1, 100, 2, 99.75, 100));
  ASSERT_TRUE(log.WaitForCount(1));
  const ChartSnapshotPtr latest = engine.Latest();
  EXPECT_EQ(latest->Revision, 1);
  ASSERT_EQ(latest->Candles.Count(), 1);
  EXPECT_EQ(latest->Candles.ClosedCount(), 0);  // the one candle is the forming one
  EXPECT_EQ(latest->Candles.Live()->TotalVolume, 2);
  EXPECT_EQ(latest->LastPrice, 100);
  EXPECT_EQ(latest->Bid, 99.75);
  EXPECT_EQ(latest->Ask, 100);
  ASSERT_TRUE(latest->Hud);
  EXPECT_EQ((*latest->Hud->Labels)[0], "M1");

  engine.PostQuote(100, 100.25);
  ASSERT_TRUE(log.WaitForCount(2));
  EXPECT_EQ(engine.Latest()->Bid, 100);
  EXPECT_EQ(engine.Latest()->Ask, 100.25);
}

TEST(ChartEngineTest, TheHudReadsTheTimeOfTheEnginesClock) {
  const test::TimeZoneGuard utc("UTC");
  struct Case {
    double now;
    bool warning;
  };
  // 2025-03-12 08:56 UTC, four minutes before a session opens, and noon of that day.
  for (const Case c : {Case{1'741'769'760, true}, Case{1'741'780'800, false}}) {
    ChartEngine engine(Es(), Timeframes::M1, 0, nullptr, [&c] { return c.now; });
    engine.PostTick(Trade(kT0 + 1, 100));
    const ChartSnapshotPtr snapshot = Flush(engine);
    ASSERT_TRUE(snapshot->Hud);
    EXPECT_EQ(snapshot->Hud->SessionWarning, c.warning) << c.now;
  }
}

TEST(ChartEngineTest, ThePublishIntervalSetLaterIsAtLeastOneMillisecond) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  EXPECT_EQ(engine.PublishInterval(), 0ms);  // the diagnostic modes publish at once
  for (const auto& [ms, expected] : {std::pair{0, 1ms}, {-5, 1ms}, {1, 1ms}, {250, 250ms}}) {
    engine.SetPublishInterval(ms);
    EXPECT_EQ(engine.PublishInterval(), expected) << ms;
  }
}

TEST(ChartEngineTest, ABurstPublishesAtMostOncePerIntervalAndAnIdleEngineNever) {
  constexpr auto kInterval = 40ms;
  ChartEngine engine(Es(), Timeframes::M1, static_cast<int>(kInterval.count()));
  PublicationLog log(engine);
  const auto start = Clock::now();
  const auto deadline = start + 30s;
  int posted = 0;
  // At least 400 ms of trades, and on until the engine has published twice, however slowly the
  // machine lets it run.
  while (Clock::now() - start < 400ms || (log.Count() < 2 && Clock::now() < deadline)) {
    for (int i = 0; i < 10; ++i) engine.PostTick(Trade(kT0 + posted++ * 0.001, 100));
    std::this_thread::sleep_for(1ms);
  }
  // The last change gets published: the newest publication holds every trade.
  const auto holds_every_trade = [&] {
    const ChartSnapshotPtr last = log.Last();
    return last && last->Candles.Live() && last->Candles.Live()->TotalVolume == posted;
  };
  while (!holds_every_trade() && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(holds_every_trade());
  const auto watched = Clock::now() - start;
  const size_t after_burst = log.Count();
  std::this_thread::sleep_for(3 * kInterval);
  EXPECT_EQ(log.Count(), after_burst) << "an idle engine published";

  std::lock_guard lock(log.gate);
  EXPECT_GE(log.times.size(), 2u);
  // Publications lie at least an interval apart on the engine's clock, so no more of them fit
  // in the time watched; the test's own time stamps are not compared, as a handler may run late.
  EXPECT_LE(log.times.size(), static_cast<size_t>(watched / kInterval) + 1);
  for (size_t i = 1; i < log.revisions.size(); ++i) {
    EXPECT_EQ(log.revisions[i], log.revisions[i - 1] + 1);
  }
}

TEST(ChartEngineTest, ADiscardedTradeIsCountedAndPublishesNothing) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  PublicationLog log(engine);
  engine.PostTick(Trade(kT0 + 1, 100, 1, 99.75, 100));
  engine.PostTick(Trade(kT0 + 61, 101, 1, 100.75, 101));
  Flush(engine);
  const size_t before = log.Count();

  engine.PostTick(Trade(kT0 + 2, 95, 1, 94.75, 95));  // its candle has closed
  engine.PostTick(Trade(kT0 + 62, std::nan(""), 1));  // not a price
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(log.Count(), before);

  const ChartSnapshotPtr snapshot = Flush(engine);
  EXPECT_EQ(snapshot->DiscardedTicks, 2);
  EXPECT_EQ(snapshot->Bid, 100.75);
  EXPECT_EQ(snapshot->Ask, 101);
  EXPECT_EQ(snapshot->Candles.Live()->TotalVolume, 1);
}

TEST(ChartEngineTest, MissingCandlesThatAddNothingChangeNothing) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  PublicationLog log(engine);
  for (int i = 0; i < 3; ++i) engine.PostTick(Trade(kT0 + 60.0 * i + 1, 100));
  const ChartSnapshotPtr before = Flush(engine);
  ASSERT_EQ(before->Candles.ClosedCount(), 2);
  const size_t published = log.Count();

  engine.PostMissingCandles(MinuteCandles(1));  // that open time is taken
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(log.Count(), published);
  const ChartSnapshotPtr unchanged = Flush(engine);
  // The history was not rewritten, so the closed candles were not frozen again.
  EXPECT_EQ(unchanged->Candles.At(0), before->Candles.At(0));

  engine.PostMissingCandles(MinuteCandles(1, kT0 - 60));
  ASSERT_TRUE(log.WaitForCount(published + 2));
  const ChartSnapshotPtr filled = Flush(engine);
  EXPECT_EQ(filled->Candles.Count(), 4);
  EXPECT_EQ(filled->Candles[0].OpenTime, kT0 - 60);
  EXPECT_NE(filled->Candles.At(1), before->Candles.At(0));  // refrozen
}

TEST(ChartEngineTest, AResetStartsOverOnTheNewInstrumentAndTimeframe) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  engine.PostHistory(MinuteCandles(3));
  engine.PostTick(Trade(kT0 + 200, 100, 1, 99.75, 100));
  engine.PostTick(Trade(kT0 + 1, 100));  // discarded
  const ChartSnapshotPtr before = Flush(engine);
  EXPECT_EQ(before->DiscardedTicks, 1);
  EXPECT_EQ(before->HistoryLoads, 1);

  engine.Reset(Instruments::Get("NQ"), Timeframes::M5);
  const ChartSnapshotPtr after = Flush(engine);
  EXPECT_EQ(after->Instrument->Symbol, "NQ");
  EXPECT_EQ(after->Timeframe, &Timeframes::M5);
  EXPECT_EQ(after->DiscardedTicks, 0);
  EXPECT_FALSE(after->Bid);
  EXPECT_FALSE(after->Ask);
  EXPECT_FALSE(after->LastPrice);
  EXPECT_EQ(after->Candles.Count(), 0);
  EXPECT_FALSE(after->Hud);
  EXPECT_GT(after->Revision, before->Revision);
  EXPECT_EQ(after->HistoryLoads, 1);
}

TEST(ChartEngineTest, OnlySingleTradesCountAsLiveData) {
  ChartEngine batches(Es(), Timeframes::M1, 0);
  batches.PostTicks(std::make_shared<const std::vector<Tick>>(3, Trade(kT0, 100)));
  Flush(batches);
  EXPECT_FALSE(batches.ReceivingLiveData());
  EXPECT_FALSE(batches.SecondsSinceLiveTick());

  ChartEngine live(Es(), Timeframes::M1, 0);
  EXPECT_FALSE(live.ReceivingLiveData());
  live.PostTick(Trade(kT0, 100));
  EXPECT_TRUE(live.ReceivingLiveData());
  EXPECT_LT(*live.SecondsSinceLiveTick(), ChartEngine::StaleLiveDataSeconds);
  live.Reset(Es(), Timeframes::M1);
  Flush(live);
  EXPECT_FALSE(live.ReceivingLiveData());
}

TEST(ChartEngineTest, AnOldSnapshotNeverChanges) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  for (int i = 0; i < 200; ++i) engine.PostTick(Trade(kT0 + 60.0 * i + 1, 100 + 0.25 * i));
  const ChartSnapshotPtr old = Flush(engine);
  ASSERT_EQ(old->Candles.ClosedCount(), 199);
  EXPECT_EQ(old->Candles.ClosedCapacity(), 256);
  std::vector<double> highs;
  for (const FrozenCandle& candle : old->Candles) highs.push_back(candle.High);

  // 300 more candles close one by one: the shared array doubles past 256.
  for (int i = 200; i < 500; ++i) {
    engine.PostTick(Trade(kT0 + 60.0 * i + 1, 100 + 0.25 * i));
    if (i % 50 == 0) Flush(engine);
  }
  const ChartSnapshotPtr grown = Flush(engine);
  EXPECT_EQ(grown->Candles.ClosedCount(), 499);
  EXPECT_EQ(grown->Candles.ClosedCapacity(), 512);
  EXPECT_EQ(grown->Candles.At(10), old->Candles.At(10));  // frozen once, shared

  // A history reload with 300 closed candles starts a new array of twice that length.
  engine.PostHistory(MinuteCandles(301, kT0 - 60.0 * 400));
  const ChartSnapshotPtr reloaded = Flush(engine);
  EXPECT_EQ(reloaded->HistoryLoads, 1);
  EXPECT_EQ(reloaded->Candles.ClosedCapacity(), 1600);  // 301 history + 499 live closed, doubled

  ASSERT_EQ(old->Candles.Count(), 200);
  EXPECT_EQ(old->Candles.ClosedCapacity(), 256);
  std::vector<double> highs_now;
  for (const FrozenCandle& candle : old->Candles) highs_now.push_back(candle.High);
  EXPECT_EQ(highs_now, highs);
}

TEST(ChartEngineTest, AHistoryLoadSizesTheNewArrayFromItsClosedCandles) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  engine.PostHistory(MinuteCandles(301));
  const ChartSnapshotPtr loaded = Flush(engine);
  EXPECT_EQ(loaded->Candles.ClosedCount(), 300);
  EXPECT_EQ(loaded->Candles.ClosedCapacity(), 600);

  // Fewer closed candles than already frozen: frozen again from scratch.
  engine.PostHistory(MinuteCandles(51));
  const ChartSnapshotPtr shorter = Flush(engine);
  EXPECT_EQ(shorter->Candles.ClosedCount(), 50);
  EXPECT_EQ(shorter->Candles.ClosedCapacity(), 256);
  EXPECT_EQ(shorter->HistoryLoads, 2);
  EXPECT_EQ(loaded->Candles.Count(), 301);
  EXPECT_EQ(loaded->Candles[300].OpenTime, kT0 + 60.0 * 300);
}

TEST(ChartEngineTest, AFailingHandlerNeitherStopsTheEngineNorLosesTheSnapshot) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  QObject::connect(&engine, &ChartEngine::Published,
                   [](ChartSnapshotPtr) { throw std::runtime_error("handler roto"); });
  engine.PostTick(Trade(kT0, 100));
  const ChartSnapshotPtr first = Flush(engine);
  EXPECT_EQ(engine.Latest(), first);
  engine.PostTick(Trade(kT0 + 1, 100));
  EXPECT_EQ(Flush(engine)->Candles.Live()->TotalVolume, 2);
}

TEST(ChartEngineTest, DisposeEndsTheEngineAndLaterPostsFail) {
  auto engine = std::make_unique<ChartEngine>(Es(), Timeframes::M1, 0);
  engine->PostTick(Trade(kT0, 100));
  const ChartSnapshotPtr last = Flush(*engine);
  engine->Dispose();  // returns although the loop was blocked waiting
  try {
    engine->PostQuote(1, 2);
    FAIL() << "posting after disposal must fail";
  } catch (const ObjectDisposedError& error) {
    EXPECT_EQ(error.ObjectName(), "ChartEngine");
  }
  EXPECT_THROW(engine->FlushAsync(), ObjectDisposedError);
  EXPECT_EQ(engine->Latest(), last);
  engine->Dispose();

  // Disposing a busy engine returns promptly: queued work is abandoned between messages.
  auto busy = std::make_unique<ChartEngine>(Es(), Timeframes::M1, 0);
  auto batch = std::make_shared<std::vector<Tick>>();
  for (int i = 0; i < 5000; ++i) batch->push_back(Trade(kT0 + i * 0.01, 100));
  for (int i = 0; i < 200; ++i) busy->PostTicks(batch);
  QFuture<ChartSnapshotPtr> pending = busy->FlushAsync();
  busy.reset();
  pending.waitForFinished();  // cancelled or finished, never left hanging
}

// The window disposes its engines long before it destroys them: nothing queued may be kept, or
// waited for, in between.
TEST(ChartEngineTest, DisposeCancelsQueuedFlushesAndFreesQueuedTrades) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  auto batch = std::make_shared<std::vector<Tick>>();
  for (int i = 0; i < 5000; ++i) batch->push_back(Trade(kT0 + i * 0.01, 100));
  const std::weak_ptr<std::vector<Tick>> queued = batch;
  for (int i = 0; i < 200; ++i) engine.PostTicks(batch);
  batch.reset();
  QFuture<ChartSnapshotPtr> pending = engine.FlushAsync();
  engine.Dispose();
  // Dropped, the flush is cancelled at once; in the rare run where the engine reached it before
  // the disposal, it finishes on the pool. Either way nobody is left waiting.
  pending.waitForFinished();
  EXPECT_TRUE(pending.isFinished());
  EXPECT_TRUE(queued.expired());
}

// A handler may dispose its own engine while the window disposes it from another thread.
TEST(ChartEngineTest, DisposeFromAHandlerDoesNotDeadlockWithDisposeFromOutside) {
  ChartEngine engine(Es(), Timeframes::M1, 0);
  std::promise<void> publishing;
  std::atomic<bool> first{true};
  QObject::connect(&engine, &ChartEngine::Published, [&](ChartSnapshotPtr) {
    if (!first.exchange(false)) return;
    publishing.set_value();
    // Once the other thread's Dispose has completed the inbox, it goes on to join this thread.
    for (;;) {
      try {
        engine.PostQuote(1, 2);
      } catch (const ObjectDisposedError&) {
        break;
      }
      std::this_thread::yield();
    }
    std::this_thread::sleep_for(20ms);
    engine.Dispose();
  });
  engine.PostTick(Trade(kT0, 100));
  publishing.get_future().wait();
  std::thread disposer([&engine] { engine.Dispose(); });
  disposer.join();
  EXPECT_THROW(engine.PostQuote(1, 2), ObjectDisposedError);
}

TEST(ChartEngineTest, ManyWritersAndReadersShareTheEngineWithoutLocks) {
  ChartEngine engine(Es(), Timeframes::M1, 1);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) {
      const ChartSnapshotPtr snapshot = engine.Latest();
      double volume = 0;
      for (const FrozenCandle& candle : snapshot->Candles) volume += candle.TotalVolume;
      EXPECT_GE(volume, 0);
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w) {
    writers.emplace_back([&engine, w] {
      for (int i = 0; i < 2000; ++i) {
        // Every writer trades inside one candle per hundred trades, all in time order per writer.
        engine.PostTick(Trade(kT0 + 60.0 * (i / 100) + w, 100 + 0.25 * (i % 8)));
      }
    });
  }
  for (auto& writer : writers) writer.join();
  const ChartSnapshotPtr last = Flush(engine);
  done = true;
  reader.join();
  double volume = 0;
  for (const FrozenCandle& candle : last->Candles) volume += candle.TotalVolume;
  EXPECT_EQ(volume + static_cast<double>(last->DiscardedTicks), 6000);
}

}  // namespace
}  // namespace vc::core
