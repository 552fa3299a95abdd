/*
 * Runs the backtest probe on small tick recordings and checks the text it prints. A test records
 * trades through the fixture into the tick store of a temporary data folder, then runs the probe,
 * which finds the same store through that folder. Mostly the start and the end of the output are
 * compared, under a Spanish locale.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <sstream>
#include <string>
#include <vector>

#include "app/DiagnosticRequests.h"
#include "VelmorinCharts.App/diagnostics/CrtBacktestProbe.h"
#include "core/marketdata/Tick.h"
#include "core/util/DataFolder.h"
#include "storage/TickStore.h"
#include "support/LocaleGuard.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// One contract per price, the trades of minute `minute` spread over its first seconds.
std::vector<core::Tick> Minute(int minute, const std::vector<double>& prices) {
  // Trades are one second apart, so up to 60 prices stay inside their minute: Minute(1, ...) with
  // four prices covers seconds 60 to 63.
  std::vector<core::Tick> ticks;
  for (size_t i = 0; i < prices.size(); ++i) {
    ticks.push_back(
        {.Timestamp = 60.0 * minute + static_cast<double>(i), .Price = prices[i], .Size = 1});
  }
  return ticks;
}

class CrtBacktestProbeTest : public ::testing::Test {
 protected:
  void Record(const std::string& symbol, const std::vector<core::Tick>& ticks) {
    // The folder has to exist before the store can create its file in it. mkpath also succeeds on
    // an existing folder, so a test may record more than once.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data_.DataFolder())));
    storage::TickStore(core::DataFile("ticks.sqlite")).Save(symbol, ticks);
  }
  std::string Run(const std::string& symbol, const std::string& timeframe, int count) {
    std::ostringstream out;
    CrtBacktestProbe::Run(symbol, timeframe, count, out);
    return out.str();
  }

  test::TempDataFolder data_;
  // Gives the decimal comma the expected texts contain, as in "8,50", whatever the locale of the
  // computer.
  test::LocaleGuard locale_{QLocale(QLocale::Spanish, QLocale::Spain)};
};

TEST_F(CrtBacktestProbeTest, WithoutARecordingItReportsZerosAndCreatesNothing) {
  const std::string output = Run("ES", "M5", 100);
  EXPECT_THAT(output, StartsWith("ES M5: 0 ticks, 0 velas\n"));
  EXPECT_THAT(output, EndsWith("wins=0 losses=0 open=0 notFilled=0 pending=0 unverifiable=0 "
                               "points=0,00 R=0,000\n"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(core::DataFile("ticks.sqlite"))));
}

TEST_F(CrtBacktestProbeTest, OneCandleGivesAnEmptyResult) {
  Record("ES", Minute(0, {105, 110, 100, 105}));
  // NQ trades share the store and must not enter the ES figures, which stay at 4 ticks and 1
  // candle.
  Record("NQ", Minute(5, {20000, 20010}));
  const std::string output = Run("ES", "M1", 100);
  EXPECT_THAT(output, StartsWith("ES M1: 4 ticks, 1 velas\n"));
  EXPECT_THAT(output, EndsWith("unverifiable=0 points=0,00 R=0,000\n"));
}

TEST_F(CrtBacktestProbeTest, ASweepTradedToTheTargetIsAWinInTheUsersNumbers) {
  // The range 100 - 112, the sweep to 98 (long: entry 103, stop 97.75) and the run to 113,
  // which fills at 103.5 and wins at the range high.
  std::vector<core::Tick> ticks = Minute(0, {105, 112, 100, 105});
  for (const core::Tick& tick : Minute(1, {101, 103, 98, 101})) ticks.push_back(tick);
  for (const core::Tick& tick : Minute(2, {101, 103.5, 108, 113})) ticks.push_back(tick);
  Record("ES", ticks);
  const std::string output = Run("ES", "M1", 100);
  EXPECT_THAT(output, StartsWith("ES M1: 12 ticks, 3 velas\nCRT por ticks"));
  // The points are 112 - 103.5 = 8.5. R divides them by the planned risk, 103 - 97.75 = 5.25, not
  // by the risk from the fill: 8.5 / 5.25 = 1.619.
  EXPECT_THAT(output, EndsWith("wins=1 losses=0 open=0 notFilled=0 pending=0 unverifiable=0 "
                               "points=8,50 R=1,619\n"));
}

TEST_F(CrtBacktestProbeTest, RefusesAnUnknownSymbolOrTimeframe) {
  EXPECT_THROW(Run("ZZ", "M5", 10), DiagnosticArgumentError);
  EXPECT_THROW(Run("ES", "M7", 10), DiagnosticArgumentError);
}

TEST_F(CrtBacktestProbeTest, AStoreThatCannotBeOpenedFails) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data_.DataFolder())));
  QFile garbage(QString::fromStdString(core::DataFile("ticks.sqlite")));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  // These bytes lack the header of an SQLite file, so the store exists but cannot be read as a
  // database.
  garbage.write(QByteArray(4096, 'x'));
  garbage.close();
  EXPECT_ANY_THROW(Run("ES", "M5", 10));
}

}  // namespace
}  // namespace vc::app
