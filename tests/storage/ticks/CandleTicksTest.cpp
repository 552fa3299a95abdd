/*
 * Checks when recorded trades may stand in for a candle shown on screen. Trades are saved to a
 * temporary tick store, and TicksOf returns those within the candle's time only if their total
 * volume is close enough to the candle's own. Otherwise it returns nothing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/FrozenCandle.h"
#include "storage/CandleTicks.h"

namespace vc::storage {
namespace {

constexpr double kOpen = 1'700'000'040;

// A one-minute candle that a bar source reported with a volume of 100.
core::FrozenCandle CandleOfVolume100() {
  core::FootprintCandle candle(kOpen, 5000, 5001, 4999, 5000.5, 0.25);
  candle.BarVolume = 100;
  return core::FrozenCandle(candle);
}

TEST(CandleTicksTest, TicksWithinTwoPercentOfTheShownVolumeAreTheCandles) {
  struct Case {
    double recorded;
    bool replayed;
  };
  // Two percent of 100 is 2 contracts, and the limit itself is accepted: 98 and 102 pass, 97 and
  // 103 do not.
  for (const Case& c : {Case{100, true}, Case{98, true}, Case{102, true}, Case{97, false},
                        Case{103, false}, Case{0, false}}) {
    // Each case gets its own store, since saved trades add up.
    QTemporaryDir dir;
    TickStore store(QDir(dir.path()).filePath("ticks.sqlite").toStdString());
    std::vector<core::Tick> ticks;
    // Splits the volume into trades of at most 10, one second apart: 98 becomes nine of 10 and one
    // of 8.
    for (double left = c.recorded; left > 0; left -= 10) {
      ticks.push_back({kOpen + static_cast<double>(ticks.size()), 5000, std::min(left, 10.0)});
    }
    // Trades of the candles before and after do not count.
    ticks.push_back({kOpen - 1, 5000, 50});
    // The candle's end is exclusive, so a trade exactly 60 seconds after the open belongs to the
    // next one.
    ticks.push_back({kOpen + 60, 5000, 50});
    store.Save("ES", ticks);
    const auto loaded = TicksOf(store, "ES", 60, CandleOfVolume100());
    EXPECT_EQ(loaded.has_value(), c.replayed) << c.recorded;
    if (loaded) {
      EXPECT_EQ(loaded->size(), ticks.size() - 2) << c.recorded;
    }
  }
}

TEST(CandleTicksTest, ASmallCandleIsAllowedOneContractOfDifference) {
  QTemporaryDir dir;
  TickStore store(QDir(dir.path()).filePath("ticks.sqlite").toStdString());
  core::FootprintCandle candle(kOpen, 5000, 5000, 5000, 5000, 0.25);
  candle.BarVolume = 5;
  // Two percent of 5 is only 0.1, so the allowance of one whole contract is what lets 4 pass.
  store.Save("ES", std::vector<core::Tick>{{kOpen, 5000, 4}});
  EXPECT_TRUE(TicksOf(store, "ES", 60, core::FrozenCandle(candle)).has_value());
  store.Save("ES", std::vector<core::Tick>{{kOpen + 1, 5000, 3}});  // 7 of 5
  EXPECT_FALSE(TicksOf(store, "ES", 60, core::FrozenCandle(candle)).has_value());
}

}  // namespace
}  // namespace vc::storage
