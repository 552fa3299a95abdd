/*
 * Tests how a time range picks candles and becomes a volume profile with a volume-weighted average
 * price. RangeBetween turns two clicked candles into a range, CandlesInRange selects the bars that
 * overlap it, and Compute builds the result from those bars. A live range ignores its end and
 * takes in new candles as they arrive. The test candles each put their volume on a price level of
 * their own, so the levels in a result show which candles went in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/indicators/RangeProfile.h"

namespace vc::core {
namespace {

// A multiple of 60, so the one-minute candles open on whole minutes.
constexpr double kT0 = 1'700'000'040;

// Candle i has a volume of 3 + 1 = 4 on tick 400 + i, and ticks are 0.25 wide, so tick 400 is the
// price 100.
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
  // The range covers seconds 60 to 180. Candle 0 ends at 60 and candle 3 opens at 180, so both
  // just touch it, and candles 1 and 2 remain.
  const auto in = RangeProfile::CandlesInRange(candles, {kT0 + 60, kT0 + 180, false}, 60);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in.front().OpenTime, kT0 + 60);
  EXPECT_EQ(in.back().OpenTime, kT0 + 120);
  // A bar that ends exactly at the start does not count; a live range ignores its end.
  EXPECT_EQ(RangeProfile::CandlesInRange(candles, {kT0 + 60, kT0 + 61, true}, 60).size(), 4u);
}

TEST(RangeProfileTest, ComputesVolumeCountsAndTheAnchoredVwap) {
  const std::vector<FootprintCandle> candles = Candles(5);
  // Candles 1 to 3 overlap seconds 60 to 240, which gives the levels 401 to 403.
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
  // Equal volumes make the last average the middle level, 402 ticks or 100.5.
  EXPECT_DOUBLE_EQ(result->Vwap->back().second, 402 * 0.25);
}

TEST(RangeProfileTest, NoVolumeGivesNoResult) {
  std::vector<FootprintCandle> candles;
  candles.emplace_back(kT0, 10, 11, 9, 10, 0.25);
  // This candle has prices but no volume, so there is nothing to build a profile from.
  EXPECT_FALSE(RangeProfile::Compute(candles, {kT0, kT0 + 60, false}, 60));
  // The three candles end at second 180, well before the range begins.
  EXPECT_FALSE(RangeProfile::Compute(Candles(3), {kT0 + 600, kT0 + 660, false}, 60));
}

TEST(RangeProfileTest, ACandleWithoutLevelsWeighsItsTypicalPrice) {
  std::vector<FootprintCandle> candles;
  candles.emplace_back(kT0, 20, 20, 20, 20, 0.25);
  candles.back().AddLevelVolume(80, 6, 4);  // pv 200, v 10
  candles.emplace_back(kT0 + 60, 10, 11, 9, 10, 0.25);
  candles.back().BarVolume = 10;  // adds (11 + 9 + 10) / 3 x 10 = 100 and 10
  const auto vwap = RangeProfile::AnchoredVwap(candles);
  // The average runs on from the first candle: 200 / 10 = 20, then (200 + 100) / (10 + 10) = 15.
  EXPECT_EQ(vwap, (std::vector<std::pair<double, double>>{{kT0, 20}, {kT0 + 60, 15}}));
  candles.back().BarVolume = 0;
  EXPECT_EQ(RangeProfile::AnchoredVwap(candles).size(), 1u);  // no point without volume
}

TEST(RangeProfileTest, TwoClicksMakeARangeInEitherOrder) {
  // The end is the open time of the later candle plus one bar, so two clicks on the same candle
  // still cover that whole candle.
  EXPECT_EQ(RangeProfile::RangeBetween(kT0, kT0, 60), (ProfileRange{kT0, kT0 + 60, false}));
  // Clicks at 300 and 0 are put in order, and the end becomes 300 + 60 = 360.
  EXPECT_EQ(RangeProfile::RangeBetween(kT0 + 300, kT0, 60, true),
            (ProfileRange{kT0, kT0 + 360, true}));
  EXPECT_EQ(RangeProfile::RangeBetween(kT0, kT0 + 300, 60, true),
            (ProfileRange{kT0, kT0 + 360, true}));

  struct Case {
    int32_t raw, count;
    std::optional<int32_t> index;
  };
  // An index past the end is cut to the last candle, 7 of 5 becoming 4, while a negative index or
  // an empty chart gives none.
  for (const Case& c : {Case{2, 5, 2}, Case{7, 5, 4}, Case{-1, 5, std::nullopt},
                        Case{0, 0, std::nullopt}, Case{0, -1, std::nullopt}}) {
    EXPECT_EQ(RangeProfile::ClickedCandleIndex(c.raw, c.count), c.index) << c.raw << " " << c.count;
  }
}

TEST(RangeProfileTest, OneClickedCandleGivesOneBar) {
  const std::vector<FootprintCandle> candles = Candles(5);
  // The range is 120 to 180, exactly candle 2.
  const ProfileRange range = RangeProfile::RangeBetween(kT0 + 120, kT0 + 120, 60);
  const auto result = RangeProfile::Compute(candles, range, 60);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->CandleCount, 1);
  EXPECT_EQ(result->FirstCandleTime, kT0 + 120);
  EXPECT_FALSE(result->Profile.SinglePrints->empty());  // the profile has them...
  EXPECT_TRUE(result->SinglePrints->empty());           // ...but one candle marks none
}

TEST(RangeProfileTest, ALiveRangeGrowsWhileItsEndStays) {
  const std::vector<FootprintCandle> candles = Candles(6);
  // The clicks on candles 1 and 2 give an end of 180, which the live flag then overrides.
  const ProfileRange live = RangeProfile::RangeBetween(kT0 + 60, kT0 + 120, 60, true);
  const std::span<const FootprintCandle> all(candles);
  // Of the first three candles, 1 and 2 count; with all six it is 1 to 5.
  EXPECT_EQ(RangeProfile::Compute(all.first(3), live, 60)->CandleCount, 2);
  EXPECT_EQ(RangeProfile::Compute(all, live, 60)->CandleCount, 5);
  EXPECT_EQ(RangeProfile::Compute(all, live, 60)->LastCandleTime, kT0 + 300);
  // Growing happens in the selection, not in the range: the stored end is still the one that was
  // clicked.
  EXPECT_EQ(live.EndTime, kT0 + 180);
  // The same range not live keeps to its two candles.
  EXPECT_EQ(RangeProfile::Compute(all, {live.StartTime, live.EndTime, false}, 60)->CandleCount, 2);
}

TEST(RangeProfileTest, SinglePrintsInsideTheRangeAreMarkedOnLowVolumeNodes) {
  SessionProfile profile;
  profile.LowTicks = 100;
  profile.HighTicks = 110;
  // The zones are given by hand, so the marking is tested apart from the code that finds them.
  profile.VolumeZones = std::make_shared<const std::vector<VolumeZone>>(std::vector<VolumeZone>{
      {"HVN", 106, 106, std::nullopt, 0, false}, {"LVN", 104, 105, std::nullopt, 0, true}});
  profile.SinglePrints = std::make_shared<const std::vector<SinglePrintZone>>(
      std::vector<SinglePrintZone>{{100, 101}, {103, 104}, {106, 106}, {108, 110}});
  // At the low and at the top: dropped; 103..104 overlaps the LVN by one tick; 106 only an HVN.
  EXPECT_EQ(RangeProfile::MarkSinglePrints(profile),
            (std::vector<MarkedSinglePrint>{{{103, 104}, true}, {{106, 106}, false}}));
}

}  // namespace
}  // namespace vc::core
