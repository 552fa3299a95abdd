#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/marketdata/ChartSnapshot.h"
#include "core/strategies/HedgeBars.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

constexpr double kTen = 1'736'935'200;  // 2025-01-15 10:00 UTC

// M5 bars from 10:00 whose prices rise by one point a bar.
std::vector<HedgeBar> M5Bars(std::vector<int> indexes) {
  std::vector<HedgeBar> bars;
  for (const int slot : indexes) {
    const double open = kTen + 300.0 * slot;
    bars.push_back(
        HedgeBar{open, open + 300, 100.0 + slot, 102.0 + slot, 99.0 + slot, 101.0 + slot});
  }
  return bars;
}

TEST(HedgeBarsTest, BucketsAreAppendedWhenTheirLastBarEndsThemOrALaterOneStarts) {
  struct Case {
    std::vector<int> Slots;
    const Timeframe* Target;
    std::vector<HedgeBar> Expected;
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 4, 5},
       &Timeframes::M15,
       {{kTen, kTen + 900, 100, 104, 99, 103}, {kTen + 900, kTen + 1800, 103, 107, 102, 106}}},
      {{0, 1, 2, 3, 4}, &Timeframes::M15, {{kTen, kTen + 900, 100, 104, 99, 103}}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       &Timeframes::H1,
       {{kTen, kTen + 3600, 100, 113, 99, 112}}},
      // A gap: the 10:00 bucket is left incomplete, the 10:30 one still forms.
      {{0, 1, 6}, &Timeframes::M15, {{kTen, kTen + 600, 100, 103, 99, 102}}},
      {{}, &Timeframes::M15, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Slots.size()) + " bars into " + std::string(c.Target->Code));
    EXPECT_EQ(HedgeBars::Aggregate(M5Bars(c.Slots), *c.Target), c.Expected);
  }
}

ChartSnapshotPtr Pane(const Timeframe& timeframe, int closed, double price = 100) {
  auto snapshot = std::make_shared<ChartSnapshot>();
  snapshot->Timeframe = &timeframe;
  snapshot->Candles = test::MakeFlatCandles(closed, kTen, timeframe.Seconds, price);
  return snapshot;
}

TEST(HedgeBarsTest, BarsComeFromThePaneGivingTheMostAndTheMainChartWinsATie) {
  const Timeframe& m5 = Timeframes::M5;
  const Timeframe& m15 = Timeframes::M15;
  // Main M5 with 6 closed candles (2 M15 bars) and a side M15 pane of 2: the main chart wins.
  std::vector<ChartSnapshotPtr> tie = {Pane(m5, 6, 100), Pane(m15, 2, 200)};
  auto bars = HedgeBars::BarsFor(tie, "M15");
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->size(), 2u);
  EXPECT_EQ((*bars)[0].Open, 100);
  EXPECT_EQ(HedgeBars::ClosedCandles(*tie[0]), 6);

  // A side pane with more bars wins; an H1 pane never takes part in M15.
  std::vector<ChartSnapshotPtr> more = {Pane(m5, 6, 100), Pane(m15, 3, 200),
                                        Pane(Timeframes::H1, 50, 300)};
  bars = HedgeBars::BarsFor(more, "M15");
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->size(), 3u);
  EXPECT_EQ((*bars)[0], (HedgeBar{kTen, kTen + 900, 200, 200, 200, 200}));

  // A pane without closed candles takes part with an empty list; a longer one gives nothing.
  bars = HedgeBars::BarsFor(std::vector<ChartSnapshotPtr>{Pane(m5, 0)}, "M15");
  ASSERT_TRUE(bars);
  EXPECT_TRUE(bars->empty());
  EXPECT_FALSE(HedgeBars::BarsFor(std::vector<ChartSnapshotPtr>{Pane(Timeframes::H1, 9)}, "M15"));
  EXPECT_FALSE(HedgeBars::BarsFor(more, "X9"));
}

}  // namespace
}  // namespace vc::core
