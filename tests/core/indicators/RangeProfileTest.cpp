#include <gtest/gtest.h>

#include <vector>

#include "core/indicators/RangeProfile.h"

namespace vc::core {
namespace {

constexpr double kT0 = 1'700'000'040;

std::vector<FootprintCandle> Candles(int count) {
  std::vector<FootprintCandle> candles;
  for (int i = 0; i < count; ++i) {
    FootprintCandle candle(kT0 + 60.0 * i, 100, 101, 99, 100, 0.25);
    candle.AddLevelVolume(400 + i, 3, 1);
    candles.push_back(std::move(candle));
  }
  return candles;
}

TEST(RangeProfileTest, SelectsTheCandlesWhoseBarOverlapsTheRange) {
  const std::vector<FootprintCandle> candles = Candles(5);
  const auto in = RangeProfile::CandlesInRange(candles, {kT0 + 60, kT0 + 180, false}, 60);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in.front().OpenTime, kT0 + 60);
  EXPECT_EQ(in.back().OpenTime, kT0 + 120);
  // A bar that ends exactly at the start does not count; a live range ignores its end.
  EXPECT_EQ(RangeProfile::CandlesInRange(candles, {kT0 + 60, kT0 + 61, true}, 60).size(), 4u);
}

TEST(RangeProfileTest, ComputesVolumeCountsAndTheAnchoredVwap) {
  const std::vector<FootprintCandle> candles = Candles(5);
  const auto result = RangeProfile::Compute(candles, {kT0 + 60, kT0 + 240, false}, 60);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->CandleCount, 3);
  EXPECT_EQ(result->FirstCandleTime, kT0 + 60);
  EXPECT_EQ(result->LastCandleTime, kT0 + 180);
  EXPECT_EQ(*result->Volume, (std::map<int32_t, double>{{401, 4}, {402, 4}, {403, 4}}));
  EXPECT_EQ(result->PeakVolume(), 4);
  EXPECT_EQ(result->Profile.LowTicks, 401);
  EXPECT_EQ(result->Profile.HighTicks, 403);
  ASSERT_EQ(result->Vwap->size(), 3u);
  EXPECT_DOUBLE_EQ(result->Vwap->back().second, 402 * 0.25);
}

TEST(RangeProfileTest, NoVolumeGivesNoResult) {
  std::vector<FootprintCandle> candles;
  candles.emplace_back(kT0, 10, 11, 9, 10, 0.25);
  EXPECT_FALSE(RangeProfile::Compute(candles, {kT0, kT0 + 60, false}, 60));
  EXPECT_FALSE(RangeProfile::Compute(Candles(3), {kT0 + 600, kT0 + 660, false}, 60));
}

TEST(RangeProfileTest, ACandleWithoutLevelsWeighsItsTypicalPrice) {
  std::vector<FootprintCandle> candles;
  candles.emplace_back(kT0, 10, 11, 9, 10, 0.25);
  candles.back().BarVolume = 10;
  const auto vwap = RangeProfile::AnchoredVwap(candles);
  ASSERT_EQ(vwap.size(), 1u);
  EXPECT_EQ(vwap[0].second, 10);  // 100 / 10
  candles.back().BarVolume = 0;
  EXPECT_TRUE(RangeProfile::AnchoredVwap(candles).empty());
}

}  // namespace
}  // namespace vc::core
