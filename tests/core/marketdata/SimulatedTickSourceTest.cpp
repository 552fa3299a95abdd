/*
 * Checks a simulated trade stream: a seed reproduces it, its prices lie on the tick grid, and its
 * opening history and bursts carry the right times. Each test builds its own sources, because
 * drawing a trade moves the generator on and so changes what follows. The range tests draw many
 * trades from a fixed seed, which keeps their outcome the same on each run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "core/marketdata/PriceMath.h"
#include "core/marketdata/SimulatedTickSource.h"

namespace vc::core {
namespace {

// 100.13 lies between the grid prices 100.00 and 100.25, so a source that stepped from the start
// price without snapping it first would miss the grid.
Instrument OffGrid() {
  Instrument instrument;
  instrument.Symbol = "TEST";
  instrument.TickSize = 0.25;
  instrument.SimulatedStartPrice = 100.13;  // not on the grid
  return instrument;
}

TEST(SimulatedTickSourceTest, TheSameSeedGivesTheSameTrades) {
  SimulatedTickSource a(*Instruments::Get("ES"), 7);
  SimulatedTickSource b(*Instruments::Get("ES"), 7);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(a.Next(i), b.Next(i));
  SimulatedTickSource c(*Instruments::Get("ES"), std::nullopt);
  SimulatedTickSource d(*Instruments::Get("ES"), std::nullopt);
  int same = 0;
  // Without a seed the two sources must differ somewhere. Single equal trades are fine, since
  // price and size take few values; only 200 matches out of 200 fail.
  for (int i = 0; i < 200; ++i) same += c.Next(i) == d.Next(i) ? 1 : 0;
  EXPECT_LT(same, 200);
}

TEST(SimulatedTickSourceTest, KeepsItsSequenceForAGivenSeed) {
  // Fixed once: the mapping of the generator's output is ours, so no library changes it.
  SimulatedTickSource source(OffGrid(), 3);
  std::vector<double> prices;
  std::vector<double> sizes;
  for (int i = 0; i < 6; ++i) {
    const Tick tick = source.Next(0);
    prices.push_back(tick.Price);
    sizes.push_back(tick.Size);
  }
  EXPECT_EQ(prices, (std::vector<double>{100.5, 100.5, 100.75, 100.5, 100.25, 100}));
  EXPECT_EQ(sizes, (std::vector<double>{15, 3, 1, 1, 5, 2}));
}

TEST(SimulatedTickSourceTest, TradesSitOnTheGridWithAOneTickSpreadAndStepAtMostOneTick) {
  const Instrument instrument = OffGrid();
  SimulatedTickSource source(instrument, 11);
  std::optional<int32_t> previous_bid;
  std::set<double> sizes;
  for (int i = 0; i < 5000; ++i) {
    const Tick tick = source.Next(i);
    const int32_t bid = PriceMath::PriceToTicks(*tick.Bid, 0.25);
    const int32_t ask = PriceMath::PriceToTicks(*tick.Ask, 0.25);
    EXPECT_EQ(ask - bid, 1);
    // Compared exactly: the bid must be the very double that TicksToPrice gives, not one that
    // merely rounds to the same tick.
    EXPECT_EQ(*tick.Bid, PriceMath::TicksToPrice(bid, 0.25));
    EXPECT_EQ(*tick.Ask, PriceMath::TicksToPrice(ask, 0.25));
    EXPECT_TRUE(tick.Price == *tick.Bid || tick.Price == *tick.Ask);
    if (previous_bid) {
      EXPECT_LE(std::abs(bid - *previous_bid), 1);
    }
    previous_bid = bid;
    sizes.insert(tick.Size);
  }
  EXPECT_EQ(sizes, (std::set<double>{1, 2, 3, 5, 8, 15, 30}));
}

TEST(SimulatedTickSourceTest, OpeningTradesFillTheCandlesBeforeNow) {
  SimulatedTickSource source(*Instruments::Get("ES"), 1);
  const double now = 1'700'000'000.5;
  const std::vector<Tick> ticks = source.InitialTicks(Timeframes::M5, 200, now, 900);
  // An M5 candle lasts 300 s, so 200 candles cover 60,000 s, and 900 trades in each make 180,000
  // trades spaced 300 / 900 = 1/3 s apart.
  ASSERT_EQ(ticks.size(), 180'000u);
  EXPECT_EQ(ticks.front().Timestamp, now - 60'000);
  EXPECT_NEAR(ticks[1].Timestamp - ticks[0].Timestamp, 1.0 / 3, 1e-6);
  EXPECT_NEAR(ticks[900].Timestamp, now - 60'000 + 300, 1e-6);
  EXPECT_NEAR(ticks.back().Timestamp, now - 1.0 / 3, 1e-6);
}

TEST(SimulatedTickSourceTest, BurstsHoldOneToSixTradesAtNow) {
  SimulatedTickSource source(*Instruments::Get("ES"), 5);
  std::set<size_t> counts;
  for (int i = 0; i < 500; ++i) {
    const std::vector<Tick> burst = source.Burst(42.5);
    counts.insert(burst.size());
    for (const Tick& tick : burst) EXPECT_EQ(tick.Timestamp, 42.5);
  }
  EXPECT_EQ(counts, (std::set<size_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace vc::core
