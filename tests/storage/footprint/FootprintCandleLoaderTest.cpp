/*
 * Checks how candles for a time window are put together from cached candles and stored ticks. The
 * loader keeps cached candles except the newest, rebuilds the rest from ticks, and caches those
 * that are whole and closed. Tests record ticks, sometimes plant recognisable candles in the
 * cache, and compare the result with a plain rebuild that bypasses it. The cache is only an aid:
 * when it cannot be opened, read or written, the candles must still come out right, with one
 * warning per cause, while a failure to read the ticks reaches the caller.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "storage/FootprintCandleCache.h"
#include "storage/FootprintCandleLoader.h"
#include "support/CapturedLog.h"

namespace vc::storage {
namespace {

using core::FootprintCandle;
using core::Tick;
using core::Timeframes;

class FootprintCandleLoaderTest : public ::testing::Test {
 protected:
  FootprintCandleLoaderTest() {
    instrument_.Symbol = "ES";
    instrument_.TickSize = 0.25;
  }

  std::string PathOf(const char* name) const {
    return QDir(dir_.path()).filePath(QString::fromUtf8(name)).toStdString();
  }
  std::vector<FootprintCandle> Load(double from, double to) const {
    return FootprintCandleLoader::Load(*store_, instrument_, Timeframes::M5, from, to);
  }
  // The yardstick for Load: the same ticks turned into candles without touching the cache.
  std::vector<FootprintCandle> Rebuilt(double from, double to) const {
    return TickStore::ToCandles(store_->Load("ES", from, to), 0.25, Timeframes::M5);
  }
  std::vector<double> CachedOpenTimes() const {
    std::vector<double> times;
    for (const FootprintCandle& candle :
         store_->FootprintCache()->Load("ES", Timeframes::M5, 0.25, 0)) {
      times.push_back(candle.OpenTime);
    }
    return times;
  }
  // Two trades in each of the candles k = 0 .. count-1 after t0.
  void RecordCandles(int count) {
    std::vector<Tick> ticks;
    // Both trades fall early in the candle, at 10 and 20 seconds, so a window can start between
    // them. The price rises by 1 per candle, which makes each one distinct.
    for (int k = 0; k < count; ++k) {
      ticks.push_back(Tick{t0_ + 300 * k + 10, 4500.0 + k, 1});
      ticks.push_back(Tick{t0_ + 300 * k + 20, 4500.25 + k, 2});
    }
    store_->Save("ES", ticks);
  }
  // A cached candle unlike anything the ticks give, so the test sees where a candle came from.
  static FootprintCandle Marked(double open_time) {
    FootprintCandle candle(open_time, 1, 1, 1, 1, 0.25);
    candle.AddVolume(4, 99, true);
    return candle;
  }

  // dir_ comes first because PathOf reads it while store_ is being built, and because the folder
  // must outlive the open store.
  QTemporaryDir dir_;
  std::shared_ptr<TickStore> store_ = std::make_shared<TickStore>(PathOf("ticks.sqlite"));
  core::Instrument instrument_;
  // t0_ is itself the open time of a candle, so t0_ + 300 * k are the open times of those after
  // it.
  double t0_ = Timeframes::M5.OpenTime(1'700'000'000);
};

TEST_F(FootprintCandleLoaderTest, EmptyCacheRebuildsEverythingAndCachesTheClosedCandles) {
  RecordCandles(3);
  const double to = t0_ + 700;  // the third candle is still forming
  EXPECT_EQ(Load(t0_, to), Rebuilt(t0_, to));
  // The second load runs with a filled cache and must still return the forming candle, which opens
  // at t0_ + 600 and closes at t0_ + 900, after the window's end.
  EXPECT_EQ(Load(t0_, to).size(), 3u);
  EXPECT_EQ(CachedOpenTimes(), (std::vector<double>{t0_, t0_ + 300}));
}

TEST_F(FootprintCandleLoaderTest, ACandleCutByTheStartOfTheWindowIsNotCached) {
  RecordCandles(3);
  // The first candle's trade at 10 seconds is outside the window and the one at 20 is inside,
  // hence a count of 1. Cached, this half candle would later pass for a whole one.
  const auto candles = Load(t0_ + 15, t0_ + 900);
  ASSERT_EQ(candles.size(), 3u);
  EXPECT_EQ(candles[0].TradeCount, 1);
  EXPECT_EQ(CachedOpenTimes(), (std::vector<double>{t0_ + 300, t0_ + 600}));
  // A later, wider load rebuilds that candle whole.
  EXPECT_EQ(Load(t0_, t0_ + 900), Rebuilt(t0_, t0_ + 900));
}

TEST_F(FootprintCandleLoaderTest, CachedCandlesBeforeTheNewestAreKeptTheRestIsRebuilt) {
  RecordCandles(4);
  store_->FootprintCache()->Store("ES", Timeframes::M5, 0.25,
                                  std::vector{Marked(t0_), Marked(t0_ + 300)});
  // The fourth candle opens at t0_ + 900 and closes at t0_ + 1200, so it is returned but not
  // cached.
  const double to = t0_ + 1000;
  const auto candles = Load(t0_, to);

  // Of the two planted candles only the older survives; the newest cached one is rebuilt with what
  // follows it.
  std::vector<FootprintCandle> expected = {Marked(t0_)};
  for (FootprintCandle& candle : Rebuilt(t0_ + 300, to)) expected.push_back(std::move(candle));
  EXPECT_EQ(candles, expected);
  EXPECT_EQ(CachedOpenTimes(), (std::vector<double>{t0_, t0_ + 300, t0_ + 600}));
}

TEST_F(FootprintCandleLoaderTest, TicksBeforeTheFirstCachedCandleAreRebuiltToo) {
  RecordCandles(4);
  // A narrow earlier load (the lower-timeframe window) cached only the newer candles.
  store_->FootprintCache()->Store("ES", Timeframes::M5, 0.25,
                                  std::vector{Marked(t0_ + 600), Marked(t0_ + 900)});
  const double to = t0_ + 1300;
  const auto candles = Load(t0_, to);

  // Three pieces: the two candles before the cache begins, the planted one at 600 that is kept,
  // and the newest cached one at 900 rebuilt from ticks. All four are closed by t0_ + 1200, so all
  // end up cached.
  std::vector<FootprintCandle> expected = Rebuilt(t0_, t0_ + 600);
  expected.push_back(Marked(t0_ + 600));
  for (FootprintCandle& candle : Rebuilt(t0_ + 900, to)) expected.push_back(std::move(candle));
  EXPECT_EQ(candles, expected);
  EXPECT_EQ(CachedOpenTimes(), (std::vector<double>{t0_, t0_ + 300, t0_ + 600, t0_ + 900}));
}

TEST_F(FootprintCandleLoaderTest, ACacheFileThatCannotBeCreatedLeavesTheTicksAndIsLogged) {
  test::CapturedLog log;
  // The store already exists, but the cache file is opened only when first asked for, so a folder
  // put in its place now still blocks it.
  std::filesystem::create_directory(PathOf("footprint-cache.sqlite"));
  RecordCandles(2);
  EXPECT_EQ(store_->FootprintCache(), nullptr);
  EXPECT_EQ(Load(t0_, t0_ + 900), Rebuilt(t0_, t0_ + 900));
  EXPECT_EQ(Load(t0_, t0_ + 900), Rebuilt(t0_, t0_ + 900));
  // The cache is asked for directly and then by two loads, yet the failure is logged once.
  EXPECT_EQ(log.Count(" WARNING  ["), 1);
  EXPECT_EQ(
      log.Count("] Caché de footprint " + PathOf("footprint-cache.sqlite") + ": no se pudo abrir"),
      1);
}

TEST_F(FootprintCandleLoaderTest, ADamagedCacheCountsAsEmptyAndIsLoggedOncePerCause) {
  RecordCandles(2);
  // Asking for the cache creates its file, so the junk below replaces a cache that had opened
  // well.
  ASSERT_TRUE(store_->FootprintCache());
  {
    QFile file(QString::fromStdString(PathOf("footprint-cache.sqlite")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Without SQLite's header the file is not a database, so both reading and writing fail.
    file.write(QByteArray(8192, 'x'));
  }
  test::CapturedLog log;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Load(t0_, t0_ + 900), Rebuilt(t0_, t0_ + 900));
  // Each load fails twice, on reading and on saving. Three loads still give one warning for each
  // cause, 2 in total.
  EXPECT_EQ(log.Count("no se pudieron leer las velas de ES"), 1);
  EXPECT_EQ(log.Count("no se pudieron guardar las velas de ES"), 1);
  EXPECT_EQ(log.Count(" WARNING  ["), 2);
}

TEST_F(FootprintCandleLoaderTest, ACacheThatCannotBeWrittenStillGivesTheCandlesAndIsLogged) {
  RecordCandles(3);
  // The file and its table must exist before the table is swapped for a view. The view has the
  // same columns and no rows, so a query succeeds and finds nothing, while SQLite refuses to
  // insert into a view.
  ASSERT_TRUE(store_->FootprintCache());
  // Reads still work, every write is refused.
  SQLite::Database(PathOf("footprint-cache.sqlite"), SQLite::OPEN_READWRITE)
      .exec(
          "DROP TABLE candles; CREATE VIEW candles AS SELECT '' AS symbol, '' AS timeframe, "
          "0.0 AS tick_size, 0.0 AS open_time, '' AS payload WHERE 0");
  test::CapturedLog log;
  EXPECT_EQ(Load(t0_, t0_ + 900), Rebuilt(t0_, t0_ + 900));
  EXPECT_EQ(Load(t0_, t0_ + 900), Rebuilt(t0_, t0_ + 900));
  EXPECT_EQ(log.Count("] Caché de footprint " + PathOf("footprint-cache.sqlite") +
                      ": no se pudieron guardar las velas de ES"),
            1);
  // Reading found an empty cache, which is no failure, so only the saving is logged.
  EXPECT_EQ(log.Count("no se pudieron leer"), 0);
}

TEST_F(FootprintCandleLoaderTest, AFailureToReadTheTicksPropagates) {
  RecordCandles(2);
  // Unlike the cache, the ticks have no substitute: an empty result would look like a window
  // without trades.
  SQLite::Database(PathOf("ticks.sqlite"), SQLite::OPEN_READWRITE).exec("DROP TABLE ticks");
  EXPECT_THROW(Load(t0_, t0_ + 900), SQLite::Exception);
}

}  // namespace
}  // namespace vc::storage
