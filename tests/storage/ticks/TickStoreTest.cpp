/*
 * Runs TickStore against real SQLite files in a temporary folder made anew for each test, from
 * saving and loading ticks to finding gaps, building candles and sharing the footprint cache.
 * Several tests open a second connection to the same file, either to read what the store's own
 * calls do not return, such as the journal mode and the sequence numbers, or to plant a trigger
 * that makes a save fail. Tests that start threads join them before looking at the results.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <set>
#include <thread>

#include "core/marketdata/FootprintAggregator.h"
#include "core/util/Errors.h"
#include "storage/FootprintCandleCache.h"
#include "storage/TickStore.h"

namespace vc::storage {
namespace {

using core::Tick;

class TickStoreTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const {
    return QDir(dir_.path()).filePath(QString::fromUtf8(name)).toStdString();
  }

  // Must stay declared above path_, whose initializer calls PathOf and so needs the folder to
  // exist already.
  QTemporaryDir dir_;
  std::string path_ = PathOf("ticks.sqlite");
};

Tick Trade(double time, double price, double size = 1, std::optional<double> bid = std::nullopt,
           std::optional<double> ask = std::nullopt) {
  return Tick{time, price, size, bid, ask};
}

TEST_F(TickStoreTest, CreatesTheTableInTheWriteAheadJournal) {
  TickStore store(path_);
  SQLite::Database db(path_);
  EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
  // SQLite keeps the statement's inner line breaks and spaces, so even reformatting the SQL in the
  // store breaks this comparison.
  EXPECT_EQ(db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'ticks'").getString(),
            "CREATE TABLE ticks (\n    symbol TEXT NOT NULL,\n    ts REAL NOT NULL,\n    seq "
            "INTEGER NOT NULL,\n    price REAL NOT NULL,\n    size REAL NOT NULL,\n    bid REAL,\n"
            "    ask REAL,\n    PRIMARY KEY (symbol, ts, seq)\n) WITHOUT ROWID");
}

// SQLite can create a database file but not its parent folder, so opening fails.
TEST_F(TickStoreTest, ConstructorDoesNotCreateTheFolder) {
  EXPECT_THROW(TickStore(PathOf("missing/ticks.sqlite")), SQLite::Exception);
}

TEST_F(TickStoreTest, SavingNothingOpensNoConnection) {
  TickStore store(path_);
  // With the files gone, a Save that opened the database would either create it again or throw,
  // and both fail the test. Removing a file that does not exist is no error, so it doesn't matter
  // which side files are there.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
  store.Save("ES", {});
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(TickStoreTest, KeepsIdenticalTradesAndMissingQuotes) {
  TickStore store(path_);
  const std::vector<Tick> ticks = {Trade(100, 4500.25, 2, 4500, 4500.25),
                                   Trade(100, 4500.25, 2, 4500, 4500.25), Trade(101, 4500.5)};
  store.Save("ES", ticks);
  EXPECT_EQ(store.Load("ES", 0, 1000), ticks);
  SQLite::Database db(path_);
  // The two trades at 100 agree in symbol and time, so only seq keeps their primary keys apart. A
  // count of 3 shows that the trade at 101 did not reuse a number either.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(DISTINCT seq) FROM ticks").getInt(), 3);
}

TEST_F(TickStoreTest, LoadIsHalfOpenAndOrderedByTimeThenArrival) {
  TickStore store(path_);
  store.Save("ES", std::vector<Tick>{Trade(200, 3), Trade(100, 1), Trade(150, 2)});
  store.Save("ES", std::vector<Tick>{Trade(100, 4)});
  store.Save("NQ", std::vector<Tick>{Trade(120, 9)});
  // The start is included and the end is not: both trades at 100 are returned, the one at 200 is
  // left out. Price 1 comes before price 4 because its batch was saved first.
  EXPECT_EQ(store.Load("ES", 100, 200),
            (std::vector<Tick>{Trade(100, 1), Trade(100, 4), Trade(150, 2)}));
  EXPECT_TRUE(store.Load("CL", 0, 1000).empty());
}

TEST_F(TickStoreTest, NewestAndOldestTimes) {
  TickStore store(path_);
  // Saved out of order, so neither the first nor the last tick of the batch gives both answers.
  store.Save("ES", std::vector<Tick>{Trade(150.5, 1), Trade(100.25, 1), Trade(120, 1)});
  EXPECT_EQ(store.NewestTime("ES"), 150.5);
  EXPECT_EQ(store.OldestTime("ES"), 100.25);
  EXPECT_FALSE(store.NewestTime("NQ").has_value());
  EXPECT_FALSE(store.OldestTime("NQ").has_value());
}

TEST_F(TickStoreTest, GapsPairEachTickWithThePreviousOneNewestFirst) {
  TickStore store(path_);
  store.Save("ES", std::vector<Tick>{Trade(100, 1), Trade(200, 1), Trade(5000, 1)});
  store.Save("NQ", std::vector<Tick>{Trade(4000, 1)});
  using Pairs = std::vector<std::pair<double, double>>;
  // The ES distances are 100 and 4800, and only the second reaches 4200. If the NQ tick at 4000
  // were mixed in, 4800 would split into 3800 and 1000 and no gap would be found.
  EXPECT_EQ(store.Gaps("ES", 0, 4200), (Pairs{{200, 5000}}));
  // A distance of exactly the threshold counts: 200 - 100 = 100 is reported.
  EXPECT_EQ(store.Gaps("ES", 0, 100), (Pairs{{200, 5000}, {100, 200}}));
  // The first tick from `since` on has no predecessor.
  EXPECT_EQ(store.Gaps("ES", 150, 100), (Pairs{{200, 5000}}));
}

TEST_F(TickStoreTest, FailedSaveLeavesNothingOfTheBatch) {
  TickStore store(path_);
  {
    SQLite::Database db(path_, SQLite::OPEN_READWRITE);
    db.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON ticks WHEN NEW.price = 666 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  // The acceptable tick comes first, so a save that wrote tick by tick without rolling back would
  // leave it behind.
  const std::vector<Tick> batch = {Trade(100, 1), Trade(101, 666)};
  EXPECT_THROW(store.Save("ES", batch), SQLite::Exception);
  EXPECT_TRUE(store.Load("ES", 0, 1000).empty());
}

TEST_F(TickStoreTest, ConcurrentWritersAllGetDistinctSequenceNumbers) {
  TickStore store(path_);
  // One symbol and one time for all ticks, so two writers picking the same seq would collide on
  // the primary key.
  const std::vector<Tick> batch(500, Trade(100, 4500));
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i) {
    // Nothing catches an exception in the thread, so a Save that throws ends the whole test
    // program.
    writers.emplace_back([&] {
      for (int round = 0; round < 5; ++round) store.Save("ES", batch);
    });
  }
  for (std::thread& writer : writers) writer.join();
  SQLite::Database db(path_);
  EXPECT_EQ(db.execAndGet("SELECT COUNT(DISTINCT seq) FROM ticks").getInt(), 4 * 5 * 500);
}

TEST_F(TickStoreTest, ToCandlesRunsAFreshAggregator) {
  const std::vector<Tick> ticks = {Trade(1'700'000'000, 4500.25, 1, 4500, 4500.25),
                                   Trade(1'700'000'001, 4500.25, 2, 4500.25, 4500.5),
                                   Trade(1'700'000'400, 4500.5, 3)};
  // The expected candles come from an aggregator fed the same ticks in the same order, so the test
  // pins the agreement of the two paths and no candle values.
  core::FootprintAggregator aggregator(0.25, &core::Timeframes::M5);
  for (const Tick& tick : ticks) aggregator.AddTick(tick);
  EXPECT_EQ(TickStore::ToCandles(ticks, 0.25, core::Timeframes::M5), aggregator.Candles());
}

TEST_F(TickStoreTest, ToCandlesSkipsUnusableTicksButRefusesDisorder) {
  const std::vector<Tick> with_zero_size = {Trade(1'700'000'000, 4500, 1),
                                            Trade(1'700'000'001, 4501, 0)};
  const auto candles = TickStore::ToCandles(with_zero_size, 0.25, core::Timeframes::M5);
  // Stops the test before candles[0] could be read from an empty vector.
  ASSERT_EQ(candles.size(), 1u);
  EXPECT_EQ(candles[0].TradeCount, 1);

  // The second tick lies 400 seconds before the first, which has to throw and not be skipped like
  // the tick of size 0.
  const std::vector<Tick> disordered = {Trade(1'700'000'400, 4500), Trade(1'700'000'000, 4500)};
  EXPECT_THROW(TickStore::ToCandles(disordered, 0.25, core::Timeframes::M5),
               core::InvalidOperationError);
}

TEST_F(TickStoreTest, FootprintCacheIsCreatedOnceBesideTheDatabase) {
  TickStore store(path_);
  // Sized before the threads start, so each writes its own element and the vector never
  // reallocates under them.
  std::vector<std::shared_ptr<const FootprintCandleCache>> seen(8);
  std::vector<std::thread> callers;
  for (size_t i = 0; i < seen.size(); ++i) {
    callers.emplace_back([&, i] { seen[i] = store.FootprintCache(); });
  }
  for (std::thread& caller : callers) caller.join();
  ASSERT_TRUE(seen[0]);
  // Eight equal pointers collapse to one set element. The check of seen[0] above rules out that
  // they are all null.
  EXPECT_EQ(std::set(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(seen[0]->Path(), PathOf("footprint-cache.sqlite"));
  EXPECT_TRUE(std::filesystem::exists(PathOf("footprint-cache.sqlite")));
}

TEST_F(TickStoreTest, FootprintCacheIsAbsentWhenItsFileCannotBeCreated) {
  TickStore store(path_);
  // A folder under the cache's file name keeps SQLite from opening a database there. The second
  // call shows that a failure gives null again.
  std::filesystem::create_directory(PathOf("footprint-cache.sqlite"));
  EXPECT_EQ(store.FootprintCache(), nullptr);
  EXPECT_EQ(store.FootprintCache(), nullptr);
}

}  // namespace
}  // namespace vc::storage
