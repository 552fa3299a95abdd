/*
 * Exercises the SQLite cache of price bars, keyed by symbol, contract and timeframe, against a
 * real file in a temporary folder. Store writes bars together with the time from which the range
 * is covered, and Load, NewestOpenTime and CoveredFrom read back what was kept. Bars and coverage
 * have to change together, so the tests on failure, forgetting, clearing and rebuilding look at
 * both. The last test runs the request planner on top of the cache, with a usable file and with
 * one that cannot be opened.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "core/marketdata/HistoryRequestPlanner.h"
#include "storage/HistoryCache.h"

namespace vc::storage {
namespace {

using core::FootprintCandle;
using core::Timeframes;

constexpr double kT = 1'700'000'100;  // an M5 open; the tests only need whole bars

// One close fixes the whole bar: a close of 10 gives open 9, high 11 and low 8.
FootprintCandle Bar(double open_time, double close, double bar_volume = 0) {
  FootprintCandle bar(open_time, close - 1, close + 1, close - 2, close, 0.25);
  bar.BarVolume = bar_volume;
  return bar;
}

class HistoryCacheTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const {
    return QDir(dir_.path()).filePath(QString::fromUtf8(name)).toStdString();
  }
  // Loads from time 0, so no bar of the tests is filtered out.
  std::vector<double> OpenTimes(const std::string& symbol, const std::string& contract,
                                const char* code) const {
    std::vector<double> times;
    for (const FootprintCandle& bar : cache_.Load(symbol, contract, code, 0, 0.25)) {
      times.push_back(bar.OpenTime);
    }
    return times;
  }

  // Declaration order matters: the path is built from the folder and the cache from the path.
  // Destruction runs in reverse, so the cache goes before its folder is removed.
  QTemporaryDir dir_;
  // SQLite does not create folders, so the subfolder "cache" has to be made by HistoryCache.
  std::string path_ = PathOf("cache/history.sqlite");
  HistoryCache cache_{path_};
};

TEST_F(HistoryCacheTest, CreatesBothTablesWithTheirExactStatements) {
  // A second connection reads the file as it is on disk. WAL mode is recorded in the file, so
  // "delete" shows that it was not switched on.
  SQLite::Database db(path_);
  EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
  // sqlite_master keeps the text of a CREATE TABLE as it was written, so even line endings and
  // indentation count here.
  EXPECT_EQ(
      db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'coverage'").getString(),
      "CREATE TABLE coverage (\r\n    symbol TEXT NOT NULL,\r\n    contract TEXT NOT NULL,"
      "\r\n    timeframe TEXT NOT NULL,\r\n    covered_from REAL NOT NULL,\r\n    PRIMARY KEY "
      "(symbol, contract, timeframe)\r\n) WITHOUT ROWID");
  EXPECT_NE(db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'bars'")
                .getString()
                .find("    volume REAL NOT NULL DEFAULT 0,\r\n"),
            std::string::npos);
}

TEST_F(HistoryCacheTest, StoresClosedBarsOnlyAndLoadsThemAsCandles) {
  const std::vector<FootprintCandle> bars = {Bar(kT, 10, 5), Bar(kT + 300, 11), Bar(kT + 600, 12)};
  // The last argument is the current time. The third bar opens at kT + 600 and closes at kT + 900,
  // one second after it, so only two of the three are stored.
  EXPECT_EQ(cache_.Store("ES", "ESZ4", Timeframes::M5, bars, kT, kT + 899), 2);

  const auto loaded = cache_.Load("ES", "ESZ4", "M5", kT + 300, 0.5);
  ASSERT_EQ(loaded.size(), 1u);  // since is inclusive; the forming bar was never stored
  // The tick size is not stored with the bar: the candle takes the 0.5 given to Load, although Bar
  // built it with 0.25.
  FootprintCandle expected(kT + 300, 10, 12, 9, 11, 0.5);
  EXPECT_EQ(loaded[0], expected);
  EXPECT_TRUE(loaded[0].Levels().empty());
  EXPECT_EQ(cache_.NewestOpenTime("ES", "ESZ4", "M5"), kT + 300);
  EXPECT_EQ(cache_.CoveredFrom("ES", "ESZ4", "M5"), kT);
  EXPECT_EQ(cache_.Load("ES", "ESZ4", "M5", 0, 0.25)[0].BarVolume, 5);
}

// The first bar reports 3 but has 7 traded, so 7 is stored; the second reports 9 with no trades
// and keeps 9.
TEST_F(HistoryCacheTest, VolumeIsTheLargerOfBarAndTradedVolume) {
  FootprintCandle traded = Bar(kT, 10, 3);
  traded.AddVolume(40, 7, true);
  const std::vector<FootprintCandle> bars = {traded, Bar(kT + 300, 10, 9)};
  cache_.Store("ES", "ESZ4", Timeframes::M5, bars, kT, kT + 3600);
  const auto loaded = cache_.Load("ES", "ESZ4", "M5", 0, 0.25);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].BarVolume, 7);
  EXPECT_EQ(loaded[1].BarVolume, 9);
}

TEST_F(HistoryCacheTest, CoverageOnlyMovesEarlierAndIsKeptForEmptyStores) {
  EXPECT_FALSE(cache_.CoveredFrom("ES", "ESZ4", "M5").has_value());
  // No bars are written and 0 is returned, yet the range counts as covered from kT. This is how a
  // period without bars is remembered.
  EXPECT_EQ(cache_.Store("ES", "ESZ4", Timeframes::M5, {}, kT, std::nullopt), 0);
  EXPECT_EQ(cache_.CoveredFrom("ES", "ESZ4", "M5"), kT);
  EXPECT_FALSE(cache_.NewestOpenTime("ES", "ESZ4", "M5").has_value());
  // A later start must not shrink the covered range, so kT stays; the earlier kT - 1000 below
  // replaces it.
  cache_.Store("ES", "ESZ4", Timeframes::M5, {}, kT + 1000, std::nullopt);
  EXPECT_EQ(cache_.CoveredFrom("ES", "ESZ4", "M5"), kT);
  cache_.Store("ES", "ESZ4", Timeframes::M5, {}, kT - 1000, std::nullopt);
  EXPECT_EQ(cache_.CoveredFrom("ES", "ESZ4", "M5"), kT - 1000);
}

// Symbol, contract, timeframe and open time identify a bar, so the second store overwrites the
// first instead of adding a row or failing.
TEST_F(HistoryCacheTest, ABarStoredAgainIsReplaced) {
  cache_.Store("ES", "ESZ4", Timeframes::M5, std::vector{Bar(kT, 10)}, kT, kT + 300);
  cache_.Store("ES", "ESZ4", Timeframes::M5, std::vector{Bar(kT, 20)}, kT, kT + 300);
  const auto loaded = cache_.Load("ES", "ESZ4", "M5", 0, 0.25);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].Close, 20);
}

TEST_F(HistoryCacheTest, AFailedStoreWritesNothing) {
  // SQLite stores a NaN as NULL, which a NOT NULL column refuses. The first bar is valid, so
  // finding it absent afterwards proves that the whole store is rolled back, coverage included.
  const std::vector<FootprintCandle> bars = {Bar(kT, 10), Bar(kT + 300, std::nan(""))};
  EXPECT_THROW(cache_.Store("ES", "ESZ4", Timeframes::M5, bars, kT, kT + 3600), SQLite::Exception);
  EXPECT_TRUE(OpenTimes("ES", "ESZ4", "M5").empty());
  EXPECT_FALSE(cache_.CoveredFrom("ES", "ESZ4", "M5").has_value());
}

TEST_F(HistoryCacheTest, ForgetAndLatestContract) {
  // A day after kT every bar below has closed, so none is left out as still forming.
  const double now = kT + 86400;
  cache_.Store("ES", "ESZ4", Timeframes::M5, std::vector{Bar(kT, 1)}, kT, now);
  cache_.Store("ES", "ESH5", Timeframes::M5, std::vector{Bar(kT + 300, 1)}, kT, now);
  cache_.Store("ES", "ESH5", Timeframes::H1, std::vector{Bar(kT - 3600, 1)}, kT, now);
  cache_.Store("NQ", "NQZ4", Timeframes::M5, std::vector{Bar(kT + 600, 1)}, kT, now);
  // ESH5 holds the newest ES bar, at kT + 300 against kT for ESZ4. By name it would sort first, so
  // the answer does not come from the alphabet.
  EXPECT_EQ(cache_.LatestContract("ES"), std::optional<std::string>("ESH5"));
  EXPECT_FALSE(cache_.LatestContract("CL").has_value());

  // One M5 bar in each of the two ES contracts makes 2. The H1 bar of ESH5 and the NQ bar must
  // survive.
  EXPECT_EQ(cache_.ForgetTimeframe("ES", "M5"), 2);
  EXPECT_TRUE(OpenTimes("ES", "ESZ4", "M5").empty());
  EXPECT_TRUE(OpenTimes("ES", "ESH5", "M5").empty());
  EXPECT_FALSE(cache_.CoveredFrom("ES", "ESH5", "M5").has_value());
  EXPECT_EQ(OpenTimes("ES", "ESH5", "H1"), std::vector<double>{kT - 3600});
  EXPECT_EQ(OpenTimes("NQ", "NQZ4", "M5"), std::vector<double>{kT + 600});

  // Only the H1 bar is left of ES, hence 1. Its coverage goes with it, while that of NQ stays.
  EXPECT_EQ(cache_.ForgetSymbol("ES"), 1);
  EXPECT_FALSE(cache_.CoveredFrom("ES", "ESH5", "H1").has_value());
  EXPECT_EQ(cache_.CoveredFrom("NQ", "NQZ4", "M5"), kT);
}

TEST_F(HistoryCacheTest, ClearEmptiesEverything) {
  EXPECT_EQ(cache_.Clear(), 0);
  cache_.Store("ES", "ESZ4", Timeframes::M5, std::vector{Bar(kT, 1), Bar(kT + 300, 1)}, kT,
               kT + 3600);
  // The result counts bars alone: the coverage row is deleted too but does not make it 3.
  EXPECT_EQ(cache_.Clear(), 2);
  EXPECT_FALSE(cache_.CoveredFrom("ES", "ESZ4", "M5").has_value());
  EXPECT_FALSE(cache_.NewestOpenTime("ES", "ESZ4", "M5").has_value());
}

TEST_F(HistoryCacheTest, ABarsTableWithoutVolumeIsRebuiltEmpty) {
  const std::string old_path = PathOf("old.sqlite");
  {
    // The inner scope closes this connection before HistoryCache opens the same file.
    SQLite::Database db(old_path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE bars (symbol TEXT NOT NULL, contract TEXT NOT NULL, timeframe TEXT NOT "
        "NULL, open_time REAL NOT NULL, open REAL NOT NULL, high REAL NOT NULL, low REAL NOT "
        "NULL, close REAL NOT NULL, PRIMARY KEY (symbol, contract, timeframe, open_time)) WITHOUT "
        "ROWID");
    db.exec("INSERT INTO bars VALUES ('ES', 'ESZ4', 'M5', 100, 1, 2, 0, 1)");
    db.exec(
        "CREATE TABLE coverage (symbol TEXT NOT NULL, contract TEXT NOT NULL, timeframe TEXT NOT "
        "NULL, covered_from REAL NOT NULL, PRIMARY KEY (symbol, contract, timeframe)) WITHOUT "
        "ROWID");
    // Coverage has to go along with the old bars. If it stayed, the cache would claim a range
    // whose bars it no longer has.
    db.exec("INSERT INTO coverage VALUES ('ES', 'ESZ4', 'M5', 0)");
  }
  HistoryCache migrated(old_path);
  EXPECT_FALSE(migrated.NewestOpenTime("ES", "ESZ4", "M5").has_value());
  EXPECT_FALSE(migrated.CoveredFrom("ES", "ESZ4", "M5").has_value());
  // A volume of 4 that survives the round trip shows that the rebuilt table has the column.
  migrated.Store("ES", "ESZ4", Timeframes::M5, std::vector{Bar(kT, 1, 4)}, kT, kT + 300);
  EXPECT_EQ(migrated.Load("ES", "ESZ4", "M5", 0, 0.25).at(0).BarVolume, 4);
}

TEST_F(HistoryCacheTest, AFileThatIsNotADatabaseFailsAndIsLeftAlone) {
  const std::string bad = PathOf("bad.sqlite");
  const QByteArray garbage(4096, 'x');
  {
    // The scope closes the file, so all 4096 bytes are on disk before the cache tries to open it.
    QFile file(QString::fromStdString(bad));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
  }
  // Braces are needed: with parentheses this statement would declare a variable named bad instead
  // of constructing a cache from the path.
  EXPECT_THROW(HistoryCache{bad}, SQLite::Exception);
  QFile file(QString::fromStdString(bad));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(HistoryCacheTest, PlanningAgainstTheCacheAsksOnlyForTheGap) {
  const double now = kT + 10 * 86400;
  const double window_start = now - 5 * 86400;
  std::vector<FootprintCandle> bars;
  // Two bars lie before the five-day window, and the last one opens at now - 1200, the latest step
  // of 300 below now - 1000.
  for (double t = window_start - 600; t < now - 1000; t += 300) bars.push_back(Bar(t, 1));
  cache_.Store("ES", "ESZ4", Timeframes::M5, bars, window_start - 600, now);

  const auto plan =
      core::HistoryRequestPlanner::Plan(&cache_, "ES", "ESZ4", Timeframes::M5, 5, 0.25, now);
  ASSERT_TRUE(plan.GapDuration.has_value());
  // The two earlier bars are dropped, so the cached part begins exactly at the window. What is
  // left to request is computed from the 1200 seconds since the last cached bar.
  EXPECT_EQ(plan.Cached->front().OpenTime, window_start);
  EXPECT_EQ(*plan.GapDuration, core::HistoryRequestPlanner::GapDuration(
                                   Timeframes::M5, now - plan.Cached->back().OpenTime));

  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);  // the file is gone and cannot come back
  const auto fallback =
      core::HistoryRequestPlanner::Plan(&cache_, "ES", "ESZ4", Timeframes::M5, 5, 0.25, now);
  // A cache that cannot be opened must not stop planning: the exception stays inside Plan, which
  // answers with no cached bars and no gap, as opposed to a gap of some length.
  EXPECT_FALSE(fallback.GapDuration.has_value());
  EXPECT_TRUE(fallback.Cached->empty());
}

}  // namespace
}  // namespace vc::storage
