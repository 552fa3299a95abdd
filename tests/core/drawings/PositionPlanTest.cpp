#include <gtest/gtest.h>

#include "core/drawings/PositionLabels.h"
#include "core/drawings/PositionPlan.h"
#include "core/marketdata/Money.h"
#include "support/LocaleGuard.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

constexpr double kBar = 60;

DrawingPtr Position(DrawingKind kind, std::vector<DrawingPoint> points) {
  auto drawing = std::make_shared<Drawing>();
  drawing->Kind = kind;
  drawing->Points = MakePointList(std::move(points));
  return drawing;
}

class PositionPlanTest : public ::testing::Test {
 protected:
  void TearDown() override { Money::SetHidden(false); }
};

TEST_F(PositionPlanTest, PlanOfPositionDrawingsWithThreePoints) {
  const DrawingPtr full =
      Position(DrawingKind::Short, {{100, 5000}, {200, 5004}, {200, 4990}, {300, 1}});
  EXPECT_EQ(PositionPlan::Of(*full), (PositionPlan{5000, 5004, 4990}));
  EXPECT_FALSE(PositionPlan::Of(*Position(DrawingKind::Long, {{100, 5000}, {200, 4998}})));
  EXPECT_FALSE(
      PositionPlan::Of(*Position(DrawingKind::TrendLine, {{100, 5000}, {200, 4998}, {200, 5006}})));

  const PositionPlan plan{5000, 4998, 5006};
  EXPECT_EQ(plan.RiskPoints(), 2);
  EXPECT_EQ(plan.RewardPoints(), 6);
  EXPECT_EQ(plan.RewardToRisk(), 3.0);
  EXPECT_FALSE((PositionPlan{5000, 5000, 5006}).RewardToRisk().has_value());
  EXPECT_EQ(PositionPlan::Between(7, 10, 5), 7);
  EXPECT_EQ(PositionPlan::Between(12, 10, 5), 10);
  EXPECT_EQ(PositionPlan::Between(1, 5, 10), 5);
}

TEST_F(PositionPlanTest, LabelsOfTheExamplePlan) {
  test::LocaleGuard invariant(QLocale::c());
  const PositionPlan plan{5000, 4998, 5006};
  EXPECT_EQ(PositionLabels::Stop(5000, 4998, 2, 0.25, 50), "Stop 4998.00  -8 ticks  -$100");
  EXPECT_EQ(PositionLabels::Target(plan, 2, 0.25, 50),
            "Objetivo 5006.00  +24 ticks  +$300  R:R 3.0");
  // Halves of a tick go to the even count; money keeps up to two decimals.
  EXPECT_EQ(PositionLabels::Stop(5000, 4999.375, 3, 0.25, 5), "Stop 4999.375  -2 ticks  -$3.13");
  // A stop at the entry: no risk, so no ratio.
  EXPECT_EQ(PositionLabels::Target({5000, 5000, 5001}, 2, 0.25, 50),
            "Objetivo 5001.00  +4 ticks  +$50");
}

TEST_F(PositionPlanTest, RatioInTheUserLocaleAndMoneyHidden) {
  test::LocaleGuard spanish(QLocale("es_ES"));
  const PositionPlan plan{5000, 4997, 5004};
  EXPECT_EQ(PositionLabels::Target(plan, 2, 0.25, 50),
            "Objetivo 5004.00  +16 ticks  +$200  R:R 1,33");
  Money::SetHidden(true);
  EXPECT_EQ(PositionLabels::Stop(5000, 4997, 2, 0.25, 50),
            "Stop 4997.00  -12 ticks  \u2022\u2022\u2022\u2022");
  EXPECT_EQ(PositionLabels::Target(plan, 2, 0.25, 50),
            "Objetivo 5004.00  +16 ticks  \u2022\u2022\u2022\u2022  R:R 1,33");
}

// Bars one minute apart from t = 0: (open time, high, low).
CandleList Bars(std::vector<std::tuple<double, double, double>> bars) {
  std::vector<test::CandleBar> candles;
  for (const auto& [open, high, low] : bars) candles.push_back({open, low, high, low, high});
  return test::MakeCandles(candles);
}

TEST_F(PositionPlanTest, ProgressFromTheEntryCandleUntilTargetOrStop) {
  const CandleList candles = Bars({{0, 5010, 4990},   // before the entry: ignored
                                   {60, 5002, 4999},  // holds the entry: counts whole
                                   {120, 5003, 5000},
                                   {180, 5007, 5001},  // reaches the target: the last one
                                   {240, 5020, 4980}});
  const PositionPlan plan{5000, 4998, 5006};
  EXPECT_EQ(plan.ProgressIn(candles, 90, kBar), (PositionProgress{5006, 4999}));
  EXPECT_EQ(plan.ProgressIn(candles, 150, kBar), (PositionProgress{5006, 5000}));
  // A time in a gap between candles starts at the next candle.
  EXPECT_EQ(plan.ProgressIn(Bars({{0, 5010, 4990}, {300, 5001, 4999}}), 100, kBar),
            (PositionProgress{5001, 4999}));
}

TEST_F(PositionPlanTest, EdgeCasesOfProgress) {
  const CandleList candles = Bars({{0, 5002, 4999}, {60, 5008, 4996}, {120, 5010, 4990}});
  // Stop and target inside one candle: both bands are full.
  EXPECT_EQ((PositionPlan{5000, 4998, 5006}).ProgressIn(candles, 60, kBar),
            (PositionProgress{5006, 4998}));
  // A long drawing whose target lies below the entry is tracked as short.
  EXPECT_EQ((PositionPlan{5000, 5005, 4997}).ProgressIn(candles, 0, kBar),
            (PositionProgress{4997, 5005}));
  // An entry after the last candle, and a chart without candles.
  EXPECT_EQ((PositionPlan{5000, 4998, 5006}).ProgressIn(candles, 180, kBar),
            (PositionProgress{5000, 5000}));
  EXPECT_EQ((PositionPlan{5000, 4998, 5006}).ProgressIn(CandleList::Empty(), 0, kBar),
            (PositionProgress{5000, 5000}));
}

}  // namespace
}  // namespace vc::core
