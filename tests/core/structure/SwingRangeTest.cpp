#include <gtest/gtest.h>

#include <vector>

#include "core/marketdata/CandleList.h"
#include "core/structure/SwingRange.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

using test::CandleBar;

constexpr double kStart = 1'736'953'200;
constexpr double kMinute = 60;

// Candles one minute apart with these (high, low, close).
CandleList Bars(const std::vector<std::tuple<double, double, double>>& bars) {
  std::vector<CandleBar> out;
  for (size_t i = 0; i < bars.size(); ++i) {
    const auto [high, low, close] = bars[i];
    out.push_back({kStart + kMinute * static_cast<double>(i), close, high, low, close});
  }
  return test::MakeCandles(out);
}

double OpenOf(int index) { return kStart + kMinute * index; }

TEST(SwingRangeTest, ACandleThatIsBothTheLowestAndTheHighestStartsAnUpSwing) {
  const CandleList candles =
      Bars({{10, 5, 8}, {10, 5, 6}, {20, 0, 1}, {10, 5, 6}, {10, 5, 6}, {10, 5, 6}});
  EXPECT_TRUE(SwingRange::SwingGoesUp(candles, 2));
  // Only the highest high: down, whatever the later closes.
  const CandleList top = Bars({{10, 5, 6}, {20, 6, 6}, {10, 5, 9}});
  EXPECT_FALSE(SwingRange::SwingGoesUp(top, 1));
}

TEST(SwingRangeTest, WithNeitherExtremeTheLaterCloseDecidesWithinTheList) {
  // The clicked candle 1 is inside candle 0's range; the look-ahead is cut at the last candle.
  struct Case {
    double last_close;
    bool up;
  };
  for (const Case& c : {Case{7, true}, Case{6.99, false}}) {
    const CandleList candles = Bars({{20, 0, 5}, {10, 5, 7}, {11, 6, 9}, {12, 4, c.last_close}});
    EXPECT_EQ(SwingRange::SwingGoesUp(candles, 1), c.up) << c.last_close;
  }
  // Candle 7 is neither lowest nor highest of 2 .. 9 (9 is the last); the close of 9 decides.
  std::vector<std::tuple<double, double, double>> long_list(10, {10, 5, 7});
  long_list[2] = {30, 1, 7};
  long_list[7] = {11, 4.5, 8};
  long_list[9] = {10, 5, 8};
  EXPECT_TRUE(SwingRange::SwingGoesUp(Bars(long_list), 7));
  std::get<2>(long_list[9]) = 7.5;
  EXPECT_FALSE(SwingRange::SwingGoesUp(Bars(long_list), 7));
}

TEST(SwingRangeTest, AnUpSwingEndsWhenPriceRetracesToTheLevelOfItsThirtyEightPercent) {
  // From the low 100 of candle 0 to the high 110 of candle 2: the level is 106.18.
  auto bars = std::vector<std::tuple<double, double, double>>{
      {101, 100, 101}, {105, 102, 104}, {110, 107, 109}, {109, 106.5, 107}, {108, 106.18, 107}};
  EXPECT_EQ(SwingRange::ConfirmedPivotIndex(Bars(bars), 0, true), 2);
  EXPECT_EQ(SwingRange::Find(Bars(bars), OpenOf(0), kMinute),
            (ProfileRange{OpenOf(0), OpenOf(2) + kMinute, false}));

  std::get<1>(bars[4]) = 106.19;
  EXPECT_EQ(SwingRange::ConfirmedPivotIndex(Bars(bars), 0, true), std::nullopt);
  EXPECT_EQ(SwingRange::Find(Bars(bars), OpenOf(0), kMinute),
            (ProfileRange{OpenOf(0), OpenOf(4) + kMinute, true}));
}

TEST(SwingRangeTest, ADownSwingEndsWhenPriceRetracesUpToItsLevel) {
  // From the high 110 to the low 100: the level is 103.82.
  const CandleList candles =
      Bars({{110, 109, 109}, {108, 104, 105}, {103, 100, 101}, {103.82, 101, 103}});
  EXPECT_FALSE(SwingRange::SwingGoesUp(candles, 0));
  EXPECT_EQ(SwingRange::Find(candles, OpenOf(0), kMinute),
            (ProfileRange{OpenOf(0), OpenOf(2) + kMinute, false}));
}

TEST(SwingRangeTest, ANewExtremeIsNotTestedForTheRetracementOnItsOwnCandle) {
  // Candle 3 makes the new high 111 and its low lies far below the level; candle 4 then
  // retraces to 106.7, beyond 111 - 0.382 x 11.
  const CandleList candles = Bars(
      {{101, 100, 101}, {105, 102, 104}, {110, 107, 109}, {111, 100.5, 110}, {110, 106.7, 107}});
  EXPECT_EQ(SwingRange::ConfirmedPivotIndex(candles, 0, true), 3);
  // An equal high does not move the pivot.
  const CandleList equal =
      Bars({{101, 100, 101}, {110, 107, 109}, {110, 108, 109}, {108, 106, 107}});
  EXPECT_EQ(SwingRange::ConfirmedPivotIndex(equal, 0, true), 1);
}

TEST(SwingRangeTest, ATimeThatMatchesNoOpenTimeGivesNoRange) {
  const CandleList candles = Bars({{101, 100, 101}, {105, 102, 104}});
  EXPECT_EQ(SwingRange::Find(candles, OpenOf(0) + 1, kMinute), std::nullopt);
  EXPECT_EQ(SwingRange::Find(CandleList::Empty(), OpenOf(0), kMinute), std::nullopt);
  EXPECT_EQ(SwingRange::IndexOfCandle(candles, OpenOf(1)), 1);
}

}  // namespace
}  // namespace vc::core
