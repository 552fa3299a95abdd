/*
 * Checks how candles become a HUD snapshot and how a snapshot becomes display rows. Most tests
 * feed wave candles to a tracker through Update and read Snapshot at one fixed moment; the row
 * tests fill a snapshot by hand and pass it on to BuildRows or RegimeCell. Update takes the last
 * candle of a list as still forming, so the expected Processed counts are one below the list's
 * length. Hiding money amounts is state shared by the whole process, which the row fixture
 * restores after each test.
 */
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "WaveCandles.h"
#include "core/marketdata/Money.h"
#include "core/structure/HudTracker.h"

namespace vc::core {
namespace {

using test::WaveCandles;

// Snapshots that are compared share this moment, so nothing that depends on the time of day can
// make them differ.
const QDateTime kNoon(QDate(2025, 3, 12), QTime(12, 0));

// Gives a fresh tracker the whole list at once. The result is the reference for trackers that got
// their candles in several updates. The tick size is 0.25 and a tick is worth 12.5 dollars.
HudSnapshot Fed(const Timeframe& timeframe, std::span<const FootprintCandle> candles) {
  HudTracker tracker(timeframe, 0.25, 12.5);
  tracker.Update(candles);
  return tracker.Snapshot(kNoon, std::nullopt);
}

HudSnapshot WithDirections(std::vector<TrendDirection> directions, int32_t ticks = 12) {
  HudSnapshot snapshot;
  std::vector<std::string> labels;
  // One made-up label per direction keeps both lists equally long. The size is read here, before
  // the directions are moved away below.
  for (size_t i = 0; i < directions.size(); ++i) labels.push_back("L" + std::to_string(i));
  snapshot.Labels = std::make_shared<const std::vector<std::string>>(std::move(labels));
  snapshot.Directions = std::make_shared<const std::vector<TrendDirection>>(std::move(directions));
  snapshot.VolatilityTicks = ticks;
  snapshot.VolatilityDollars = ticks * 12.5;
  return snapshot;
}

// The result points into the given vector, so it must not outlive it; a temporary vector is good
// only within one expression. Without a matching label the result is nullptr, and the tests that
// dereference it at once rely on the row being there.
const HudRow* RowOf(const std::vector<HudRow>& rows, const std::string& label) {
  for (const HudRow& row : rows) {
    if (row.Label == label) return &row;
  }
  return nullptr;
}

TEST(HudTrackerTest, HigherTimeframesAreTheNextTwoOfTheLadder) {
  // The results use only the steps M5, M15, H1, H4, D1 and W1. A chart between two steps takes the
  // next ones above it, so M10 gives M15 and H1. At the top the list runs short: D1 has one left
  // and W1 none.
  const std::vector<std::pair<const Timeframe*, std::vector<const Timeframe*>>> cases = {
      {&Timeframes::M1, {&Timeframes::M5, &Timeframes::M15}},
      {&Timeframes::M2, {&Timeframes::M5, &Timeframes::M15}},
      {&Timeframes::M3, {&Timeframes::M5, &Timeframes::M15}},
      {&Timeframes::M5, {&Timeframes::M15, &Timeframes::H1}},
      {&Timeframes::M10, {&Timeframes::M15, &Timeframes::H1}},
      {&Timeframes::M15, {&Timeframes::H1, &Timeframes::H4}},
      {&Timeframes::M30, {&Timeframes::H1, &Timeframes::H4}},
      {&Timeframes::H1, {&Timeframes::H4, &Timeframes::D1}},
      {&Timeframes::H4, {&Timeframes::D1, &Timeframes::W1}},
      {&Timeframes::H8, {&Timeframes::D1, &Timeframes::W1}},
      {&Timeframes::D1, {&Timeframes::W1}},
      {&Timeframes::W1, {}},
  };
  // A timeframe added to the ladder fails here until the table has an entry for it.
  ASSERT_EQ(cases.size(), Timeframes::All().size());
  for (const auto& [chart, higher] : cases) {
    EXPECT_EQ(HudTracker::HigherTimeframes(*chart), higher) << chart->Code;
  }
}

TEST(HudTrackerTest, SessionWarningInTheFiveMinutesBeforeAnOpen) {
  const QDate day(2025, 3, 12);
  // The window includes its first second and excludes the open itself: for the 9:00 open it holds
  // at 8:55:00, but not at 8:54:59 or 9:00:00.
  EXPECT_TRUE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(8, 55, 0))));
  EXPECT_FALSE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(8, 54, 59))));
  EXPECT_FALSE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(9, 0, 0))));
  EXPECT_TRUE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(15, 29, 0))));
  EXPECT_FALSE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(15, 30, 0))));
  HudTracker tracker(Timeframes::M5, 0.25, 12.5);
  EXPECT_TRUE(tracker.Snapshot(QDateTime(day, QTime(8, 55, 0)), std::nullopt).SessionWarning);
}

TEST(HudTrackerTest, TheFormingCandleAloneShowsNoTrendNoVolatilityAndRanging) {
  HudTracker tracker(Timeframes::M5, 0.25, 12.5);
  // A single candle is the forming one, so nothing is fed and all three timeframes stay without a
  // trend.
  tracker.Update(WaveCandles(1, 3, 2));
  EXPECT_EQ(tracker.Processed(), 0);
  const HudSnapshot snapshot = tracker.Snapshot(kNoon, std::nullopt);
  EXPECT_EQ(*snapshot.Labels, (std::vector<std::string>{"M5", "M15", "H1"}));
  EXPECT_EQ(*snapshot.Directions, std::vector<TrendDirection>(3, TrendDirection::None));
  EXPECT_EQ(snapshot.Confluence, ConfluenceState::Inactive);
  EXPECT_TRUE(snapshot.IsRanging());
  const std::vector<HudRow> rows = HudTracker::BuildRows(snapshot, std::nullopt);
  EXPECT_EQ(RowOf(rows, "Vol")->Segments[0][0], (HudCell{"N/A", "#dcdcdc", 1.0}));
}

TEST(HudTrackerTest, VolatilityNeedsSevenClosedCandlesAndASwingFourteen) {
  // Seven candles up, then down: by candle 13 the drop from the top is far past any threshold.
  const std::vector<FootprintCandle> candles = WaveCandles(20, 7, 13);
  const std::span<const FootprintCandle> all(candles);
  // Seven candles are six closed ones and the forming one. The eighth makes seven closed, the
  // first count that gives a volatility.
  EXPECT_EQ(Fed(Timeframes::M1, all.first(7)).VolatilityTicks, 0);  // six closed
  EXPECT_GT(Fed(Timeframes::M1, all.first(8)).VolatilityTicks, 0);
  // Of 14 candles 13 are closed, and of 15 there are 14, up to candle 13. The drop is large enough
  // by then, so the number of closed candles decides when the first level appears.
  for (const auto& [count, levels] : {std::pair{14, 0u}, std::pair{15, 1u}}) {
    HudTracker tracker(Timeframes::M1, 0.25, 12.5);
    tracker.Update(all.first(static_cast<size_t>(count)));
    EXPECT_EQ(tracker.ChartStructure().Levels().size(), levels) << count;
  }
}

TEST(HudTrackerTest, AGrowingListFeedsOnlyItsNewClosedCandle) {
  const std::vector<FootprintCandle> candles = WaveCandles(301, 40, 20);
  HudTracker tracker(Timeframes::M1, 0.25, 12.5);
  tracker.Update(std::span(candles).first(300));
  EXPECT_EQ(tracker.Processed(), 299);
  // The same list again has no new closed candle, so the count stays.
  tracker.Update(std::span(candles).first(300));
  EXPECT_EQ(tracker.Processed(), 299);

  // An already fed candle that changed in place is not fed again: only candle 299 is new.
  std::vector<FootprintCandle> changed = candles;
  // Candle 295 is among the 299 already fed.
  changed[295].High += 500;
  changed[295].Low -= 500;
  tracker.Update(changed);
  EXPECT_EQ(tracker.Processed(), 300);
  EXPECT_EQ(tracker.Snapshot(kNoon, std::nullopt), Fed(Timeframes::M1, candles));
  // Shows that the check above means something: had the changed candle been fed, the snapshot
  // would differ.
  EXPECT_NE(Fed(Timeframes::M1, changed), Fed(Timeframes::M1, candles));
}

TEST(HudTrackerTest, AReplacedOrShortenedListIsFedAgainFromItsStart) {
  const std::vector<FootprintCandle> candles = WaveCandles(300, 40, 20);
  std::vector<FootprintCandle> changed = candles;
  // The moved open time of the first candle makes this a different list. As the test above shows,
  // a changed high and low alone do not cause a new feed.
  changed[0].OpenTime -= 60;
  changed[5].High += 500;
  changed[5].Low -= 500;
  HudTracker tracker(Timeframes::M1, 0.25, 12.5);
  tracker.Update(candles);
  tracker.Update(changed);
  EXPECT_EQ(tracker.Snapshot(kNoon, std::nullopt), Fed(Timeframes::M1, changed));

  const std::span<const FootprintCandle> shorter = std::span(candles).first(200);
  tracker.Update(shorter);
  // The count falls from 299 to 199, which shows that the tracker started over and did not keep
  // its old candles.
  EXPECT_EQ(tracker.Processed(), 199);
  EXPECT_EQ(tracker.Snapshot(kNoon, std::nullopt), Fed(Timeframes::M1, shorter));
}

TEST(HudTrackerTest, SnapshotsCompareTheirListsByValue) {
  // 3000 one-minute candles span 50 hours, which is 600 candles on M5 and 200 on M15, enough for
  // all three timeframes to find the rising trend.
  const std::vector<FootprintCandle> candles = WaveCandles(3000, 90, 60);
  const HudSnapshot first = Fed(Timeframes::M1, candles);
  const HudSnapshot second = Fed(Timeframes::M1, candles);
  EXPECT_NE(first.Labels, second.Labels);  // two trackers, two list objects
  EXPECT_EQ(first, second);
  EXPECT_EQ(*first.Directions, (std::vector<TrendDirection>(3, TrendDirection::Bullish)));
  EXPECT_EQ(first.Confluence, ConfluenceState::BullishActive);
  EXPECT_FALSE(first.IsRanging());
}

TEST(HudTrackerTest, RegimeIsRangeWhenMostHaveNoTrendElseTheMajority) {
  using D = TrendDirection;
  // Range needs more than half without a trend, so one bullish of three is a range. Otherwise the
  // text is the trend one and the colour follows the majority: two bullish of three give green,
  // while one bullish against one bearish has no majority and stays grey.
  const std::vector<std::pair<std::vector<D>, HudCell>> cases = {
      {{D::Bullish, D::None, D::None}, {"Rango", "#ffa500", 1.0}},
      {{D::Bullish, D::Bearish, D::None}, {"Tendencia", "#dcdcdc", 1.0}},
      {{D::Bullish, D::Bullish, D::None}, {"Tendencia", "#00ff00", 1.0}},
      {{D::Bearish, D::None, D::Bearish}, {"Tendencia", "#ff0000", 1.0}},
      {{D::None}, {"Rango", "#ffa500", 1.0}},
      {{D::Bearish}, {"Tendencia", "#ff0000", 1.0}},
  };
  for (const auto& [directions, cell] : cases) {
    EXPECT_EQ(HudTracker::RegimeCell(WithDirections(directions)), cell) << directions.size();
  }
}

TEST(HudTrackerTest, AWeeklyChartHasOneLabelAndRangesExactlyWithoutTrend) {
  HudTracker tracker(Timeframes::W1, 0.25, 12.5);
  EXPECT_EQ(*tracker.Snapshot(kNoon, std::nullopt).Labels, (std::vector<std::string>{"W1"}));
  EXPECT_TRUE(tracker.Snapshot(kNoon, std::nullopt).IsRanging());
  // 604800 seconds are one week, so the candles are spaced as a weekly chart has them.
  tracker.Update(WaveCandles(300, 40, 20, test::kWaveStart, 604800));
  const HudSnapshot snapshot = tracker.Snapshot(kNoon, std::nullopt);
  EXPECT_EQ(*snapshot.Directions, std::vector<TrendDirection>{TrendDirection::Bullish});
  EXPECT_FALSE(snapshot.IsRanging());
  // The only direction is bullish, yet one timeframe is not enough for confluence.
  EXPECT_EQ(snapshot.Confluence, ConfluenceState::Inactive);
}

TEST(HudTrackerTest, VolatilityIsGreenFromFiveToFortyTicks) {
  // Both limits belong to the green range: 5 and 40 are green, 4 and 41 are red.
  for (const auto& [ticks, color] : std::vector<std::pair<int, std::string>>{
           {4, "#ff0000"}, {5, "#00ff00"}, {40, "#00ff00"}, {41, "#ff0000"}}) {
    const std::vector<HudRow> rows =
        HudTracker::BuildRows(WithDirections({TrendDirection::None}, ticks), std::nullopt);
    EXPECT_EQ(RowOf(rows, "Vol")->Segments[0][0].Color, color) << ticks;
  }
}

TEST(HudTrackerTest, ATickSizeOfZeroGivesNoMoneyAndNoClosedProfitRow) {
  // With a tick size of 0 a price distance cannot be counted in ticks. The closed profit then
  // stays unset although 2.0 points are passed in, and volatility stays 0.
  HudTracker tracker(Timeframes::M5, 0, 12.5);
  tracker.Update(WaveCandles(30, 3, 2));
  const HudSnapshot snapshot = tracker.Snapshot(kNoon, 2.0);
  EXPECT_FALSE(snapshot.ClosedPnlDollars);
  EXPECT_EQ(snapshot.VolatilityTicks, 0);
  // Unset is not the same as zero: an unset profit has no row, while a profit of 0 is shown as
  // +$0.00.
  EXPECT_EQ(RowOf(HudTracker::BuildRows(snapshot, std::nullopt), "PnL cerrado"), nullptr);
  // 2.0 points / 0.25 are 8 ticks, and 8 x 12.5 = 100 dollars.
  EXPECT_EQ(HudTracker(Timeframes::M5, 0.25, 12.5).Snapshot(kNoon, 2.0).ClosedPnlDollars, 100);
}

class HudRowsTest : public ::testing::Test {
 protected:
  // The setting would otherwise stay on for later tests in the same process, and their amounts
  // would come out masked.
  void TearDown() override { Money::SetHidden(false); }

  // Sets the warning and the closed profit so that their optional rows appear, and uses each of
  // the three directions once so that each trend symbol is covered. 12 ticks x 12.5 give the 150
  // dollars.
  static HudSnapshot Full() {
    HudSnapshot snapshot;
    snapshot.Labels = std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"M5", "M15", "H1"});
    snapshot.Directions = std::make_shared<const std::vector<TrendDirection>>(
        std::vector{TrendDirection::Bullish, TrendDirection::Bearish, TrendDirection::None});
    snapshot.VolatilityTicks = 12;
    snapshot.VolatilityDollars = 150;
    snapshot.SessionWarning = true;
    snapshot.ClosedPnlDollars = -1234.5;
    return snapshot;
  }
};

TEST_F(HudRowsTest, BuildsEveryRowInOrder) {
  const HudCell account{"Sim101", "#dcdcdc", 1.0};
  const std::vector<HudRow> expected = {
      {"Trend",
       {{{"M5 ", "#aaaaaa", 1.0}, {"\u25b2", "#00ff00", 1.5}},
        {{"M15 ", "#aaaaaa", 1.0}, {"\u25bc", "#ff0000", 1.5}},
        {{"H1 ", "#aaaaaa", 1.0}, {"\u25ac", "#ffa500", 1.5}}}},
      {"Confluencia", {{{"Tendencia", "#dcdcdc", 1.0}}}},
      {"Vol", {{{"12t / $150", "#00ff00", 1.0}}}},
      {"PnL cerrado", {{{"-$1,234.50", "#ff0000", 1.0}}}},
      {"Sesi\u00f3n", {{{"Apertura < 5 min", "#ff0000", 1.0}}}},
      {"Cuenta", {{account}}},
  };
  EXPECT_EQ(HudTracker::BuildRows(Full(), account), expected);

  HudSnapshot quiet = Full();
  quiet.SessionWarning = false;
  quiet.ClosedPnlDollars = 0;
  const std::vector<HudRow> rows = HudTracker::BuildRows(quiet, std::nullopt);
  // Without a warning and an account two of the six rows go. The profit row stays, since 0 is a
  // set value.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], (HudRow{"PnL cerrado", {{{"+$0.00", "#dcdcdc", 1.0}}}}));
}

TEST_F(HudRowsTest, HiddenAmountsMaskTheMoney) {
  Money::SetHidden(true);
  const std::vector<HudRow> rows = HudTracker::BuildRows(Full(), std::nullopt);
  // Only the dollars are masked; the tick count stays readable.
  EXPECT_EQ(RowOf(rows, "Vol")->Segments[0][0].Text, "12t / \u2022\u2022\u2022\u2022");
  // The mask hides the sign too, but the red of a loss remains.
  EXPECT_EQ(RowOf(rows, "PnL cerrado")->Segments[0][0],
            (HudCell{"\u2022\u2022\u2022\u2022", "#ff0000", 1.0}));
}

}  // namespace
}  // namespace vc::core
