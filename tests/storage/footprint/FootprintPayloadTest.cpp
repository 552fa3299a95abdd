/*
 * Pins down the text form in which a footprint candle is stored. A candle built from three trades,
 * or filled by hand, goes through Encode and is compared with a literal string, then Decode must
 * rebuild a candle that encodes to the same text. The last tests feed Decode handwritten text to
 * show which derived values it works out and which input it refuses. The open time and tick size
 * are not in the text, so the caller passes both to Decode.
 */
#include <gtest/gtest.h>

#include "core/marketdata/FootprintAggregator.h"
#include "storage/FootprintCandleCache.h"

namespace vc::storage {
namespace {

using core::FootprintCandle;
using core::Tick;

constexpr double kOpen = 1'700'000'100;
// Levels hold price in ticks, buy volume and sell volume; Top holds ticks, size and 1 for a buy.
// With a tick of 0.25, 4500.25 becomes 18001.
constexpr const char* kExample =
    R"({"O":4500.25,"H":4500.5,"L":4500.25,"C":4500.5,"N":3,"S":6,"Levels":[[18001,1,2],[18002,3,0]],"Top":[[18002,3,1],[18001,2,0],[18001,1,1]]})";

FootprintCandle ExampleCandle() {
  core::FootprintAggregator aggregator(0.25, &core::Timeframes::M5);
  // The first trade is at the ask and counts as a buy, the second at the bid as a sell. Level
  // 18001 thus ends as 1 bought and 2 sold.
  aggregator.AddTick(Tick{kOpen + 1, 4500.25, 1, 4500, 4500.25});
  aggregator.AddTick(Tick{kOpen + 2, 4500.25, 2, 4500.25, 4500.5});
  aggregator.AddTick(Tick{kOpen + 3, 4500.5, 3, 4500.25, 4500.5});
  return aggregator.Candles().at(0);
}

TEST(FootprintPayloadTest, EncodesTheCandleExactly) {
  const FootprintCandle candle = ExampleCandle();
  ASSERT_EQ(candle.OpenTime, kOpen);
  EXPECT_EQ(FootprintCandleCache::Encode(candle), kExample);
}

TEST(FootprintPayloadTest, DecodingGivesBackTheSameCandle) {
  const FootprintCandle candle = ExampleCandle();
  const auto decoded = FootprintCandleCache::Decode(kOpen, kExample, 0.25);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, candle);  // levels, top trades, delta, peak and point of control included
  EXPECT_EQ(FootprintCandleCache::Encode(*decoded), kExample);
}

TEST(FootprintPayloadTest, KeepsLevelOrderAndShortestNumbers) {
  FootprintCandle candle(kOpen, 0.1, 1e16, -0.5, 18001, 0.1);
  candle.AddVolume(30, 0.3, true);
  candle.AddVolume(10, 1e-7, false);
  candle.AddVolume(20, 2, true);
  // Adds to level 10 without counting a trade: N stays 3, S leaves out the 0.1 and Top is
  // unchanged.
  candle.AddLevelVolume(10, 0, 0.1);
  const std::string payload = FootprintCandleCache::Encode(candle);
  EXPECT_EQ(payload, R"({"O":0.1,"H":1E+16,"L":-0.5,"C":18001,"N":3,"S":2.3000001,)"
                     R"("Levels":[[30,0.3,0],[10,0,0.10000010000000001],[20,2,0]],)"
                     R"("Top":[[20,2,1],[30,0.3,1],[10,1E-07,0]]})");
  const auto decoded = FootprintCandleCache::Decode(kOpen, payload, 0.1);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(FootprintCandleCache::Encode(*decoded), payload);
}

// Both levels hold 2 contracts (1+1 and 2+0), so the tie goes to 8, which comes first in the text.
// Delta is (1-1) + (2-0) = 2.
TEST(FootprintPayloadTest, PointOfControlIsTheFirstLargestLevelInPayloadOrder) {
  const auto candle = FootprintCandleCache::Decode(
      kOpen, R"({"O":1,"H":2,"L":1,"C":2,"N":2,"S":4,"Levels":[[8,1,1],[4,2,0]],"Top":[]})", 0.25);
  ASSERT_TRUE(candle.has_value());
  EXPECT_EQ(candle->PointOfControlTicks, 8);
  EXPECT_EQ(candle->Delta, 2);
  EXPECT_EQ(candle->TotalVolume, 4);
}

TEST(FootprintPayloadTest, RowsThatCannotBeDecodedYieldNothing) {
  // Besides text that is no JSON object, this covers entries that are too short, a string in place
  // of a number, a fractional or too large N (3000000000 exceeds a 32-bit int), a null list and
  // missing keys.
  const char* const bad[] = {
      "",
      "not json",
      "null",
      "[]",
      R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[[4,1]],"Top":[]})",
      R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[],"Top":[[4,1]]})",
      R"({"O":"1","H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[],"Top":[]})",
      R"({"O":1,"H":1,"L":1,"C":1,"N":1.5,"S":1,"Levels":[],"Top":[]})",
      R"({"O":1,"H":1,"L":1,"C":1,"N":3000000000,"S":1,"Levels":[],"Top":[]})",
      R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[[4,1,"x"]],"Top":[]})",
      R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":null,"Top":[]})",
      R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Top":[]})",
      R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[]})",
      R"({"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[],"Top":[]})",
  };
  for (const char* payload : bad) {
    EXPECT_FALSE(FootprintCandleCache::Decode(kOpen, payload, 0.25).has_value()) << payload;
  }
  // Surplus elements and unknown keys are ignored. Fractional ticks are cut toward zero, so -4.9
  // gives -4 and not -5, and a nonzero side such as 0.5 reads as a buy.
  const auto extra = FootprintCandleCache::Decode(
      kOpen,
      R"({"O":1,"H":1,"L":1,"C":1,"N":1,"S":1,"Levels":[[4.9,1,0,7]],"Top":[[-4.9,1,0.5]],"X":1})",
      0.25);
  ASSERT_TRUE(extra.has_value());
  EXPECT_EQ(extra->Levels().Entries().at(0).Ticks, 4);
  EXPECT_EQ(extra->TopTrades.at(0), (core::TopTrade{-4, 1, true}));
}

}  // namespace
}  // namespace vc::storage
