/*
 * Checks, without any connection, how broker time bars and the program's candles translate into
 * each other. Hand-built replay rows go through RithmicBars and come out as candles on the time
 * and tick grid. Timeframes go the other way, into a bar kind and a replay request, and the last
 * test covers the depth a side history asks for.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/marketdata/Timeframe.h"
#include "rithmic/marketdata/RithmicBars.h"
#include "rithmic/marketdata/RithmicHistoryLoader.h"
#include "rithmic/marketdata/RithmicSideHistory.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"

namespace vc::rithmic::test {
namespace {

// An absent marker or open price leaves the field unset, which the conversion tells apart from a
// zero.
std::shared_ptr<rti::ResponseTimeBarReplay> Row(std::optional<int> marker,
                                                std::optional<double> open, double close = 10) {
  auto bar = std::make_shared<rti::ResponseTimeBarReplay>();
  bar->set_template_id(203);
  if (marker) bar->set_marker(*marker);
  if (open) bar->set_open_price(*open);
  bar->set_high_price(close + 1);
  bar->set_low_price(close - 1);
  bar->set_close_price(close);
  bar->set_volume(42);
  return bar;
}

// Markers 600 and 590 both land in the minute that opens at 540, and both candles are kept in the
// order of their rows. An open price of 0.0 counts as present, so that row becomes the candle at
// 240.
TEST(RithmicBarsTest, OnlyRowsWithAMarkerAndAnOpenPriceBecomeCandlesInTimeOrder) {
  const RithmicMessages rows = {
      Row(600, 11, 1),
      Row(std::nullopt, 12),
      Row(300, std::nullopt),
      Row(300, 0.0, 2),
      Row(590, 13, 3),  // the minute of the first row
      std::make_shared<rti::ResponseFrontMonthContract>(),
  };
  const auto candles = RithmicBars::ToCandles(rows, core::Timeframes::M1, 0.25);
  ASSERT_EQ(candles.size(), 3U);
  EXPECT_EQ(candles[0].OpenTime, 240);
  EXPECT_EQ(candles[0].Open, 0);
  EXPECT_EQ(candles[0].Close, 2);
  EXPECT_EQ(candles[1].OpenTime, 540);
  EXPECT_EQ(candles[1].Close, 1);
  EXPECT_EQ(candles[2].OpenTime, 540);
  EXPECT_EQ(candles[2].Close, 3);
  EXPECT_EQ(candles[2].BarVolume, 42);
}

TEST(RithmicBarsTest, ACandleTakesTheSlotOfTheSecondBeforeItsMarkerOnTheTickGrid) {
  constexpr int kSlot = 1'700'000'100;  // a multiple of 300
  auto bar = Row(kSlot + 300, 5000.13, 5000.37);
  bar->set_high_price(5000.62);
  bar->set_low_price(4999.9);
  const core::FootprintCandle candle = RithmicBars::ToCandle(*bar, core::Timeframes::M5, 0.25);
  EXPECT_EQ(candle.OpenTime, kSlot);
  EXPECT_EQ(candle.Open, 5000.25);
  EXPECT_EQ(candle.High, 5000.5);
  EXPECT_EQ(candle.Low, 5000);
  EXPECT_EQ(candle.Close, 5000.25);
  EXPECT_EQ(candle.BarVolume, 42);
  EXPECT_EQ(candle.TickSize, 0.25);
  EXPECT_EQ(candle.TotalVolume, 0);
  // A marker on a minute boundary belongs to the minute it ends: second 119 lies in the slot from
  // 60.
  EXPECT_EQ(RithmicBars::ToCandle(*Row(120, 1), core::Timeframes::M1, 0.25).OpenTime, 60);
}

// Hours are expressed in minutes, so H4 becomes 240 of kind 2, and the codes are case-sensitive.
TEST(RithmicBarsTest, TimeframesMapToTheBrokersBarKinds) {
  using Kind = RithmicBars::BarKind;
  EXPECT_EQ(RithmicBars::KindOf("M1"), (Kind{2, 1}));
  EXPECT_EQ(RithmicBars::KindOf("M30"), (Kind{2, 30}));
  EXPECT_EQ(RithmicBars::KindOf("H4"), (Kind{2, 240}));
  EXPECT_EQ(RithmicBars::KindOf("H8"), (Kind{2, 480}));
  EXPECT_EQ(RithmicBars::KindOf("D1"), (Kind{3, 1}));
  EXPECT_EQ(RithmicBars::KindOf("W1"), (Kind{4, 1}));
  EXPECT_EQ(RithmicBars::KindOf("m5"), std::nullopt);
  EXPECT_EQ(RithmicBars::KindOf("S1"), std::nullopt);
}

// The start loses its fraction instead of rounding up, and 3e9, too large for an int32, is capped
// at 2^31 - 1.
TEST(RithmicBarsTest, TheReplaySpanIsSentInWholeSecondsWithinTheInt32Range) {
  const rti::RequestTimeBarReplay request = RithmicHistoryLoader::ReplayRequest(
      "ESZ6", "CME", core::Timeframes::H1, 1'700'000'000.9, 3e9);
  EXPECT_EQ(request.template_id(), 202);
  EXPECT_EQ(request.start_index(), 1'700'000'000);
  EXPECT_EQ(request.finish_index(), 2'147'483'647);
  EXPECT_EQ(request.bar_type(), 2);
  EXPECT_EQ(request.bar_type_period(), 60);
  EXPECT_EQ(request.user_msg_size(), 0);
}

// Both ends, 1 and 3650 days, are still accepted as given.
TEST(RithmicSideHistoryTest, ADepthOutsideOneToTenYearsTakesTheTimeframesDefault) {
  const int default_days = core::Timeframes::H1.DefaultHistoryDays;
  for (const auto& [days, effective] : std::vector<std::pair<int, int>>{
           {0, default_days}, {4000, default_days}, {3650, 3650}, {1, 1}, {-5, default_days}}) {
    const RithmicSideHistory side{&core::Timeframes::H1, {}, days};
    EXPECT_EQ(side.EffectiveDays(), effective) << days;
  }
}

}  // namespace
}  // namespace vc::rithmic::test
