#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "WaveCandles.h"
#include "core/structure/BreakoutStructureClassifier.h"

namespace vc::core {
namespace {

constexpr double kReaction = 2.0;

// A break whose breakout candle is `breakout`, confirmed by the candle after it.
BreakoutEvent Break(BreakoutLevelType type, int32_t breakout) {
  BreakoutLevel level(5000, type, 0);
  return {breakout + 1, level, FvgBox{breakout, breakout + 6, 0, 0, type, false}, false};
}

FootprintCandle ClosingAt(double close) { return {0, close, close, close, close, 0.25}; }

struct Structure {
  TrendDirection Direction = TrendDirection::None;
  std::optional<double> NextSwing;
};

// What an engine fed the same way knows after each candle.
std::vector<Structure> StructureAfterEachCandle(const std::vector<FootprintCandle>& candles) {
  MarketStructureEngine engine;
  WilderAtr atr(BreakoutStructureClassifier::AtrPeriod);
  std::vector<Structure> states;
  for (const FootprintCandle& candle : candles) {
    engine.ProcessCandle(static_cast<int32_t>(states.size()), candle.High, candle.Low, candle.Close,
                         atr.Add(candle.High, candle.Low, candle.Close), kReaction);
    states.push_back({engine.Direction(), engine.NextSwingToBreakPrice()});
  }
  return states;
}

TEST(BreakoutStructureClassifierTest, ABreakIsReadAgainstTheStructureBeforeItsBreakoutCandle) {
  // Rising waves: five candles up, three down.
  const std::vector<FootprintCandle> candles = test::WaveCandles(61, 5, 3);
  BreakoutStructureClassifier classifier(kReaction);
  for (const FootprintCandle& candle : candles) classifier.Feed(candle);
  const std::vector<Structure> states = StructureAfterEachCandle(candles);

  // A run of candles after which the trend is bullish with a swing to break, between candles
  // after which it has none: both ends of the run tell which candle's structure was read.
  const auto bullish = [&states](size_t k) {
    return states[k].Direction == TrendDirection::Bullish;
  };
  size_t first = 1;
  while (first < states.size() && !(bullish(first) && states[first].NextSwing &&
                                    bullish(first - 1) && !states[first - 1].NextSwing)) {
    ++first;
  }
  size_t last = first;
  while (last + 1 < states.size() && states[last + 1].NextSwing) ++last;
  ASSERT_LT(last + 1, states.size()) << "no swing broken in a bullish structure";
  const double swing = *states[first].NextSwing;
  ASSERT_EQ(states[last].NextSwing, swing);
  for (const size_t k : {first, last}) {
    const BreakoutEvent up = Break(BreakoutLevelType::Resistance, static_cast<int32_t>(k) + 1);
    EXPECT_EQ(classifier.Classify(up, ClosingAt(swing + 0.25)),
              BreakoutStructureKind::StructuralBos)
        << k;
    EXPECT_EQ(classifier.Classify(up, ClosingAt(swing)), BreakoutStructureKind::MinorPivotBreak)
        << k;
    EXPECT_EQ(classifier.Classify(Break(BreakoutLevelType::Support, static_cast<int32_t>(k) + 1),
                                  ClosingAt(0)),
              BreakoutStructureKind::Choch)
        << k;
  }
  // With the trend but no swing left to break: through the pivot level only.
  EXPECT_EQ(
      classifier.Classify(Break(BreakoutLevelType::Resistance, static_cast<int32_t>(last) + 2),
                          ClosingAt(1e9)),
      BreakoutStructureKind::MinorPivotBreak);

  // Before any trend, before the first candle and after the last fed one there is no structure.
  ASSERT_EQ(states[0].Direction, TrendDirection::None);
  for (const int32_t breakout : {1, 0, -5, 62, 1000}) {
    EXPECT_EQ(classifier.Classify(Break(BreakoutLevelType::Resistance, breakout), ClosingAt(1e9)),
              BreakoutStructureKind::NoStructure)
        << breakout;
  }
}

}  // namespace
}  // namespace vc::core
