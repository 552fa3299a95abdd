/*
 * Checks how two marked times become a profile range. The first mark is kept as a pending start; a
 * second mark or a swing completion turns it into a range and clears it. Candles, bar length and
 * time are passed in with each call, so no real clock is involved.
 */
#include <gtest/gtest.h>

#include "VelmorinCharts.App/chart/ProfileRangeMarker.h"
#include "support/TestCandles.h"

namespace vc::app {
namespace {

constexpr double kFirst = 1'700'000'040;
constexpr double kBar = 60;

double OpenOf(int index) { return kFirst + kBar * index; }

TEST(ProfileRangeMarkerTest, TwoMarksInEitherOrderGiveTheRangeLiveOnlyOnTheLastTwoCandles) {
  const core::CandleList candles = test::MakeFlatCandles(10, kFirst, kBar, 5000);
  struct Case {
    int First;
    int Second;
    core::ProfileRange Expected;
  };
  // A range runs from the earlier mark's open to one bar past the later one's, so 5 then 2 still
  // ends at OpenOf(6). Of ten candles, a later mark on 8 or 9 makes it live and 7 does not. Mark 9
  // ends at OpenOf(10), an open that no candle in the list has.
  for (const Case& each : {
           Case{2, 5, {OpenOf(2), OpenOf(6), false}},
           Case{5, 2, {OpenOf(2), OpenOf(6), false}},
           Case{3, 7, {OpenOf(3), OpenOf(8), false}},
           Case{3, 8, {OpenOf(3), OpenOf(9), true}},
           Case{9, 4, {OpenOf(4), OpenOf(10), true}},
       }) {
    ProfileRangeMarker marker;
    EXPECT_FALSE(marker.Mark(OpenOf(each.First), candles, kBar));
    EXPECT_EQ(marker.PendingStart(), OpenOf(each.First));
    EXPECT_EQ(marker.Mark(OpenOf(each.Second), candles, kBar), each.Expected)
        << each.First << " " << each.Second;
    EXPECT_FALSE(marker.PendingStart());
  }
}

TEST(ProfileRangeMarkerTest, ACompletionQuietsMultipleClicksForSixHundredMilliseconds) {
  ProfileRangeMarker marker;
  EXPECT_FALSE(marker.JustMarked(5000));
  marker.NoteMarked(5000);
  EXPECT_TRUE(marker.JustMarked(5000));
  // The quiet span is half open: 599 ms after the completion still counts, 600 ms does not.
  EXPECT_TRUE(marker.JustMarked(5599));
  EXPECT_FALSE(marker.JustMarked(5600));
}

TEST(ProfileRangeMarkerTest, ASwingCompletionNeedsAPendingStartAndForgetsIt) {
  // Up from candle 1 to its high at candle 3, confirmed by the drop of candle 4.
  const core::CandleList candles = test::MakeCandles({{OpenOf(0), 5002, 5003, 5001, 5002},
                                                      {OpenOf(1), 5001, 5002, 5000, 5001},
                                                      {OpenOf(2), 5002, 5004, 5001, 5004},
                                                      {OpenOf(3), 5004, 5008, 5003, 5007},
                                                      {OpenOf(4), 5006, 5006, 5002, 5003}});
  ProfileRangeMarker marker;
  EXPECT_FALSE(marker.CompleteFromSwing(candles, kBar));
  marker.Mark(OpenOf(1), candles, kBar);
  // The end is one bar past the high of candle 3. The range is not live although candle 3 is one
  // of the last two here.
  EXPECT_EQ(marker.CompleteFromSwing(candles, kBar),
            (core::ProfileRange{OpenOf(1), OpenOf(4), false}));
  EXPECT_FALSE(marker.PendingStart());
}

}  // namespace
}  // namespace vc::app
