#include <gtest/gtest.h>

#include <QTimeZone>
#include <vector>

#include "core/journal/TradeMarks.h"
#include "core/journal/TradesOnChartIndicator.h"
#include "support/LocaleGuard.h"
#include "support/TestCandles.h"

namespace vc::core {

void PrintTo(const TradeMark& mark, std::ostream* out) { *out << ToString(mark); }

namespace {

// Ten 60 s candles from 0, all visible, columns every 10 px from x = 30 with 4 px bodies, in a
// 500 px wide chart: the visible times run from -120 to 3000 and a time t stands at
// x = t / 6 + 32. Rows of 4 px on a 0.25 grid with 110 at the top: a price p stands at
// y = (110 - p) * 16 + 2.
OverlayProjection Projection() {
  FootprintLayout layout;
  layout.StartIndex = 0;
  layout.EndIndex = 10;
  layout.ColumnPitch = 10;
  layout.ColumnWidth = 9;
  layout.BodyWidth = 4;
  layout.LeftInset = 30;
  layout.Width = 500;
  layout.RowHeight = 4;
  layout.TickSize = 0.25;
  layout.HighestTicks = 440;
  return OverlayProjection(test::MakeFlatCandles(10, 0, 60, 100), layout, 60);
}

ClosedTrade Trade(double entry_time, double exit_time, bool is_real = false) {
  return {.Symbol = "ES",
          .TradedSymbol = "ES",
          .IsBuy = true,
          .Quantity = 1,
          .EntryTime = entry_time,
          .EntryPrice = 100,
          .ExitTime = exit_time,
          .ExitPrice = 101,
          .TickSize = 0.25,
          .PointValue = 50,
          .IsReal = is_real};
}

TEST(TradeMarksTest, LayoutPlacesTheShownTradesWhoseSpanReachesTheView) {
  const OverlayProjection projection = Projection();
  const std::vector<ClosedTrade> trades = {
      Trade(300, 600),        // inside
      Trade(-600, 60, true),  // real, opened before the view and closed inside it
      Trade(-900, -300),      // opened and closed left of the view
      Trade(2904, 3000),      // in the visible time, but right of the width
      Trade(120, 180, true),  // real, inside
  };
  const TradesOnChartSettings all;
  const std::vector<TradeMark> marks = TradeMarks::Layout(trades, all, projection, 500);
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0], (TradeMark{trades[0], 82, 162, 132, 146}));
  EXPECT_EQ(marks[1], (TradeMark{trades[1], -68, 162, 42, 146}));
  EXPECT_EQ(marks[2].Trade, trades[4]);

  TradesOnChartSettings real_only;
  real_only.ShowPaper = false;
  const std::vector<TradeMark> real = TradeMarks::Layout(trades, real_only, projection, 500);
  ASSERT_EQ(real.size(), 2u);
  EXPECT_EQ(real[0].Trade, trades[1]);
  EXPECT_EQ(real[1].Trade, trades[4]);

  TradesOnChartSettings none;
  none.ShowPaper = false;
  none.ShowReal = false;
  EXPECT_TRUE(TradeMarks::Layout(trades, none, projection, 500).empty());
  EXPECT_TRUE(TradeMarks::Layout({}, all, projection, 500).empty());
}

TEST(TradeMarksTest, MarkAtFindsTheLastMarkWithinTheToleranceOfItsEntryOrShownExit) {
  const std::vector<TradeMark> marks = {{Trade(0, 60), 100, 100, 200, 150},
                                        {Trade(10, 70), 105, 100, 300, 150}};
  TradesOnChartSettings settings;
  EXPECT_EQ(TradeMarks::Tolerance(settings), 9);
  // Both entries are within 9 px of x = 102: the later one, drawn on top, wins.
  EXPECT_EQ(TradeMarks::MarkAt(marks, settings, 102, 100)->Trade.EntryTime, 10);
  EXPECT_EQ(TradeMarks::MarkAt(marks, settings, 92, 91)->Trade.EntryTime, 0);
  EXPECT_EQ(TradeMarks::MarkAt(marks, settings, 200, 159)->Trade.EntryTime, 0);
  EXPECT_FALSE(TradeMarks::MarkAt(marks, settings, 200, 159.5));

  settings.ShowExit = false;
  EXPECT_FALSE(TradeMarks::MarkAt(marks, settings, 200, 150)) << "the exit does not react";
  EXPECT_TRUE(TradeMarks::MarkAt(marks, settings, 100, 100));

  settings.ArrowSize = 30;
  EXPECT_EQ(TradeMarks::Tolerance(settings), 17);
  EXPECT_TRUE(TradeMarks::MarkAt(marks, settings, 83, 117));
  EXPECT_FALSE(TradeMarks::MarkAt(marks, settings, 82.9, 100));
  settings.ArrowSize = 4;
  EXPECT_EQ(TradeMarks::Tolerance(settings), 6);
  EXPECT_TRUE(TradeMarks::MarkAt(marks, settings, 94, 106));
  EXPECT_FALSE(TradeMarks::MarkAt(marks, settings, 93.9, 100));
}

TEST(TradeMarksTest, TheTooltipNamesSideQuantityContractAndAccountKind) {
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  ClosedTrade sell{.Symbol = "ES",
                   .TradedSymbol = "MES",
                   .IsBuy = false,
                   .Quantity = 2,
                   .EntryTime = 1700000000.5,
                   .EntryPrice = 5000.25,
                   .ExitTime = 1700000125,
                   .ExitPrice = 4998.125,
                   .TickSize = 0.25,
                   .PointValue = 5};
  EXPECT_EQ(TradeMarks::TooltipOf(sell, QTimeZone::utc()),
            "Venta 2 MES · Simulado\n5000,25 → 4998,125\n14/11 22:13:20 → 22:15:25\n"
            "+8 ticks · +$21.25");
  sell.IsBuy = true;
  sell.IsReal = true;
  EXPECT_EQ(TradeMarks::TooltipOf(sell, QTimeZone::utc()).substr(0, 22), "Compra 2 MES · REAL\n5");
}

TEST(TradeMarksTest, TheCatalogEntryHoldsOneInstanceOfTheMarkSettings) {
  const TradesOnChartIndicator indicator;
  EXPECT_EQ(indicator.Key(), "trades_on_chart");
  EXPECT_FALSE(indicator.AllowsSeveral());
  EXPECT_EQ(indicator.DefaultSettings(), IndicatorSettings::Of(TradesOnChartSettings{}));
}

}  // namespace
}  // namespace vc::core
