/*
 * Checks the on-disk cache of footprint candles, whose rows are keyed by symbol, timeframe, tick
 * size and open time. Tests store candles, load them back as one series, and open the same file
 * directly to inspect the schema or plant bad rows. The rest covers time: when a candle counts as
 * closed, and which ones are dropped when the ticks from some moment on change. Both use the
 * candle's end, not its open time.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>

#include "storage/FootprintCandleCache.h"

namespace vc::storage {
namespace {

using core::FootprintCandle;
using core::Timeframes;

// 1'700'000'100 is 5'666'667 * 300, so it lies on a five-minute boundary.
constexpr double kX = 1'700'000'100;

// Level 40 times the tick size of 0.25 is 10, the open price. The volume is what tells two candles
// of the same open time apart.
FootprintCandle Candle(double open_time, double volume = 1) {
  FootprintCandle candle(open_time, 10, 11, 9, 10.5, 0.25);
  candle.AddVolume(40, volume, true);
  return candle;
}

class FootprintCandleCacheTest : public ::testing::Test {
 protected:
  std::vector<double> OpenTimes(const core::Timeframe& timeframe, double tick_size = 0.25,
                                const std::string& symbol = "ES") const {
    std::vector<double> times;
    for (const FootprintCandle& candle : cache_.Load(symbol, timeframe, tick_size, 0)) {
      times.push_back(candle.OpenTime);
    }
    return times;
  }

  // Members are built in this order and destroyed in reverse: the folder exists before the cache
  // opens its file and outlives the cache. Nothing here creates "sub", so the cache must.
  QTemporaryDir dir_;
  std::string path_ = QDir(dir_.path()).filePath("sub/footprint-cache.sqlite").toStdString();
  FootprintCandleCache cache_{path_};
};

TEST_F(FootprintCandleCacheTest, CreatesTheTableInTheRollbackJournal) {
  SQLite::Database db(path_);
  EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
  // SQLite keeps the text of the statement, so even a change of spacing in the schema fails this
  // test.
  EXPECT_EQ(db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'candles'").getString(),
            "CREATE TABLE candles (\n    symbol TEXT NOT NULL,\n    timeframe TEXT NOT NULL,\n    "
            "tick_size REAL NOT NULL,\n    open_time REAL NOT NULL,\n    payload TEXT NOT NULL,\n  "
            "  PRIMARY KEY (symbol, timeframe, tick_size, open_time)\n) WITHOUT ROWID");
}

TEST_F(FootprintCandleCacheTest, LoadsOneSeriesOfOneTickSizeFromSince) {
  // Stored out of order on purpose: Load must sort by open time. The next three calls each change
  // one part of the key and must not mix into this series.
  cache_.Store("ES", Timeframes::M5, 0.25,
               std::vector{Candle(kX + 300, 2), Candle(kX), Candle(kX + 600)});
  cache_.Store("ES", Timeframes::M5, 0.5, std::vector{Candle(kX + 900)});
  cache_.Store("ES", Timeframes::H1, 0.25, std::vector{Candle(kX + 1200)});
  cache_.Store("NQ", Timeframes::M5, 0.25, std::vector{Candle(kX + 1500)});
  cache_.Store("ES", Timeframes::M5, 0.25, std::vector{Candle(kX + 300, 5)});  // replaces

  // The start is inclusive: kX is left out, kX + 300 comes back with volume 5, and kX + 600
  // follows.
  const auto loaded = cache_.Load("ES", Timeframes::M5, 0.25, kX + 300);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], Candle(kX + 300, 5));
  EXPECT_EQ(loaded[1], Candle(kX + 600));
  EXPECT_EQ(OpenTimes(Timeframes::M5, 0.5), std::vector<double>{kX + 900});
}

TEST_F(FootprintCandleCacheTest, StoringNothingOpensNoConnection) {
  // Opening the cache for writing would create the file again, so its absence afterwards shows
  // that an empty list returns early.
  std::filesystem::remove(path_);
  cache_.Store("ES", Timeframes::M5, 0.25, {});
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(FootprintCandleCacheTest, UndecodableRowsAreSkipped) {
  cache_.Store("ES", Timeframes::M5, 0.25, std::vector{Candle(kX), Candle(kX + 900)});
  {
    SQLite::Database db(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement insert(db, "INSERT INTO candles VALUES ('ES', 'M5', 0.25, $t, $p)");
    insert.bind("$t", kX + 300);
    insert.bind("$p", "{not json");
    insert.exec();
    // A statement must be reset before it can be bound and run again.
    insert.reset();
    insert.bind("$t", kX + 600);
    // This payload is valid JSON yet still no acceptable candle, so parsing alone is not the test.
    insert.bind("$p", R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[[4,1]],"Top":[]})");
    insert.exec();
  }
  EXPECT_EQ(OpenTimes(Timeframes::M5), (std::vector<double>{kX, kX + 900}));
}

TEST_F(FootprintCandleCacheTest, InvalidateFromRemovesCandlesStillOpenAtThatTime) {
  cache_.Store("ES", Timeframes::M5, 0.25, std::vector{Candle(kX - 300), Candle(kX - 200)});
  cache_.Store("ES", Timeframes::M5, 0.5, std::vector{Candle(kX - 100)});
  cache_.Store("ES", Timeframes::D1, 0.25,
               std::vector{Candle(kX - 86400 - 7300), Candle(kX - 86400 - 7000)});
  cache_.Store("NQ", Timeframes::M5, 0.25, std::vector{Candle(kX)});

  // With 300-second candles, kX - 300 ends exactly at kX and stays; kX - 200 and, at tick size
  // 0.5, kX - 100 end later and go. A daily candle has 7200 seconds more: kX - 86400 - 7300 ends
  // at kX - 100 and stays, the one at - 7000 ends at kX + 200 and goes. That makes 3, over all
  // tick sizes of the symbol.
  EXPECT_EQ(cache_.InvalidateFrom("ES", kX), 3);
  EXPECT_EQ(OpenTimes(Timeframes::M5), std::vector<double>{kX - 300});
  EXPECT_TRUE(OpenTimes(Timeframes::M5, 0.5).empty());
  EXPECT_EQ(OpenTimes(Timeframes::D1), std::vector<double>{kX - 86400 - 7300});
  EXPECT_EQ(OpenTimes(Timeframes::M5, 0.25, "NQ"), std::vector<double>{kX});
}

TEST_F(FootprintCandleCacheTest, DailyCandlesCloseTwoHoursAfterTheirEnd) {
  const FootprintCandle candle = Candle(kX);
  EXPECT_FALSE(FootprintCandleCache::IsClosed(candle, Timeframes::D1, kX + 86400));
  EXPECT_FALSE(FootprintCandleCache::IsClosed(candle, Timeframes::D1, kX + 86400 + 7199));
  EXPECT_TRUE(FootprintCandleCache::IsClosed(candle, Timeframes::D1, kX + 86400 + 7200));
  // Hourly candles get no extra time and close right at 3600 seconds.
  EXPECT_FALSE(FootprintCandleCache::IsClosed(candle, Timeframes::H1, kX + 3599));
  EXPECT_TRUE(FootprintCandleCache::IsClosed(candle, Timeframes::H1, kX + 3600));
}

}  // namespace
}  // namespace vc::storage
