#include <gtest/gtest.h>

#include <vector>

#include "core/structure/MarketStructureEngine.h"
#include "core/structure/WilderAtr.h"

namespace vc::core {
namespace {

struct Bar {
  double High = 0;
  double Low = 0;
  double Close = 0;
};

// Feeds bars from index `first` on with a fixed ATR of 1, so a swing needs a 2-point reaction.
void Feed(MarketStructureEngine& engine, const std::vector<Bar>& bars, int first = 0) {
  for (size_t i = 0; i < bars.size(); ++i) {
    const int index = first + static_cast<int>(i);
    engine.ProcessCandle(index, bars[i].High, bars[i].Low, bars[i].Close, 1.0, 2.0);
  }
}

// Two rising lows (0 @ 9, 2 @ 10.5) around the high 1 @ 13; bar 4 closes exactly at 13.
const std::vector<Bar> kRisingLows = {
    {10, 9, 9.5}, {13, 12, 12.5}, {12, 10.5, 11}, {12.8, 11, 12.5}, {13, 12, 13}};

// Up to bar 9: a bullish trend since bar 5, a break of the high 5 @ 14 at bar 7 that protects
// the low 6 @ 11.5, a close exactly at it at bar 8 and a close below it at bar 9.
std::vector<Bar> UpToChangeOfCharacter() {
  std::vector<Bar> bars = kRisingLows;
  bars.insert(bars.end(), {{14, 13, 13.5},
                           {13, 11.5, 12},
                           {14.5, 12, 14.2},
                           {13, 11.5, 11.5},
                           {12, 10, 10.2},
                           {12.5, 11, 12.2}});
  return bars;
}

TEST(MarketStructureEngineTest, NoSwingWhileTheAtrIsZero) {
  MarketStructureEngine engine;
  const std::vector<Bar> wild = {{10, 9, 9.5}, {20, 19, 19.5}, {5, 4, 4.5}, {30, 29, 29.5}};
  for (size_t i = 0; i < wild.size(); ++i) {
    engine.ProcessCandle(static_cast<int>(i), wild[i].High, wild[i].Low, wild[i].Close, 0, 2.0);
  }
  EXPECT_TRUE(engine.Levels().empty());
  EXPECT_EQ(engine.Direction(), TrendDirection::None);
}

TEST(MarketStructureEngineTest, AnEqualHighKeepsTheEarlierCandidate) {
  MarketStructureEngine engine;
  Feed(engine, {{10, 9.5, 9.8}, {11, 10.5, 10.8}, {11, 10.8, 10.9}, {10.5, 8.9, 9}});
  ASSERT_EQ(engine.Levels().size(), 1u);
  EXPECT_EQ(engine.Levels()[0], (StructureLevel{1, 11, true}));
}

TEST(MarketStructureEngineTest, ABarNeverConfirmsItsOwnExtreme) {
  MarketStructureEngine engine;
  // Bar 1 makes the high 15 and reaches 10 points below it in the same bar.
  Feed(engine, {{10, 9, 9.5}, {15, 5, 10}});
  EXPECT_TRUE(engine.Levels().empty());
  Feed(engine, {{14, 12, 13}}, 2);
  ASSERT_EQ(engine.Levels().size(), 1u);
  EXPECT_EQ(engine.Levels()[0], (StructureLevel{1, 15, true}));
}

TEST(MarketStructureEngineTest, AReactionBelowATenthActsAsATenth) {
  // ATR 10 and any reaction below 0.1: a swing needs exactly 1 point.
  for (const double reaction : {0.05, 0.0, -3.0}) {
    for (const auto& [low, confirms] : {std::pair{9.5, true}, std::pair{9.51, false}}) {
      MarketStructureEngine engine;
      engine.ProcessSwings(0, 10, 9.6, 10, reaction);
      engine.ProcessSwings(1, 10.5, 10.2, 10, reaction);
      engine.ProcessSwings(2, 10.4, low, 10, reaction);
      EXPECT_EQ(engine.Levels().size(), confirms ? 1u : 0u) << reaction << " " << low;
    }
  }
}

TEST(MarketStructureEngineTest, RegisteringASwingTwiceKeepsOneLevel) {
  MarketStructureEngine engine;
  engine.RegisterSwing(3, 10, true);
  engine.RegisterSwing(3, 10, true);
  engine.RegisterSwing(3, 8, false);
  EXPECT_EQ(engine.Levels(), (std::vector<StructureLevel>{{3, 10, true}, {3, 8, false}}));
}

TEST(MarketStructureEngineTest, FindsSwingsOfAKindWithinBars) {
  MarketStructureEngine engine;
  engine.RegisterSwing(1, 10, true);
  engine.RegisterSwing(3, 8, false);
  engine.RegisterSwing(5, 12, true);
  engine.RegisterSwing(7, 9, false);
  EXPECT_EQ(engine.FindLatest(true, 0), (StructureLevel{5, 12, true}));
  EXPECT_EQ(engine.FindLatest(true, 0, 4), (StructureLevel{1, 10, true}));
  EXPECT_EQ(engine.FindLatest(true, 6), std::nullopt);
  EXPECT_EQ(engine.FindFirst(false, 2), (StructureLevel{3, 8, false}));
  EXPECT_EQ(engine.FindFirst(false, 4), (StructureLevel{7, 9, false}));
  EXPECT_EQ(engine.FindFirst(false, 4, 6), std::nullopt);
  // A swing registered out of order is still found.
  engine.RegisterSwing(2, 11, true);
  EXPECT_EQ(engine.FindLatest(true, 2, 4), (StructureLevel{2, 11, true}));
  EXPECT_EQ(engine.FindFirst(true, 2), (StructureLevel{5, 12, true}));
}

TEST(MarketStructureEngineTest, ACloseAtTheBreakLevelStartsNoTrendAndOneAboveItDoes) {
  MarketStructureEngine engine;
  Feed(engine, kRisingLows);
  EXPECT_EQ(engine.Levels(),
            (std::vector<StructureLevel>{{0, 9, false}, {1, 13, true}, {2, 10.5, false}}));
  EXPECT_EQ(engine.Direction(), TrendDirection::None);
  Feed(engine, {{14, 13, 13.5}}, 5);
  EXPECT_EQ(engine.Direction(), TrendDirection::Bullish);
}

TEST(MarketStructureEngineTest, ABullishTrendContinuesAndSurvivesACloseAtItsProtectedLow) {
  MarketStructureEngine engine;
  std::vector<Bar> bars = UpToChangeOfCharacter();
  bars.resize(7);
  Feed(engine, bars);
  EXPECT_EQ(engine.NextSwingToBreakPrice(), 14);
  // Bar 7 closes above 14 once the low 6 @ 11.5 is confirmed.
  Feed(engine, {{14.5, 12, 14.2}}, 7);
  EXPECT_EQ(engine.Levels().back(), (StructureLevel{6, 11.5, false}));
  EXPECT_EQ(engine.NextSwingToBreakPrice(), std::nullopt);
  // Bar 8 closes exactly at the protected low.
  Feed(engine, {{13, 11.5, 11.5}}, 8);
  EXPECT_EQ(engine.Direction(), TrendDirection::Bullish);
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::None);
  EXPECT_EQ(engine.NextSwingToBreakPrice(), 14.5);
}

TEST(MarketStructureEngineTest, AChangeOfCharacterConfirmsTheOppositeTrend) {
  MarketStructureEngine engine;
  const std::vector<Bar> bars = UpToChangeOfCharacter();
  Feed(engine, std::vector<Bar>(bars.begin(), bars.begin() + 10));
  EXPECT_EQ(engine.Direction(), TrendDirection::None);
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::Bearish);
  // The impulse low 9 @ 10, then the lower high 11 @ 13.
  Feed(engine, {bars[10], {13, 12, 12.5}, {12.5, 10.8, 11}}, 10);
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::Bearish);
  Feed(engine, {{11, 9.5, 9.8}}, 13);  // closes below the impulse low
  EXPECT_EQ(engine.Direction(), TrendDirection::Bearish);
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::None);
  // The lower high 11 @ 13 now protects the trend: a close above it starts a bullish reversal.
  Feed(engine, {{13.2, 10, 13.1}}, 14);
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::Bullish);
}

TEST(MarketStructureEngineTest, AFailedChangeOfCharacterResumesTheOldTrend) {
  MarketStructureEngine engine;
  Feed(engine, UpToChangeOfCharacter());
  // Closes above the reference high 7 @ 14.5 after the new low 9 @ 10.
  Feed(engine, {{15, 12, 14.8}}, 11);
  EXPECT_EQ(engine.Direction(), TrendDirection::Bullish);
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::None);
  // The new low protects the resumed trend.
  Feed(engine, {{14, 10.4, 10.6}}, 12);
  EXPECT_EQ(engine.Direction(), TrendDirection::Bullish);
  Feed(engine, {{11, 9.8, 9.9}}, 13);
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::Bearish);
}

TEST(MarketStructureEngineTest, ResetSeeksAFirstTrendAgain) {
  MarketStructureEngine engine;
  Feed(engine, UpToChangeOfCharacter());
  engine.Reset();
  EXPECT_TRUE(engine.Levels().empty());
  EXPECT_EQ(engine.PendingReversal(), TrendDirection::None);
  Feed(engine, kRisingLows);
  Feed(engine, {{14, 13, 13.5}}, 5);
  EXPECT_EQ(engine.Direction(), TrendDirection::Bullish);
}

TEST(MarketStructureEngineTest, ConfluenceNeedsTheRequiredAgreementAndNoOpposition) {
  using D = TrendDirection;
  using C = ConfluenceState;
  struct Case {
    std::vector<D> directions;
    int required;
    C expected;
  };
  const std::vector<Case> cases = {
      {{D::Bullish, D::Bullish, D::Bullish}, 3, C::BullishActive},
      {{D::Bearish, D::Bearish, D::Bearish}, 3, C::BearishActive},
      {{D::Bullish, D::Bullish, D::None}, 3, C::Inactive},
      {{D::Bullish, D::Bullish, D::Bullish, D::Bearish}, 3, C::Inactive},
      {{D::Bullish, D::Bullish, D::None}, 2, C::BullishActive},
      {{}, 0, C::Inactive},
      {{D::Bearish}, 0, C::BearishActive},
      {{D::Bullish, D::Bullish}, 3, C::Inactive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarketStructureEngine::EvaluateConfluence(c.directions, c.required), c.expected)
        << c.directions.size() << " directions, " << c.required << " required";
  }
}

TEST(WilderAtrTest, AveragesThenSmoothsAndReadsZeroUntilWarm) {
  WilderAtr atr(3);
  EXPECT_EQ(atr.Add(10, 8, 9), 0);                             // tr 2
  EXPECT_EQ(atr.Add(12, 11, 11.5), 0);                         // tr max(1, 3, 2) = 3
  EXPECT_DOUBLE_EQ(atr.Add(11.5, 10.5, 11), 2);                // tr 1: the mean of three
  EXPECT_DOUBLE_EQ(atr.Add(14, 13, 13.5), 2 + (3 - 2) / 3.0);  // tr |14 - 11| = 3
}

}  // namespace
}  // namespace vc::core
