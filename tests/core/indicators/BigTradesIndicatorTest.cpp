/*
 * Checks how unusually large trades are found and drawn as bubbles. A trade counts as big when its
 * size reaches the multiplier times the mean trade size gathered so far under the current
 * statistics key, and its ratio is its size divided by that threshold. The key comes from the
 * session date and, if wanted, from being inside or outside regular hours; a new key starts a new
 * mean. Compute yields the bubbles and BuildOverlay turns them into markers, while ComputeLive
 * must agree with a replay over the same candles.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <climits>
#include <vector>

#include "core/indicators/BigTradesIndicator.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {
namespace {

// The zone is named explicitly, so the results do not depend on the time zone of the machine
// running the test.
double NewYork(int day, int hour, int minute) {
  return static_cast<double>(
      QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone("America/New_York"))
          .toSecsSinceEpoch());
}

// A candle holding `trades` trades of mean size 1 plus the given top trades.
FootprintCandle Candle(double time, int32_t trades, std::vector<TopTrade> top = {}) {
  FootprintCandle candle(time, 100, 101, 99, 100, 0.25);
  double sum = trades;
  for (const TopTrade& trade : top) sum += trade.Size;
  // The top trades count in both the number and the volume: 20 plain trades and one of size 20
  // register as 21 trades with a volume of 40.
  candle.RegisterTrades(trades + static_cast<int32_t>(top.size()), sum, top);
  return candle;
}

// Without the restart the key is just the session date, so these candles share one statistic.
BigTradesSettings NoRestart() {
  return BigTradesSettings{
      .WarmupTrades = 10, .Timezone = "America/New_York", .RestartAtRth = false};
}

TEST(BigTradesIndicatorTest, NothingUntilTheKeyHoldsTheWarmUpTrades) {
  const std::vector<FootprintCandle> candles{Candle(NewYork(14, 3, 0), 20, {{400, 20, true}}),
                                             Candle(NewYork(14, 3, 5), 10, {{400, 20, true}}),
                                             Candle(NewYork(14, 3, 10), 0, {{401, 30, true}})};
  // The second candle sees 21 trades (< 30) although 20 is above 8 x 40 / 21; the third sees 32.
  BigTradesSettings settings = NoRestart();
  settings.WarmupTrades = 30;
  const std::vector<Bubble> bubbles = BigTradesIndicator::Compute(candles, settings);
  ASSERT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(bubbles[0].OpenTime, NewYork(14, 3, 10));
  // A candle is measured against the trades before it, not its own. The first two candles give 32
  // trades and a volume of 70, so the threshold is 8 x 70 / 32 = 17.5 and the ratio 30 / 17.5.
  EXPECT_DOUBLE_EQ(bubbles[0].Ratio, 30 / (8 * 70.0 / 32));

  BigTradesSettings no_warmup = NoRestart();
  no_warmup.WarmupTrades = 0;
  // Even without a warm-up the first candle yields nothing, since there is no earlier trade to
  // take a mean from.
  EXPECT_TRUE(BigTradesIndicator::Compute(std::vector{candles[0]}, no_warmup).empty());
  EXPECT_EQ(BigTradesIndicator::Compute(candles, no_warmup).size(), 2u);
}

TEST(BigTradesIndicatorTest, RthCloseRestartsTheStatistic) {
  BigTradesSettings settings{.WarmupTrades = 0, .Timezone = "America/New_York"};
  BigTradesScanner keys(settings);
  EXPECT_EQ(keys.StatisticsKey(NewYork(14, 15, 55)), "2025-03-14|rth|2025-03-14");
  // The close is exclusive: a candle opening at 16:00 is already outside regular hours.
  EXPECT_EQ(keys.StatisticsKey(NewYork(14, 16, 0)), "2025-03-14|outside_rth");
  EXPECT_EQ(keys.StatisticsKey(NewYork(14, 9, 29)), "2025-03-14|outside_rth");
  const TopTrade big{400, 20, false};
  const std::vector<FootprintCandle> candles{Candle(NewYork(14, 15, 50), 10),
                                             Candle(NewYork(14, 15, 55), 10, {big}),
                                             Candle(NewYork(14, 16, 0), 0, {big})};
  const std::vector<Bubble> bubbles = BigTradesIndicator::Compute(candles, settings);
  // At 15:55 the mean is 1 and 20 exceeds the threshold of 8. The same trade at 16:00 meets an
  // empty statistic and gives no bubble.
  ASSERT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(bubbles[0].OpenTime, NewYork(14, 15, 55));
  EXPECT_FALSE(bubbles[0].IsBuy);
}

TEST(BigTradesIndicatorTest, TradeAtTheThresholdHasRatioOneAndTheMinimumDiameter) {
  BigTradesSettings settings = NoRestart();
  settings.WarmupTrades = 0;
  const std::vector<FootprintCandle> candles{Candle(NewYork(14, 3, 0), 10),
                                             Candle(NewYork(14, 3, 5), 0, {{4, 8, true}})};
  const std::vector<Bubble> bubbles = BigTradesIndicator::Compute(candles, settings);
  ASSERT_EQ(bubbles.size(), 1u);
  EXPECT_EQ(bubbles[0], (Bubble{NewYork(14, 3, 5), 4, 8, true, 1}));
  EXPECT_EQ(BigTradesIndicator::BubbleDiameter(bubbles[0], settings), 6);
  EXPECT_EQ(BigTradesIndicator::BubbleDiameter({.Ratio = 4}, settings), 26);
  // The diameter grows linearly from 6 at ratio 1 to 26 at ratio 4, so 2.5 lies halfway at 16.
  EXPECT_EQ(BigTradesIndicator::BubbleDiameter({.Ratio = 2.5}, settings), 16);
  settings.MaxDiameter = 4;
  // A maximum below the minimum does not shrink the bubble; the minimum of 6 wins.
  EXPECT_EQ(BigTradesIndicator::BubbleDiameter({.Ratio = 9}, settings), 6);
}

TEST(BigTradesIndicatorTest, UnreadableRthTimesCountAsMidnight) {
  BigTradesSettings settings{.Timezone = "America/New_York", .RthClose = "x"};
  // With the close read as 00:00 the window from 09:30 is empty, so 11:00 falls outside it.
  EXPECT_EQ(BigTradesScanner(settings).StatisticsKey(NewYork(14, 11, 0)), "2025-03-14|outside_rth");
  // The hour needs two digits; "9:30" is unreadable and moves the open to 00:00, which puts
  // midnight inside regular hours.
  settings = BigTradesSettings{.Timezone = "America/New_York", .RthOpen = "9:30"};
  EXPECT_EQ(BigTradesScanner(settings).StatisticsKey(NewYork(14, 0, 0)),
            "2025-03-14|rth|2025-03-14");
  EXPECT_EQ(BigTradesScanner(settings).StatisticsKey(NewYork(14, 16, 0)), "2025-03-14|outside_rth");
}

TEST(BigTradesIndicatorTest, ASessionIsNamedByTheDateItStarts) {
  BigTradesSettings settings = NoRestart();
  settings.SessionStart = "18:00";
  BigTradesScanner scanner(settings);
  EXPECT_EQ(scanner.StatisticsKey(NewYork(14, 19, 0)), "2025-03-14");
  // At 17:00 the session that began at 18:00 the day before is still running.
  EXPECT_EQ(scanner.StatisticsKey(NewYork(14, 17, 0)), "2025-03-13");
  // Madrid by default; an unknown zone falls back to it.
  settings.Timezone = "Nowhere/Atlantis";
  settings.SessionStart = std::nullopt;
  const double madrid_midnight = static_cast<double>(
      QDateTime(QDate(2025, 3, 15), QTime(0, 0), QTimeZone("Europe/Madrid")).toSecsSinceEpoch());
  EXPECT_EQ(BigTradesScanner(settings).StatisticsKey(madrid_midnight), "2025-03-15");
  // One millisecond before midnight still belongs to the previous day, so the time must not be
  // rounded to whole seconds upwards.
  EXPECT_EQ(BigTradesScanner(settings).StatisticsKey(madrid_midnight - 0.001), "2025-03-14");
}

TEST(BigTradesIndicatorTest, BubblesCarryAlphaColourAndLabel) {
  // The opacity replaces the alpha of the colour: 30 percent of 255 is 76.5, written as 4c. Short
  // or absent colours pass through without failing, and an opacity below zero counts as zero.
  EXPECT_EQ(BigTradesIndicator::BubbleColor("#ff3fb950", 30), "#4c3fb950");
  EXPECT_EQ(BigTradesIndicator::BubbleColor("abc", 30), "#4cabc");
  EXPECT_EQ(BigTradesIndicator::BubbleColor(std::nullopt, 100), "#ff");
  EXPECT_EQ(BigTradesIndicator::BubbleColor("#fff85149", INT32_MIN), "#00f85149");
  const BigTradesSettings settings;
  const OverlayPtr overlay = BigTradesIndicator::BuildOverlay(
      {{60, 18, 12.5, true, 1}, {60, 16, 40.25, false, 4}}, 0.25, settings);
  ASSERT_EQ(overlay->Markers.size(), 2u);
  // Bubble prices are in ticks: 18 x 0.25 = 4.5. The bubble of ratio 1 stays without text although
  // labels are on; the one of ratio 4 shows its size.
  EXPECT_EQ(overlay->Markers[0], (Marker{.Time = 60,
                                         .Price = 4.5,
                                         .Kind = "bubble",
                                         .Color = "#4c3fb950",
                                         .Text = "",
                                         .Size = 6}));
  EXPECT_EQ(overlay->Markers[1], (Marker{.Time = 60,
                                         .Price = 4,
                                         .Kind = "bubble",
                                         .Color = "#4cf85149",
                                         .Text = "40.25",
                                         .Size = 26}));
  EXPECT_EQ(BigTradesIndicator::BuildOverlay({{60, 16, 40.25, false, 4}}, 0.25,
                                             BigTradesSettings{.ShowLabels = false})
                ->Markers[0]
                .Text,
            "");
}

TEST(BigTradesIndicatorTest, LiveFormingCandleMatchesAFullReplay) {
  const BigTradesIndicator indicator;
  BigTradesSettings settings{.WarmupTrades = 0, .Timezone = "America/New_York"};
  const std::vector<FootprintCandle> candles{
      Candle(NewYork(14, 15, 40), 30), Candle(NewYork(14, 16, 0), 10),
      Candle(NewYork(14, 16, 5), 10), Candle(NewYork(14, 16, 10), 0, {{7, 9, true}})};
  const Instrument& es = *Instruments::Get("ES");
  const OverlayPtr live =
      indicator.ComputeLive(IndicatorInput(candles, es, Timeframes::M5), settings);
  // The last candle is the forming one. The 30 trades at 15:40 belong to another key, so its mean
  // rests on the 20 trades from 16:00 and 16:05.
  const std::vector<Bubble> all = BigTradesIndicator::Compute(candles, settings);
  EXPECT_EQ(*live, *BigTradesIndicator::BuildOverlay(all, es.TickSize, settings));
  ASSERT_EQ(live->Markers.size(), 1u);  // mean 1 after 16:00, so 9 >= 8
  EXPECT_TRUE(indicator.ComputeClosed(IndicatorInput(candles, es, Timeframes::M5), settings)
                  ->Markers.empty());
}

}  // namespace
}  // namespace vc::core
