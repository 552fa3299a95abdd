/*
 * Checks PatternScanner in two ways: on a hand-built triangle whose lines, touches and plans can
 * be worked out on paper, and on random walks where its line search must agree with the direct
 * search from the test support code. Triangle supplies the candles up to the point where the
 * pattern is found, and TriangleThen appends closes that leave the lines or come back inside. Scan
 * turns these into patterns and trade plans, which the tests compare with worked prices and candle
 * indices. Those indices follow from the triangle's geometry and from Settings, so a change to
 * either shifts the expected values in several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "core/structure/PatternScanner.h"
#include "core/structure/RangeScanner.h"
#include "core/util/TickRounding.h"
#include "support/DirectBestLine.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr double kStart = 1'736'899'200;  // 2025-01-15 00:00 UTC

// A symmetrical triangle around 105: candle k of every six puts its body top on the upper line
// 110 - 0.1 k (k = 0, 6, 12, ...), candle k + 3 its body bottom on the lower line 100 + 0.1 k;
// the other bodies stay within a point of 105. Found at candle 25, from candle 3.
double UpperLineAt(int k) { return 110 - 0.1 * k; }
double LowerLineAt(int k) { return 100 + 0.1 * k; }

// Keep count at 40 or below if the filler bodies must stay between the lines. They span 104 to
// 106, and at k = 40 the lower line has risen to 104 and the upper one has fallen to 106.
std::vector<FootprintCandle> Triangle(int count) {
  std::vector<FootprintCandle> candles;
  for (int k = 0; k < count; ++k) {
    double open = 105;
    double close = 105;
    switch (k % 6) {
      case 0:
        close = UpperLineAt(k);
        break;
      case 1:
        open = 106;
        break;
      case 2:
        close = 104;
        break;
      case 3:
        close = LowerLineAt(k);
        break;
      case 4:
        open = 104;
        break;
      case 5:
        close = 106;
        break;
    }
    // The wicks go a quarter past the body, so candle 0 reaches 110.25 while its line stands at
    // 110. The expected lines therefore hold only if the scanner measures bodies and not wicks.
    candles.emplace_back(kStart + 60.0 * k, open, std::max(open, close) + 0.25,
                         std::min(open, close) - 0.25, close, kTick);
  }
  return candles;
}

// With three touches and 20 candles as minimums, the triangle qualifies at candle 25 but not much
// earlier. The false breakout below risks 1.75 to gain 4.5, well above the minimum ratio of 1.
RangeStrategySettings Settings() {
  RangeStrategySettings s;
  s.MinTouches = 3;
  s.MinPatternCandles = 20;
  s.MaxPatternCandles = 96;
  s.MinRiskRewardFalseBreakout = 1;
  return s;
}

// The triangle up to candle 25, then candles closing at the given prices (bodies from 105).
std::vector<FootprintCandle> TriangleThen(const std::vector<double>& closes) {
  std::vector<FootprintCandle> candles = Triangle(26);
  for (const double close : closes) {
    const double open = 105;
    // The current size is the index of the candle being added, so the first extra close becomes
    // candle 26 and the open times continue without a gap.
    candles.emplace_back(kStart + 60.0 * static_cast<double>(candles.size()), open,
                         std::max(open, close) + 0.25, std::min(open, close) - 0.25, close, kTick);
  }
  return candles;
}

TEST(PatternScannerTest, ClassifiesTheShapesByTheirSlopesAndWidthRatio) {
  // The changes are signed price moves of each line, and the ratio is given independently of them.
  // Moves of 5 and 7 on a height of 10 would leave 8, a ratio of 0.8, yet that wedge case passes
  // 0.5. Several cases sit exactly on a limit, such as 1.5 for flat and 0.85 and 1.15 for
  // parallel, so they also fix which side the limit belongs to.
  struct Case {
    double upper_change;
    double lower_change;
    double ratio;
    std::optional<PatternShape> shape;
  };
  // Height at start 10: a line is flat when it moves 1.5 or less.
  const Case cases[] = {
      {3, 3, 1.0, PatternShape::Pennant},
      {-3, -3, 0.85, PatternShape::Pennant},
      {-3, -3, 1.15, PatternShape::Pennant},
      {1, -1, 1.0, std::nullopt},    // both flat: a horizontal range
      {-3, -3, 1.16, std::nullopt},  // diverging
      {-3, 3, 1.5, std::nullopt},
      {-3, -3, 0.84, std::nullopt},  // neither parallel nor converging enough
      {1.5, 3, 0.7, PatternShape::AscendingTriangle},
      {1.5, 3, 0.8, std::nullopt},
      {-3, -1.5, 0.5, PatternShape::DescendingTriangle},
      {5, 7, 0.5, PatternShape::RisingWedge},
      {-7, -5, 0.5, PatternShape::FallingWedge},
      {-3, 3, 0.4, PatternShape::SymmetricalTriangle},
      {3, -3, 0.4, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PatternScanner::Classify(c.upper_change, c.lower_change, 10, c.ratio), c.shape)
        << c.upper_change << " " << c.lower_change << " " << c.ratio;
  }
}

TEST(PatternScannerTest, APatternNeedsARecentTouch) {
  const std::vector<FootprintCandle> candles = Triangle(30);
  const std::vector<double> atr = RangeScanner::Atr(candles, 14);
  // At candle 23 the newest touches are at 18 and 21: long enough, but stale.
  EXPECT_EQ(PatternScanner::TryFind(23, candles, atr, Settings(), kTick, 0), nullptr);
  // The list already holds candle 25, but a search ending at 24 must not use it. The body top on
  // 24 can be recognised as a peak only by comparison with the candle after it, so that touch
  // first counts at 25.
  EXPECT_EQ(PatternScanner::TryFind(24, candles, atr, Settings(), kTick, 0), nullptr);
  const auto found = PatternScanner::TryFind(25, candles, atr, Settings(), kTick, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Shape, PatternShape::SymmetricalTriangle);
  EXPECT_EQ(found->StartIndex, 3);
  EXPECT_EQ(found->ConfirmedIndex, 25);
  // The upper touches are candles 6, 12, 18 and 24, the lower ones 3, 9, 15 and 21. Candle 0 also
  // lies on the upper line but is not counted, which is why the pattern starts at 3.
  EXPECT_EQ(found->TouchesText(), "4 toques arriba y 4 abajo");
  EXPECT_NEAR(found->Upper(25), UpperLineAt(25), 1e-9);
  EXPECT_NEAR(found->Lower(25), LowerLineAt(25), 1e-9);
  ASSERT_TRUE(found->VertexIndex);
  // The lines meet where 110 - 0.1 k equals 100 + 0.1 k, which is k = 50 at a price of 105.
  EXPECT_NEAR(*found->VertexIndex, 50, 1e-9);
}

TEST(PatternScannerTest, ACloseOnALineIsInside) {
  std::vector<FootprintCandle> candles = TriangleThen({0});
  candles[26].Close = UpperLineAt(3) + (26 - 3) * -0.1;
  // The pattern is searched for on the first 26 candles alone, to learn its upper line before
  // candle 26 is given its final close.
  const auto found = PatternScanner::TryFind(25, Triangle(26), RangeScanner::Atr(Triangle(26), 14),
                                             Settings(), kTick, 0);
  ASSERT_NE(found, nullptr);
  // The close is copied from the found line instead of being worked out again, so both are the
  // same double. A rounding difference upwards would put the close outside and defeat the test.
  candles[26].Close = found->Upper(26);
  candles[26].High = candles[26].Close + 0.25;
  const PatternScan scan = PatternScanner::Scan(candles, Settings(), kTick);
  ASSERT_EQ(scan.Patterns.size(), 1u);
  // A value of -1 in both fields means that no close outside is pending and that the pattern has
  // not ended.
  EXPECT_EQ(scan.Patterns[0]->BreakIndex, -1);
  EXPECT_EQ(scan.Patterns[0]->EndIndex, -1);
}

TEST(PatternScannerTest, ABreakoutAfterAFalseBreakoutEntersOnTheLineOneCandleAhead) {
  // Above the upper line (about 107.4), back inside, then twice above.
  const std::vector<FootprintCandle> candles = TriangleThen({108.5, 105, 108.5, 108.5});
  // Candle 26 closes at 108.5 against a line at 107.4 and candle 27 returns to 105, which gives
  // the false breakout. Candles 28 and 29 then close above 107.2 and 107.1, two in a row, which
  // ends the pattern. The return inside must reset the count, or candle 28 would already confirm.
  const PatternScan scan = PatternScanner::Scan(candles, Settings(), kTick);
  ASSERT_EQ(scan.Patterns.size(), 1u);
  const TrendPattern& pattern = *scan.Patterns[0];
  EXPECT_EQ(pattern.EndIndex, 29);
  EXPECT_EQ(pattern.EndReason, "ruptura confirmada: dos cierres seguidos fuera");
  ASSERT_EQ(scan.Plans.size(), 2u);

  const PatternPlan& false_breakout = scan.Plans[0];
  EXPECT_EQ(false_breakout.IssuedIndex, 27);
  EXPECT_EQ(false_breakout.Kind, RangePlanKind::FalseBreakout);
  EXPECT_EQ(false_breakout.Side, Side::Sell);
  // The upper line is at 107.3 on candle 27, so the entry rounds to 107.25. The target comes from
  // the lower line at 102.7 and rounds to 102.75.
  EXPECT_EQ(false_breakout.Entry, RoundToTickHalfEven(pattern.Upper(27), kTick));
  EXPECT_EQ(false_breakout.Stop, 109);  // the higher high 108.75 and a tick
  EXPECT_EQ(false_breakout.Target, RoundToTickHalfEven(pattern.Lower(27), kTick));

  const PatternPlan& breakout = scan.Plans[1];
  EXPECT_EQ(breakout.IssuedIndex, 29);
  EXPECT_EQ(breakout.Kind, RangePlanKind::BreakoutRetest);
  EXPECT_EQ(breakout.Side, Side::Buy);
  // The plan is issued on candle 29 but priced with the line at candle 30, which is 107. Using
  // candle 29 would give 107.1 before rounding.
  EXPECT_EQ(breakout.Entry, RoundToTickHalfEven(pattern.Upper(30), kTick));
  // Height 9.4 at the start: stop 15 % of it on the grid (1.5), target the height projected.
  EXPECT_EQ(breakout.Stop, breakout.Entry - 1.5);
  // The height is 109.7 - 100.3 = 9.4 at candle 3, so the target is 107 + 9.4 = 116.4, rounded to
  // 116.5.
  EXPECT_EQ(breakout.Target, RoundToTickHalfEven(breakout.Entry + pattern.HeightAtStart(), kTick));
  EXPECT_EQ(breakout.Pattern, scan.Patterns[0]);
  // The six ticks in the text are the stop distance: 15 % of 9.4 is 1.41, or 5.64 ticks, which
  // rounds to 6 ticks of 0.25.
  EXPECT_EQ(breakout.Note,
            "Ruptura válida por encima de triángulo simétrico (4 toques arriba y 4 abajo): dos "
            "cierres seguidos fuera de la recta. Compra limitada esperando el retest de la recta "
            "rota, stop 6 ticks dentro del patrón, objetivo su altura máxima proyectada.");
}

// Candle 26 closes above the upper line and candle 27 at 101, below the lower line at 102.7. Two
// closes outside confirm a breakout only on the same side, so the pending break moves to candle 27
// and downwards. Price never closed back inside, so there is no false breakout plan either.
TEST(PatternScannerTest, AboveThenBelowIsNoBreakout) {
  const PatternScan scan = PatternScanner::Scan(TriangleThen({108.5, 101}), Settings(), kTick);
  ASSERT_EQ(scan.Patterns.size(), 1u);
  EXPECT_EQ(scan.Patterns[0]->EndIndex, -1);
  EXPECT_EQ(scan.Patterns[0]->BreakIndex, 27);
  EXPECT_FALSE(scan.Patterns[0]->BrokeAbove);
  EXPECT_TRUE(scan.Plans.empty());
}

TEST(PatternScannerTest, PatternPlansBecomeEntryPlansKeyedApartFromRanges) {
  const std::vector<FootprintCandle> candles = TriangleThen({108.5, 105, 108.5, 108.5});
  const PatternScan scan = PatternScanner::Scan(candles, Settings(), kTick);
  ASSERT_EQ(scan.Plans.size(), 2u);
  // Candle 3 is where the pattern starts. Open times here are whole seconds, so the fraction added
  // to them keeps the two plans of one pattern apart.
  const double start = candles[3].OpenTime;
  EXPECT_DOUBLE_EQ(scan.Plans[0].ZoneKey(candles), start + 0.32);
  EXPECT_DOUBLE_EQ(scan.Plans[1].ZoneKey(candles), start + 0.41);
  const PatternPlan& plan = scan.Plans[1];
  EXPECT_EQ(plan.ToEntryPlan(candles), (EntryPlan{start + 0.41, Side::Buy, plan.Entry, plan.Stop,
                                                  plan.Target, 29, plan.Note}));
}

// Random walks of candle bodies on the tick grid, some trending, some ranging.
std::vector<FootprintCandle> Walk(uint64_t seed, int count) {
  // The output of this engine is fixed by the C++ standard, and taking remainders directly avoids
  // the library's distributions, whose results may differ between implementations. A seed in a
  // failure message therefore reproduces the same candles.
  std::mt19937_64 rng(seed);
  std::vector<FootprintCandle> candles;
  int64_t close = 20'000;
  const int64_t drift = static_cast<int64_t>(rng() % 3) - 1;
  for (int k = 0; k < count; ++k) {
    // Each candle opens at the previous close, so neighbouring bodies always share a price. Prices
    // are counted in whole ticks and multiplied by 0.25 only at the end, which keeps them exact in
    // a double.
    const int64_t open = close;
    close += static_cast<int64_t>(rng() % 9) - 4 + (k % 7 == 0 ? drift : 0);
    const int64_t high = std::max(open, close) + static_cast<int64_t>(rng() % 3);
    const int64_t low = std::min(open, close) - static_cast<int64_t>(rng() % 3);
    candles.emplace_back(kStart + 300.0 * k, open * kTick, high * kTick, low * kTick, close * kTick,
                         kTick);
  }
  return candles;
}

TEST(PatternScannerTest, TheLineSearchFindsWhatTheDirectSearchFinds) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    const std::vector<FootprintCandle> candles = Walk(seed, 700);
    for (const int window : {30, 96, 500}) {
      for (const bool upper : {true, false}) {
        for (const double tolerance : {0.0, 0.5, 2.0}) {
          for (int end = window; end < 700; end += 37) {
            std::vector<PatternScanner::Pivot> pivots;
            // Both neighbours of k are read. Starting at end - window + 1, which is at least 1,
            // and stopping before end keeps k - 1 and k + 1 within the list.
            for (int k = end - window + 1; k < end; ++k) {
              const double body = upper ? PatternScanner::BodyTop(candles[k])
                                        : PatternScanner::BodyBottom(candles[k]);
              const double before = upper ? PatternScanner::BodyTop(candles[k - 1])
                                          : PatternScanner::BodyBottom(candles[k - 1]);
              const double after = upper ? PatternScanner::BodyTop(candles[k + 1])
                                         : PatternScanner::BodyBottom(candles[k + 1]);
              // The comparison is strict on one side only, so the first of two equal bodies is
              // taken. A rise from 100 to 101 followed by a fall to 100 gives two body tops of
              // 101. With strict comparisons on both sides these gapless walks would have no
              // pivots at all.
              if (upper ? body > before && body >= after : body < before && body <= after) {
                pivots.push_back({k, body});
              }
            }
            ASSERT_EQ(PatternScanner::BestLine(pivots, candles, end, tolerance, upper),
                      test::DirectBestLine(pivots, candles, end, tolerance, upper))
                << seed << " " << window << " " << upper << " " << tolerance << " " << end;
          }
        }
      }
    }
  }
}

TEST(PatternScannerTest, AScanWithTheDirectSearchFindsTheSamePatternsAndPlans) {
  RangeStrategySettings loose;
  loose.MinTouches = 2;
  loose.MinPatternCandles = 10;
  loose.MaxPatternCandles = 120;
  loose.MinRiskRewardFalseBreakout = 0.5;
  loose.MinRiskRewardRange = 0.5;
  // Counts the patterns over all runs, since two scans that both find nothing would also agree.
  int patterns = 0;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    const std::vector<FootprintCandle> candles = Walk(seed, 1500);
    for (const RangeStrategySettings& settings : {Settings(), loose}) {
      const PatternScan fast = PatternScanner::Scan(candles, settings, kTick);
      // The last argument replaces the line search while the rest of the scan stays the same, so a
      // difference in the results comes from the search.
      const PatternScan direct =
          PatternScanner::Scan(candles, settings, kTick, &test::DirectBestLine);
      // The sizes must match before the loop, because it indexes both lists with the same i.
      ASSERT_EQ(fast.Patterns.size(), direct.Patterns.size()) << seed;
      for (size_t i = 0; i < fast.Patterns.size(); ++i) {
        // Patterns are held by pointer, and pointers from two separate scans would differ even for
        // equal patterns, so their text is compared instead.
        EXPECT_EQ(ToString(*fast.Patterns[i]), ToString(*direct.Patterns[i])) << seed << " " << i;
      }
      ASSERT_EQ(fast.Plans.size(), direct.Plans.size()) << seed;
      for (size_t i = 0; i < fast.Plans.size(); ++i) {
        EXPECT_EQ(ToString(fast.Plans[i]), ToString(direct.Plans[i])) << seed << " " << i;
      }
      patterns += static_cast<int>(fast.Patterns.size());
    }
  }
  EXPECT_GT(patterns, 0);  // the walks do make patterns
}

TEST(PatternScannerTest, NothingWhenSwitchedOffOrTooShort) {
  RangeStrategySettings off = Settings();
  off.TradePatterns = false;
  EXPECT_TRUE(PatternScanner::Scan(Triangle(40), off, kTick).Patterns.empty());
  EXPECT_TRUE(PatternScanner::Scan(Triangle(40), Settings(), 0).Patterns.empty());
  // The last candle here is 21. Counted from candle 3, where the triangle's pattern starts, that
  // makes 19 candles, one fewer than MinPatternCandles.
  EXPECT_TRUE(PatternScanner::Scan(Triangle(22), Settings(), kTick).Patterns.empty());
  EXPECT_EQ(PatternScanner::LowerFirst("Cuña ascendente"), "cuña ascendente");
  // In UTF-8 this capital takes two bytes, so lowering only a first ASCII byte would leave it
  // unchanged.
  EXPECT_EQ(PatternScanner::LowerFirst("Élan"), "élan");
}

}  // namespace
}  // namespace vc::core
