/*
 * Checks how closed trades get onto the chart: as marks in an overlay, as arrows and dots in the
 * painted frame, and as tooltips under the pointer. The fixture attaches an engine with 20 candles
 * and paints once, because the overlay is worked out from a layout and a snapshot. Tests then set
 * trades and settings, ask for the result through Overlay and move the pointer with MoveTo. A
 * missing overlay is a null pointer, and an unchanged one is the same object as before.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimeZone>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/market/MacroEventLines.h"

namespace vc::app {
namespace {

// A trade of the test chart's candles: bought at 5001 in candle `entry`, sold at 5002 in
// candle `exit`.
core::ClosedTrade TradeBetween(int entry, int exit) {
  // Candles are one minute long, and the extra 5 seconds put both times inside their candle: entry
  // 15 is 905 seconds after the first open. Negative numbers give trades before the chart begins.
  return {.Symbol = "ES",
          .TradedSymbol = "ES",
          .IsBuy = true,
          .Quantity = 1,
          .EntryTime = test::FirstOpen + 60.0 * entry + 5,
          .EntryPrice = 5001,
          .ExitTime = test::FirstOpen + 60.0 * exit + 5,
          .ExitPrice = 5002,
          .TickSize = 0.25,
          .PointValue = 50};
}

class ChartControlTradesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_.resize(700, 400);
    control_.Attach(test::EngineWithCandles(20));
    control_.grab();
    // A fatal failure in SetUp keeps the test body from running, so Overlay can dereference the
    // layout.
    ASSERT_TRUE(control_.Layout().has_value());
  }

  std::shared_ptr<const core::TradesOverlay> Overlay() {
    return control_.CurrentTradesOverlay(*control_.Layout(), *control_.Engine()->Latest());
  }

  // The pointer moves to the point of the control.
  void MoveTo(QPointF point) {
    // Sent straight to the control, so its handler has run when MoveTo returns, and no window has
    // to be shown.
    QMouseEvent move(QEvent::MouseMove, point, control_.mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control_, &move);
  }

  FootprintChartControl control_;
};

TEST_F(ChartControlTradesTest, WithoutSettingsTradesOrCandlesThereIsNoOverlay) {
  EXPECT_FALSE(control_.TradesSettings().has_value());
  EXPECT_TRUE(control_.Trades().empty());
  control_.SetTrades({TradeBetween(15, 17)});
  EXPECT_EQ(Overlay(), nullptr) << "no settings";

  control_.SetTradesSettings(core::TradesOnChartSettings{});
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Overlay()->Marks.size(), 1u);
  EXPECT_EQ(Overlay()->Settings, core::TradesOnChartSettings{});

  const core::ChartSnapshot no_candles;
  EXPECT_EQ(control_.CurrentTradesOverlay(*control_.Layout(), no_candles), nullptr);
  // Both ends lie before the first candle, so there are trades and settings but no mark, and the
  // result is null rather than an empty overlay.
  control_.SetTrades({TradeBetween(-50, -40)});
  EXPECT_EQ(Overlay(), nullptr) << "no mark in view";
  control_.SetTrades({});
  EXPECT_EQ(Overlay(), nullptr) << "no trades";
}

TEST_F(ChartControlTradesTest, UnchangedInputsKeepTheSameOverlayAndTheDrawnFrame) {
  control_.SetTrades({TradeBetween(15, 17), TradeBetween(16, 18)});
  control_.SetTradesSettings(core::TradesOnChartSettings{});
  const std::shared_ptr<const core::TradesOverlay> first = Overlay();
  ASSERT_NE(first, nullptr);
  // New vectors with equal contents: the control must compare values, or each call would give a
  // new overlay and the cached frame could not be used.
  control_.SetTrades({TradeBetween(15, 17), TradeBetween(16, 18)});
  control_.SetTradesSettings(core::TradesOnChartSettings{});
  EXPECT_EQ(Overlay(), first) << "equal values hand out the same object";

  control_.grab();
  RenderLoad::Take();
  control_.grab();
  test::LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.ReusedFrames, 1) << "an unchanged frame is drawn from the cache";

  core::TradesOnChartSettings no_exit;
  no_exit.ShowExit = false;
  control_.SetTradesSettings(no_exit);
  EXPECT_NE(Overlay(), first);
  control_.SetTrades({TradeBetween(15, 17)});
  EXPECT_EQ(Overlay()->Marks.size(), 1u);
}

TEST_F(ChartControlTradesTest, TwoTradesDrawTheirArrowsAndExitDotsAndTheEntryShowsItsTooltip) {
  std::vector<core::ClosedTrade> trades = {TradeBetween(17, 18), TradeBetween(18, 19)};
  for (core::ClosedTrade& trade : trades) {  // within the prices of the newest candles
    trade.EntryPrice = 5004;
    trade.ExitPrice = 5005;
  }
  control_.SetTrades(trades);
  control_.SetTradesSettings(core::TradesOnChartSettings{});
  const QImage image = control_.grab().toImage();
  const auto overlay = Overlay();
  ASSERT_NE(overlay, nullptr);
  ASSERT_EQ(overlay->Marks.size(), 2u);
  const QRgb buy = 0xFF3FB950;  // the default buy colour; a win's dot is drawn in it too
  for (const core::TradeMark& mark : overlay->Marks) {
    // Overlay coordinates are used as image pixels, which holds at a device pixel ratio of 1. Ten
    // pixels below the entry price is inside the arrow.
    EXPECT_EQ(image.pixel(static_cast<int>(mark.EntryX), static_cast<int>(mark.EntryY + 10)), buy)
        << "the arrow below the entry of " << core::ToString(mark);
    EXPECT_EQ(image.pixel(static_cast<int>(mark.ExitX), static_cast<int>(mark.ExitY)), buy)
        << "the exit dot of " << core::ToString(mark);
  }

  EXPECT_FALSE(control_.MacroTooltip().has_value());
  const core::TradeMark& second = overlay->Marks[1];
  // The pointer need not hit the entry point exactly: 2 pixels to the right and 1 above still
  // finds the mark.
  MoveTo(QPointF(second.EntryX + 2, second.EntryY - 1));
  const std::string expected = core::TradeMarks::TooltipOf(trades[1], QTimeZone::systemTimeZone());
  EXPECT_EQ(control_.MacroTooltip(), expected);
  EXPECT_EQ(control_.toolTip().toStdString(), expected);
  MoveTo(QPointF(5, 395));
  EXPECT_FALSE(control_.MacroTooltip().has_value());
  EXPECT_TRUE(control_.toolTip().isEmpty());
}

TEST_F(ChartControlTradesTest, AMacroEventUnderThePointerWinsOverATradeMark) {
  // A trade entered at the top row of the chart, where the event labels are.
  core::ClosedTrade trade = TradeBetween(17, 18);
  // HighestTicks counts ticks of 0.25, so 20020 of them would be a price of 5005.
  trade.EntryPrice = control_.Layout()->HighestTicks * 0.25;
  control_.SetTrades({trade});
  control_.SetTradesSettings(core::TradesOnChartSettings{});
  const core::MacroEvent event{.Title = "Nóminas no agrícolas",
                               .Currency = "USD",
                               .Time = trade.EntryTime,
                               .Impact = "High"};
  control_.SetMacroEvents(
      std::make_shared<const std::vector<core::MacroEvent>>(std::vector<core::MacroEvent>{event}));
  control_.grab();
  const auto overlay = Overlay();
  ASSERT_NE(overlay, nullptr);
  // Refers into the overlay, which the local shared pointer keeps alive.
  const core::TradeMark& mark = overlay->Marks[0];
  ASSERT_LT(mark.EntryY, core::MacroEventLines::LabelBandHeight);
  const QTimeZone zone = QTimeZone::systemTimeZone();

  MoveTo(QPointF(mark.EntryX, mark.EntryY));
  EXPECT_EQ(control_.MacroTooltip(), core::MacroEventLines::TooltipOf(event, zone));
  control_.SetShowMacroEvents(false);
  // One pixel lower is a real move that stays on the same mark; with the events hidden, the trade
  // at that place gives the tooltip.
  MoveTo(QPointF(mark.EntryX, mark.EntryY + 1));
  EXPECT_EQ(control_.MacroTooltip(), core::TradeMarks::TooltipOf(trade, zone))
      << "hidden events give no tooltip";
}

}  // namespace
}  // namespace vc::app
