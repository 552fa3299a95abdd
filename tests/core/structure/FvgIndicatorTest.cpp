/*
 * Tests the search for fair value gaps, price ranges left open between a candle and the second one
 * after it, and the zones drawn from them. Detect works on all the candles it is given, while
 * ComputeClosed first drops the forming one. Prices are written in whole ticks and converted by P,
 * so expected and computed values compare exactly. Small hand-made cases fix the limits for
 * finding and filling a gap, and a plain second version of the search, WalkOpenGaps, checks the
 * order of results on long random series.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TickCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/FvgIndicator.h"

namespace vc::core {
namespace {

using test::kQuarter;
using test::kTickStart;
using test::TickBar;
using test::TickCandles;

double T(int index) { return kTickStart + 60.0 * index; }
double P(int ticks) { return ticks * kQuarter; }

FvgSettings MinGap(int ticks, bool show_filled = true) {
  FvgSettings settings;
  settings.MinGapTicks = ticks;
  settings.ShowFilled = show_filled;
  return settings;
}

// Calls the search directly, so the last candle counts as closed here.
std::vector<FairValueGap> Detect(const std::vector<FootprintCandle>& candles,
                                 const FvgSettings& settings = FvgSettings{}) {
  return FvgIndicator::Detect(candles, kQuarter, settings);
}

// A bullish gap between candle 0's high of 100 ticks and candle 2's low of 104 ticks, then the
// given candles.
std::vector<FootprintCandle> BullishGapThen(std::initializer_list<TickBar> after) {
  std::vector<TickBar> bars = {{98, 100, 97, 99}, {99, 105, 99, 104}, {104, 107, 104, 106}};
  bars.insert(bars.end(), after);
  std::vector<FootprintCandle> candles;
  double time = kTickStart;
  for (const TickBar& bar : bars) {
    candles.emplace_back(time, P(bar.Open), P(bar.High), P(bar.Low), P(bar.Close), kQuarter);
    time += 60;
  }
  return candles;
}

// The same three candles give one gap through Detect and none through ComputeClosed, which sees
// two of them.
TEST(FvgIndicatorTest, FewerThanThreeClosedCandlesGiveNothing) {
  // Three candles, the last one forming: two closed ones cannot hold a gap.
  const std::vector<FootprintCandle> candles = BullishGapThen({});
  EXPECT_TRUE(Detect({candles[0], candles[1]}).empty());
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  EXPECT_TRUE(FvgIndicator().ComputeClosed(input, FvgSettings{})->IsEmpty());
  EXPECT_EQ(Detect(candles).size(), 1u);
}

TEST(FvgIndicatorTest, AGapOfExactlyTheMinimumQualifies) {
  struct Case {
    int min_gap;
    TickBar first;
    TickBar third;
    std::vector<FairValueGap> gaps;
  };
  // The middle candle gives the gap its time and nothing else. Its range of 96 to 104 covers the
  // gaps in these cases without filling them, because a gap exists only once the third candle is
  // complete.
  const TickBar middle{100, 104, 96, 100};
  // A bullish gap is the third low minus the first high: 101 - 100 = 1 meets a minimum of 1. A
  // bearish one is the first low minus the third high: 100 - 98 = 2 meets a minimum of 2. With a
  // minimum of 0 the flat candles measure 0 both ways, and the gap comes out bullish with no
  // height.
  const Case cases[] = {
      {1, {98, 100, 97, 99}, {101, 103, 101, 102}, {{1, P(100), P(101), T(1), std::nullopt}}},
      {1, {98, 100, 97, 99}, {100, 103, 100, 102}, {}},
      {3, {98, 100, 97, 99}, {103, 105, 103, 104}, {{1, P(100), P(103), T(1), std::nullopt}}},
      {3, {98, 100, 97, 99}, {102, 105, 102, 104}, {}},
      {2, {101, 102, 100, 101}, {97, 98, 96, 97}, {{-1, P(98), P(100), T(1), std::nullopt}}},
      {2, {101, 102, 100, 101}, {98, 99, 97, 98}, {}},
      // Below the dialog's minimum a flat market already gaps; the bullish test comes first.
      {0, {100, 100, 100, 100}, {100, 100, 100, 100}, {{1, P(100), P(100), T(1), std::nullopt}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Detect(TickCandles({c.first, middle, c.third}), MinGap(c.min_gap)), c.gaps)
        << c.min_gap << " " << c.third.Low;
  }
}

// Entering the gap is not enough: a low of 101 leaves it open, and a low of exactly 100 fills it.
// In the third case the last candle's high of 104 just touches candle 2's low of 104, so no
// bearish gap joins the expected list.
TEST(FvgIndicatorTest, AGapFillsWhenOneCandleReachesItsFarSide) {
  struct Case {
    const char* name;
    std::vector<FootprintCandle> candles;
    std::optional<double> filled;
  };
  const Case cases[] = {
      {"low enters the gap", BullishGapThen({{106, 106, 101, 102}}), std::nullopt},
      {"low at the bottom", BullishGapThen({{106, 106, 100, 102}}), T(3)},
      {"low below the bottom, a candle later",
       BullishGapThen({{106, 106, 101, 102}, {102, 104, 96, 97}}), T(4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Detect(c.candles), (std::vector<FairValueGap>{{1, P(100), P(104), T(1), c.filled}}))
        << c.name;
  }
  // A bearish gap between 96 and 100 fills when a high reaches 100.
  for (const auto& [high, filled] :
       {std::pair{99, std::optional<double>()}, std::pair{100, std::optional<double>(T(3))}}) {
    // The fourth candle has a high of 99 or 100. Bearish gaps fill from below, so the far side is
    // the top, and 100 is the first price that counts.
    const auto candles = TickCandles(
        {{101, 102, 100, 100}, {100, 100, 94, 95}, {95, 96, 93, 94}, {94, high, 94, 95}});
    EXPECT_EQ(Detect(candles), (std::vector<FairValueGap>{{-1, P(96), P(100), T(1), filled}}))
        << high;
  }
}

// Candle 4's low of 99 passes the bottom of 100 and fills the old gap, while its high of 101 stays
// under candle 2's low of 104 and opens a new one dated T(3). Filled gaps come before open ones in
// the result; hiding them leaves the open one alone.
TEST(FvgIndicatorTest, OneCandleFillsAnOldGapAndCompletesANewOne) {
  // Candle 4 reaches below the bullish gap and leaves a bearish gap under candle 2's low.
  const auto candles = BullishGapThen({{106, 106, 102, 102}, {101, 101, 99, 100}});
  const FairValueGap filled{1, P(100), P(104), T(1), T(4)};
  const FairValueGap open{-1, P(101), P(104), T(3), std::nullopt};
  EXPECT_EQ(Detect(candles), (std::vector<FairValueGap>{filled, open}));
  EXPECT_EQ(Detect(candles, MinGap(1, false)), std::vector<FairValueGap>{open});
}

// The sixth candle is the forming one. If it counted, its high of 100 under candle 3's low of 102
// would add a third zone. A filled zone ends at T(4), and an open one has no end.
TEST(FvgIndicatorTest, FilledGapsEndAtTheFillingCandleOrAreNotDrawn) {
  const auto candles =
      BullishGapThen({{106, 106, 102, 102}, {101, 101, 99, 100}, {100, 100, 99, 99}});
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const Zone filled{T(1), T(4), P(100), P(104), "#3d2ea67a", "#8c2ea67a", ""};
  const Zone open{T(3), std::nullopt, P(101), P(104), "#3dd6584f", "#8cd6584f", ""};
  EXPECT_EQ(FvgIndicator().ComputeClosed(input, FvgSettings{})->Zones,
            (std::vector<Zone>{filled, open}));
  EXPECT_EQ(FvgIndicator().ComputeClosed(input, MinGap(1, false))->Zones, std::vector<Zone>{open});
}

// The gap search written as a plain walk over the open gaps, the way it reads.
std::vector<FairValueGap> WalkOpenGaps(const std::vector<FootprintCandle>& candles, double tick) {
  std::vector<FairValueGap> open;
  std::vector<FairValueGap> filled;
  for (size_t i = 0; i < candles.size(); ++i) {
    const FootprintCandle& c = candles[i];
    std::vector<FairValueGap> still_open;
    for (FairValueGap gap : open) {
      // A bearish gap needs a high at its top or above, a bullish one a low at its bottom or
      // below; touching is enough.
      if (gap.Direction <= 0 ? c.High >= gap.Top : c.Low <= gap.Bottom) {
        gap.FilledTime = c.OpenTime;
        filled.push_back(gap);
      } else {
        still_open.push_back(gap);
      }
    }
    if (i >= 2) {
      const FootprintCandle& a = candles[i - 2];
      // Half a tick separates a gap of one tick from none without depending on exact arithmetic:
      // one tick passes and zero fails.
      if (c.Low - a.High > 0.5 * tick) {
        still_open.push_back({1, a.High, c.Low, candles[i - 1].OpenTime, std::nullopt});
      } else if (a.Low - c.High > 0.5 * tick) {
        still_open.push_back({-1, c.High, a.Low, candles[i - 1].OpenTime, std::nullopt});
      }
    }
    open = std::move(still_open);
  }
  filled.insert(filled.end(), open.begin(), open.end());
  return filled;
}

TEST(FvgIndicatorTest, GapsFilledTogetherKeepTheOrderTheyWereFoundIn) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    // The raw output of mt19937 is fixed by the C++ standard, so a seed gives the same candles on
    // every platform. Each close moves by -10 to 10 ticks, and the wicks add 0 to 2 on either
    // side.
    std::mt19937 random(seed);
    std::vector<FootprintCandle> candles;
    int close = 20'000;
    for (int i = 0; i < 3000; ++i) {
      const int open = close;
      close += static_cast<int>(random() % 21) - 10;
      const int high = std::max(open, close) + static_cast<int>(random() % 3);
      const int low = std::min(open, close) - static_cast<int>(random() % 3);
      candles.emplace_back(T(i), P(open), P(high), P(low), P(close), kQuarter);
    }
    const std::vector<FairValueGap> gaps = Detect(candles);
    // Makes sure that the comparison covers many gaps and does not pass on two nearly empty lists.
    ASSERT_GT(gaps.size(), 100u);
    EXPECT_EQ(gaps, WalkOpenGaps(candles, kQuarter)) << seed;
  }
}

}  // namespace
}  // namespace vc::core
