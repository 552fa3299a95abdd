/*
 * Feeds hand-written price paths and pivot lists to the Elliott wave counter and compares the
 * groups, labels, status text and running pivot it returns. The whole-analysis tests go through
 * Path, which turns prices into candles, and build the expected pivots with P and Point. The rule
 * tests skip the candles: PivotsOf makes the pivots directly and each test calls one step of the
 * count. Both routes number pivots from 0 and take times from T, so an expected pivot equals a
 * computed one only when index, time, price and side all agree.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/CandleList.h"
#include "core/structure/ElliottWaves.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

constexpr double kStart = 1'736'953'200;

double T(int index) { return kStart + 60.0 * index; }

// One candle per price, each a single price. With a reversal of 0 ATR every turn of the path is
// a pivot: the pivots are every candle but the last, which is the running pivot.
CandleList Path(const std::vector<double>& prices) {
  // The size before the push is the new candle's index, so the first candle opens at T(0) and the
  // index of a price in the list is also its candle index.
  std::vector<test::CandleBar> bars;
  for (const double price : prices) {
    bars.push_back({T(static_cast<int>(bars.size())), price, price, price, price});
  }
  return test::MakeCandles(bars);
}

ElliottAnalysis Analyse(const std::vector<double>& prices, bool show_in_progress = true) {
  // The 0 is the ATR multiple that makes every turn a pivot, which lets the tests name pivots by
  // their position in the price list.
  return ElliottWaves::Analyse(Path(prices), 0, show_in_progress);
}

ElliottPivot P(int index, double price, bool is_high) { return {index, T(index), price, is_high}; }

ElliottPoint Point(const ElliottPivot& pivot, std::string text = "", bool running = false) {
  return {pivot, std::move(text), running};
}

// A rising impulse from 100 to 135 over pivots 0 to 5 of a path.
const std::vector<double> kImpulse = {100, 110, 105, 125, 115, 135};

// Alternating pivots at these prices, the first a low when `first_low`.
std::vector<ElliottPivot> PivotsOf(const std::vector<double>& prices, bool first_low = true) {
  // Sides come from the position alone and prices are not checked, so a case can hold a "high"
  // that lies below the low before it. With `first_low`, i = 0 gives false == true, a low, and i =
  // 1 gives true == true, a high; without it both flip.
  std::vector<ElliottPivot> pivots;
  for (size_t i = 0; i < prices.size(); ++i) {
    pivots.push_back(P(static_cast<int>(i), prices[i], (i % 2 == 1) == first_low));
  }
  return pivots;
}

// The first list is taken by value, so extending kImpulse leaves the shared constant as it was for
// the other tests.
std::vector<double> Then(std::vector<double> prices, const std::vector<double>& more) {
  prices.insert(prices.end(), more.begin(), more.end());
  return prices;
}

// Expected group of a finished kImpulse whose start is at pivot `first`. Index and time move
// together, since equality checks both; prices stay. The start point has no label and the five
// after it carry "1" to "5".
ElliottGroup Impulse(int first) {
  ElliottGroup group{ElliottKind::Impulse, {}};
  const std::vector<ElliottPivot> pivots = PivotsOf(kImpulse);
  for (int k = 0; k <= 5; ++k) {
    ElliottPivot pivot = pivots[static_cast<size_t>(k)];
    pivot.Index += first;
    pivot.Time = T(pivot.Index);
    group.Points.push_back(Point(pivot, k == 0 ? "" : std::to_string(k)));
  }
  return group;
}

// Six prices give five confirmed pivots, because the last candle is the running one. The running
// point has no label of its own; the wave it belongs to appears in the status text instead.
TEST(ElliottAnalysisTest, FewerThanSixPivotsGiveTheImpulseInProgressAlone) {
  // Pivots 100 .. 115 and the running high of 130: four waves and the fifth running.
  const ElliottAnalysis analysis = Analyse({100, 110, 105, 125, 115, 130});
  const ElliottPivot running = P(5, 130, true);
  const ElliottAnalysis expected{
      {{ElliottKind::InProgress,
        {Point(P(0, 100, false)), Point(P(1, 110, true), "1"), Point(P(2, 105, false), "2"),
         Point(P(3, 125, true), "3"), Point(P(4, 115, false), "4"), Point(running, "", true)}}},
      "Onda 5 en curso",
      running};
  EXPECT_EQ(analysis, expected);
}

// Neighbouring groups share a pivot: 135 ends the impulse and starts the correction, and 110 at
// index 8 ends the correction and starts the new count. That count has one confirmed wave and is
// still shown, because it starts at a C pivot.
TEST(ElliottAnalysisTest, ACompleteCycleMovesTheCountToItsCPivot) {
  // A-B-C of 120, 128 and 110, then wave 1 of 118 from C and the running low of 114.
  const ElliottAnalysis analysis = Analyse(Then(kImpulse, {120, 128, 110, 118, 114}));
  const ElliottGroup correction{ElliottKind::Correction,
                                {Point(P(5, 135, true)), Point(P(6, 120, false), "A"),
                                 Point(P(7, 128, true), "B"), Point(P(8, 110, false), "C")}};
  const ElliottGroup in_progress{
      ElliottKind::InProgress,
      {Point(P(8, 110, false)), Point(P(9, 118, true), "1"), Point(P(10, 114, false), "", true)}};
  EXPECT_EQ(analysis,
            (ElliottAnalysis{
                {Impulse(0), correction, in_progress}, "Onda 2 en curso", P(10, 114, false)}));
}

// The falling count from 135 obeys the same rules upside down: wave 1 to 100 is 35 long, wave 2
// stops at 112 below 135, wave 3 to 70 is 42 long, wave 4 stops at 95 below 100 and wave 5 reaches
// 60 below 70.
TEST(ElliottAnalysisTest, ABrokenCorrectionResumesAtWaveFiveKeepingTheImpulse) {
  // A falls back to the start (100): the count goes on from the top of 135, where a falling
  // impulse of five waves runs down to 60, whose correction has no letter yet.
  const ElliottAnalysis analysis = Analyse(Then(kImpulse, {100, 112, 70, 95, 60, 80}));
  // An assertion that stops the test, since the lines below index three groups.
  ASSERT_EQ(analysis.Groups.size(), 3u);
  EXPECT_EQ(analysis.Groups[0], Impulse(0));
  EXPECT_EQ(analysis.Groups[1].Kind, ElliottKind::Impulse);
  EXPECT_EQ(analysis.Groups[1].Points.front().Pivot, P(5, 135, true));
  EXPECT_EQ(analysis.Groups[1].Points.back(), Point(P(10, 60, false), "5"));
  EXPECT_EQ(analysis.Groups[2],
            (ElliottGroup{ElliottKind::Correction,
                          {Point(P(10, 60, false)), Point(P(11, 80, true), "", true)}}));
  EXPECT_EQ(analysis.Status, "Corrección: onda A en curso");

  // Without a falling impulse after it, only the first impulse is left.
  EXPECT_EQ(Analyse(Then(kImpulse, {100, 112, 104})), (ElliottAnalysis{{Impulse(0)}, {}, {}}));
}

// The last point of a pending correction is the unlabelled running pivot, here index 7, and the
// status names the letter it is heading for.
TEST(ElliottAnalysisTest, AnImpulseWithOnlyALetterAEndsInItsPendingCorrection) {
  // A of 120 and the running high of 127 toward B.
  const std::vector<double> prices = Then(kImpulse, {120, 127});
  const ElliottGroup pending{
      ElliottKind::Correction,
      {Point(P(5, 135, true)), Point(P(6, 120, false), "A"), Point(P(7, 127, true), "", true)}};
  EXPECT_EQ(
      Analyse(prices),
      (ElliottAnalysis{{Impulse(0), pending}, "Corrección: onda B en curso", P(7, 127, true)}));
  // Without the wave in progress the confirmed letter stays.
  const ElliottGroup confirmed{ElliottKind::Correction,
                               {Point(P(5, 135, true)), Point(P(6, 120, false), "A")}};
  EXPECT_EQ(Analyse(prices, false), (ElliottAnalysis{{Impulse(0), confirmed}, {}, {}}));
}

// Touching a limit breaks waves 2, 4 and 5, but wave 3 may equal wave 1. From 105, a wave 3 to
// 114.75 is 9.75 long against 10 for wave 1 and stops the count at 2; one to 115 is exactly 10 and
// the count goes on to 5.
TEST(ElliottAnalysisTest, TheImpulseRulesStopTheCountAtTheFirstBrokenWave) {
  struct Case {
    const char* name;
    std::vector<double> prices;
    bool first_low;
    int waves;
  };
  const Case cases[] = {
      {"five waves", kImpulse, true, 5},
      {"five falling waves", {135, 125, 130, 110, 120, 100}, false, 5},
      {"wave 1 does not rise", {100, 95, 90}, true, 0},
      {"wave 2 back to the start", {100, 110, 100, 125}, true, 1},
      {"wave 3 shorter than wave 1", {100, 110, 105, 114.75, 112, 120}, true, 2},
      {"wave 3 as long as wave 1", {100, 110, 105, 115, 112, 120}, true, 5},
      {"wave 4 down to wave 1's top", {100, 110, 105, 125, 110, 135}, true, 3},
      {"wave 5 not above wave 3", {100, 110, 105, 125, 115, 125}, true, 4},
      {"only three pivots", {100, 110, 105}, true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElliottWaves::ConfirmedImpulseWaves(PivotsOf(c.prices, c.first_low), 0), c.waves)
        << c.name;
  }
  // The six pivots have indexes 0 to 5, so a start of 6 or of -1 lies outside the list and must
  // count as no waves instead of reading past it.
  EXPECT_EQ(ElliottWaves::ConfirmedImpulseWaves(PivotsOf(kImpulse), 6), 0);
  EXPECT_EQ(ElliottWaves::ConfirmedImpulseWaves(PivotsOf(kImpulse), -1), 0);
}

// The letters follow an impulse from 100 to 135. A count pairs the confirmed letters with whether
// the next one broke a rule, which separates "B has not come yet", {2, false}, from "C failed",
// {2, true}. Equality breaks here too: A at 100, B at 135, or C at 120 after an A of 120.
TEST(ElliottAnalysisTest, TheCorrectionRulesCountLettersAndTellABreak) {
  using Count = ElliottWaves::CorrectionCount;
  struct Case {
    const char* name;
    std::vector<double> letters;
    Count count;
  };
  const Case cases[] = {
      {"A, B and C", {120, 128, 110}, {3, false}},
      {"A and B so far", {120, 128}, {2, false}},
      {"nothing yet", {}, {0, false}},
      {"A down to the start", {100}, {0, true}},
      {"B up to the top", {120, 135}, {1, true}},
      {"C not below A", {120, 128, 120}, {2, true}},
      {"C down to the start", {120, 128, 100}, {2, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElliottWaves::ConfirmedCorrectionLetters(PivotsOf(Then(kImpulse, c.letters)), 0),
              c.count)
        << c.name;
  }
  // Three pivots do not complete an impulse, so there is nothing to correct and the result is the
  // default count, not a break.
  EXPECT_EQ(ElliottWaves::ConfirmedCorrectionLetters(PivotsOf({100, 110, 105}), 0), Count{});
}

// Each case but the first spoils one condition, so a refusal can be traced to it. "Not later"
// gives the running pivot index 4, the same as the last confirmed one.
TEST(ElliottAnalysisTest, TheRunningLegExtendsOnlyAfterTheLastPivotOnTheExpectedSide) {
  const ElliottPivot last = P(4, 115, false);
  struct Case {
    const char* name;
    std::optional<ElliottPivot> running;
    bool expect_high;
    bool enabled;
    bool extends;
  };
  const Case cases[] = {
      {"later, on the expected side", P(5, 130, true), true, true, true},
      {"on the wrong side", P(5, 110, false), true, true, false},
      {"not later", P(4, 130, true), true, true, false},
      {"no running pivot", std::nullopt, true, true, false},
      {"switched off", P(5, 130, true), true, false, false},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, because a successful call appends to it.
    std::vector<ElliottPoint> points = {Point(last, "4")};
    EXPECT_EQ(
        ElliottWaves::TryExtendWithRunningLeg(points, last, c.running, c.expect_high, c.enabled),
        c.extends)
        << c.name;
    EXPECT_EQ(points.size(), c.extends ? 2u : 1u) << c.name;
    if (c.extends) {
      EXPECT_EQ(points.back(), Point(*c.running, "", true)) << c.name;
    }
  }
}

// A `last_cycle_end` of -1 stands for no finished cycle and 0 puts the C pivot at the first pivot.
// From a C pivot even a lone start point is shown, as zero waves.
TEST(ElliottAnalysisTest, ACountInProgressNeedsThreeWavesUnlessItStartsAtTheCPivot) {
  struct Case {
    const char* name;
    std::vector<double> prices;
    int last_cycle_end;
    std::optional<int> waves;  // of the count shown, none when nothing is shown
  };
  const Case cases[] = {
      {"four waves", {100, 110, 105, 125, 115}, -1, 4},
      {"three waves", {100, 110, 105, 125}, -1, 3},
      {"two waves", {100, 110, 105}, -1, std::nullopt},
      {"two waves from the C pivot", {100, 110, 105}, 0, 2},
      {"no wave from the C pivot", {100}, 0, 0},
      // Wave 2 of the count from 100 falls below its start: the count from 95 is shown.
      {"a count that stops short before a later one", {100, 110, 95, 120, 105, 130}, -1, 3},
  };
  for (const Case& c : cases) {
    const std::vector<ElliottPivot> pivots = PivotsOf(c.prices);
    const ElliottAnalysis analysis =
        ElliottWaves::InProgressImpulse({}, pivots, 0, c.last_cycle_end, std::nullopt, true);
    EXPECT_FALSE(analysis.Status) << c.name;  // no running pivot, no badge
    if (!c.waves) {
      EXPECT_TRUE(analysis.Groups.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(analysis.Groups.size(), 1u) << c.name;
    EXPECT_EQ(analysis.Groups[0].Kind, ElliottKind::InProgress) << c.name;
    EXPECT_EQ(analysis.Groups[0].Points.size(), static_cast<size_t>(*c.waves) + 1) << c.name;
    // The shown count has to reach the newest pivot. In the last case the count from 100 breaks at
    // 95, while the one from 95 runs 120, 105, 130; its wave 3 is 25 long, equal to wave 1, so it
    // passes with three waves.
    EXPECT_EQ(analysis.Groups[0].Points.back().Pivot, pivots.back()) << c.name;
    // Switched off, nothing in progress is added.
    EXPECT_TRUE(
        ElliottWaves::InProgressImpulse({}, pivots, 0, c.last_cycle_end, P(9, 200, true), false)
            .Groups.empty())
        << c.name;
  }
}

}  // namespace
}  // namespace vc::core
