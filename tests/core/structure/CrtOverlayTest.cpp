/*
 * Checks how CRT results are placed on the drawn part of a chart. Each test builds results by
 * candle index, passes them with a layout to CrtOverlay::Layout and compares the boxes: columns
 * come from times, rows from prices. The cases cover the settings filter, clipping at both edges,
 * setups wholly outside, times past the last candle and prices off the tick grid. LowerBound,
 * which turns a time into a candle index, is tested by itself first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/PriceMath.h"
#include "core/structure/CrtOverlay.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr int kCandles = 20;

// Twenty flat candles, one a minute from 0; candles 5 to 14 are drawn.
const CandleList& Candles() {
  static const CandleList candles = test::MakeFlatCandles(kCandles, 0, 60, 100);
  return candles;
}

// EndIndex is exclusive, so the default draws 5 to 14. The pitch of 12 exceeds the column width of
// 10, which leaves a gap of 2 that a box must not cover.
FootprintLayout Drawn(int start = 5, int end = 15) {
  FootprintLayout layout;
  layout.StartIndex = start;
  layout.EndIndex = end;
  layout.ColumnWidth = 10;
  layout.ColumnPitch = 12;
  layout.LeftInset = 4;
  layout.RowHeight = 2;
  layout.HighestTicks = 480;  // 120.00
  layout.TickSize = kTick;
  return layout;
}

// A long setup whose range candle, sweep candle and end candle are given by index.
CrtResult Result(int range, int sweep, int end, CrtStatus status = CrtStatus::Confirmed) {
  // Closed and Hit follow from the status: a pending setup is open, and only a confirmed one has a
  // hit, here the target. The prices are the same for every setup, so tests differ in columns and
  // status alone.
  return CrtResult{
      .Direction = 1,
      .Status = status,
      .RangeTime = 60.0 * range,
      .RangeHigh = 110,
      .RangeLow = 100,
      .SweepTime = 60.0 * sweep,
      .EntryLevel = 103,
      .StopLevel = 97.75,
      .TargetLevel = 110,
      .EndTime = 60.0 * end,
      .Closed = status != CrtStatus::Pending,
      .Hit = status == CrtStatus::Confirmed ? std::optional(CrtHit::Target) : std::nullopt};
}

std::vector<CrtBox> Layout(const std::vector<CrtResult>& results,
                           const FootprintLayout& layout = Drawn(),
                           const CrtSettings* settings = nullptr) {
  return CrtOverlay::Layout(results, Candles(), layout, settings);
}

// y of the centre of a price's row.
double RowCentre(double price) { return (480 - PriceMath::PriceToTicks(price, kTick)) * 2.0 + 1; }

TEST(CrtOverlayTest, LowerBoundFindsTheFirstCandleOpeningAtOrAfterATime) {
  EXPECT_EQ(CrtOverlay::LowerBound(Candles(), -5), 0);
  EXPECT_EQ(CrtOverlay::LowerBound(Candles(), 120), 2);
  // One second after candle 2 opens, the answer is already candle 3: a time inside a candle gives
  // the next one.
  EXPECT_EQ(CrtOverlay::LowerBound(Candles(), 121), 3);
  // Past the last candle the result equals the count, which is no valid index, so a caller has to
  // check it before use.
  EXPECT_EQ(CrtOverlay::LowerBound(Candles(), 60.0 * kCandles), kCandles);
  EXPECT_EQ(CrtOverlay::LowerBound(CandleList::Empty(), 0), 0);
}

TEST(CrtOverlayTest, ASetupInsideTheDrawnColumnsGetsItsColumnsAndLevelRows) {
  const FootprintLayout layout = Drawn();
  const std::vector<CrtBox> boxes = Layout({Result(7, 8, 11)});
  ASSERT_EQ(boxes.size(), 1u);
  // The box runs from the left edge of the range candle to the right edge of the end candle, hence
  // the added column width of 10.
  EXPECT_EQ(boxes[0], (CrtBox{.Direction = 1,
                              .Status = CrtStatus::Confirmed,
                              .Closed = true,
                              .Hit = CrtHit::Target,
                              .Left = layout.ColumnLeft(7),
                              .Right = layout.ColumnLeft(11) + 10,
                              .SweepLeft = layout.ColumnLeft(8),
                              .RangeTop = RowCentre(110),
                              .RangeBottom = RowCentre(100),
                              .EntryY = RowCentre(103),
                              .StopY = RowCentre(97.75),
                              .TargetY = RowCentre(110)}));
}

TEST(CrtOverlayTest, ShowSettingsFilterPendingAndInvalidatedSetups) {
  const std::vector<CrtResult> results = {Result(6, 7, 8, CrtStatus::Pending),
                                          Result(8, 9, 10, CrtStatus::Invalidated),
                                          Result(10, 11, 12, CrtStatus::Confirmed)};
  const auto statuses = [](const std::vector<CrtBox>& boxes) {
    std::vector<CrtStatus> out;
    for (const CrtBox& box : boxes) out.push_back(box.Status);
    return out;
  };
  // Passing no settings shows pending setups and hides invalidated ones, the same as default
  // settings would.
  EXPECT_EQ(statuses(Layout(results)),
            (std::vector<CrtStatus>{CrtStatus::Pending, CrtStatus::Confirmed}));
  CrtSettings neither;
  neither.ShowPending = false;
  EXPECT_EQ(statuses(Layout(results, Drawn(), &neither)),
            (std::vector<CrtStatus>{CrtStatus::Confirmed}));
  CrtSettings all;
  all.ShowInvalidated = true;
  EXPECT_EQ(
      statuses(Layout(results, Drawn(), &all)),
      (std::vector<CrtStatus>{CrtStatus::Pending, CrtStatus::Invalidated, CrtStatus::Confirmed}));
}

TEST(CrtOverlayTest, SetupsOutsideTheDrawnColumnsGiveNoBox) {
  EXPECT_TRUE(Layout({Result(1, 2, 4)}).empty()) << "ended before the first drawn column";
  // Range candle 15 equals the exclusive EndIndex and is therefore already outside, while an end
  // on candle 5, the inclusive StartIndex, still counts as inside below.
  EXPECT_TRUE(Layout({Result(15, 16, 18)}).empty()) << "starts after the last drawn column";
  EXPECT_EQ(Layout({Result(1, 2, 5)}).size(), 1u) << "ends on the first drawn column";
}

TEST(CrtOverlayTest, ASetupReachingIntoTheDrawnColumnsIsClipped) {
  const FootprintLayout layout = Drawn();
  // The first setup starts and sweeps before column 5, the second only starts before it, and the
  // third ends after column 14. Left and SweepLeft are thus clipped separately.
  const std::vector<CrtBox> boxes = Layout({Result(2, 3, 8), Result(4, 6, 9), Result(12, 13, 18)});
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Left, layout.ColumnLeft(5));
  EXPECT_EQ(boxes[0].SweepLeft, layout.ColumnLeft(5)) << "sweep off screen too";
  EXPECT_EQ(boxes[0].Right, layout.ColumnLeft(8) + 10);
  EXPECT_EQ(boxes[1].Left, layout.ColumnLeft(5));
  EXPECT_EQ(boxes[1].SweepLeft, layout.ColumnLeft(6));
  EXPECT_EQ(boxes[2].Right, layout.ColumnLeft(14) + 10);
}

TEST(CrtOverlayTest, AnUnfinishedSetupReachesTheNewestDrawnCandle) {
  const FootprintLayout layout = Drawn(10, kCandles);
  CrtResult newest = Result(15, 16, kCandles - 1, CrtStatus::Pending);
  // Its end time is 1380, while the last candle opens at 1140. The lookup finds no such candle,
  // and the box must end on column 19, not vanish.
  CrtResult later = Result(15, 16, kCandles + 3, CrtStatus::Pending);  // past the list
  const std::vector<CrtBox> boxes = Layout({newest, later}, layout);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Right, layout.ColumnLeft(kCandles - 1) + 10);
  EXPECT_EQ(boxes[1].Right, layout.ColumnLeft(kCandles - 1) + 10);
}

TEST(CrtOverlayTest, LevelsArePlacedOnTheTickGridOfTheLayout) {
  // In ticks the levels are 412.4, 391.2 and 440.8, which round to 412, 391 and 441. The last one
  // rounds up, so cutting off the fraction would fail here.
  CrtResult off_grid = Result(7, 8, 9);
  off_grid.EntryLevel = 103.1;   // nearest tick 103.00
  off_grid.StopLevel = 97.8;     // nearest tick 97.75
  off_grid.TargetLevel = 110.2;  // nearest tick 110.25
  const std::vector<CrtBox> boxes = Layout({off_grid});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].EntryY, RowCentre(103));
  EXPECT_EQ(boxes[0].StopY, RowCentre(97.75));
  EXPECT_EQ(boxes[0].TargetY, RowCentre(110.25));
}

TEST(CrtOverlayTest, AnEmptyVisibleWindowOrNoCandlesGiveNoBox) {
  // Start and end are both 10, so no column is drawn, even though the setup spans candles 2 to 12
  // and would surround that spot.
  EXPECT_TRUE(Layout({Result(2, 3, 12)}, Drawn(10, 10)).empty());
  EXPECT_TRUE(CrtOverlay::Layout(std::vector<CrtResult>{Result(2, 3, 12)}, CandleList::Empty(),
                                 Drawn(), nullptr)
                  .empty());
  EXPECT_TRUE(Layout({}).empty());
}

}  // namespace
}  // namespace vc::core
