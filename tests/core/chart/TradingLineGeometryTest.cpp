#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/TradingLineGeometry.h"
#include "core/chart/TradingLineHits.h"
#include "core/trading/BracketHelpers.h"

namespace vc::core {
namespace {

namespace Geometry = TradingLineGeometry;

constexpr double kRight = 800;  // the price axis starts here

// Prices map to y = 1000 - 10 x price: 50 -> 500, 52 -> 480.
double PriceToY(double price) { return 1000 - 10 * price; }
const std::function<double(double)> kPriceToY = PriceToY;

TradingLine OrderLine(double price, int32_t order_id, std::string label, bool closable = true) {
  TradingLine line;
  line.Price = price;
  line.Label = std::move(label);
  line.Closable = closable;
  line.CancelOrderId = order_id;
  return line;
}

TEST(TradingLineGeometryTest, LabelWidthCountsTheBadgeAndTheCloseBox) {
  TradingLine line = OrderLine(50, 7, "Buy limit 1 @ 50");  // 16 units
  line.Badge = "Riesgo -$25";                               // 11 more, after two blanks
  EXPECT_EQ(Geometry::Text(line), "Buy limit 1 @ 50  Riesgo -$25");
  const double width = 29 * 7.6 + 18 + 24;
  EXPECT_EQ(Geometry::LabelBox(line, 500, kRight), (ChartRect{kRight - 6 - width, 489, width, 22}));

  line.Closable = false;
  line.Badge.reset();
  EXPECT_DOUBLE_EQ(Geometry::LabelBox(line, 500, kRight).Width, 16 * 7.6 + 18);

  // Widths count UTF-16 units: "ó" is one, a character beyond U+FFFF two.
  line.Label = "Posici\u00f3n";
  EXPECT_DOUBLE_EQ(Geometry::LabelBox(line, 500, kRight).Width, 8 * 7.6 + 18);
  line.Label = "\U0001F4C8";
  EXPECT_DOUBLE_EQ(Geometry::LabelBox(line, 500, kRight).Width, 2 * 7.6 + 18);
}

TEST(TradingLineGeometryTest, TheCloseBoxIsTheRightmost24PixelsOfTheLabel) {
  const ChartRect label{300, 489, 150, 22};
  EXPECT_EQ(Geometry::CloseBox(label), (ChartRect{426, 489, 24, 22}));
}

TEST(TradingLineGeometryTest, ChipsAreLaidOutLeftwardsFromTheLastOne) {
  TradingLine line = OrderLine(50, 7, "Buy limit 1 @ 50");
  EXPECT_TRUE(Geometry::ChipBoxes(line, 500, kRight).empty());
  line.Chips = std::vector<TradingChip>{{"BE", BracketHelpers::LegLineId(7, "BE"), "#e3b341"},
                                        {"TP", BracketHelpers::LegLineId(7, "TP"), "#3ddc6f"},
                                        {"SL", BracketHelpers::LegLineId(7, "SL"), "#ff3b3b"}};
  const ChartRect label = Geometry::LabelBox(line, 500, kRight);
  const double chip = 2 * 7.6 + 16;
  const std::vector<Geometry::ChipBox> boxes = Geometry::ChipBoxes(line, 500, kRight);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Chip.Leg, "SL");
  EXPECT_EQ(boxes[0].Box, (ChartRect{label.Left - 6 - chip, 489, chip, 22}));
  EXPECT_EQ(boxes[1].Chip.Leg, "TP");
  EXPECT_DOUBLE_EQ(boxes[1].Box.Right(), boxes[0].Box.Left - 6);
  EXPECT_EQ(boxes[2].Chip.Leg, "BE");
  EXPECT_DOUBLE_EQ(boxes[2].Box.Right(), boxes[1].Box.Left - 6);
}

TEST(TradingLineGeometryTest, HitTable) {
  // An order line at y 500, a plan leg without close box at y 475 and a position line without a
  // key at y 450: labels 3 px apart.
  TradingLine order = OrderLine(50, 7, "Buy limit 1 @ 50");
  TradingLine leg;
  leg.Price = 52.5;
  leg.Label = "SL";
  leg.PlanOrderId = 0;
  leg.PlanLeg = "SL";
  TradingLine position;
  position.Price = 55;
  position.Label = "Posici\u00f3n";
  position.Closable = true;
  const std::vector<TradingLine> lines{order, leg, position};

  const ChartRect order_label = Geometry::LabelBox(order, 500, kRight);
  const ChartRect leg_label = Geometry::LabelBox(leg, 475, kRight);
  struct Case {
    const char* name;
    double x;
    double y;
    std::optional<int64_t> key;  // of the line hit; none for no hit
    bool close_box;
  };
  const Case cases[] = {
      {"the close box, edges included", order_label.Right(), 500, 7, true},
      {"the label", order_label.Left + 2, 496, 7, false},
      {"a closable line within 4 px", 100, 504, 7, false},
      {"a closable line 5 px off", 100, 505.5, std::nullopt, false},
      {"a leg without close box by its label", leg_label.Left + 1, 475, -1, false},
      {"a leg without close box by its line", 100, 475, std::nullopt, false},
      {"a line without key by its line", 100, 450, std::nullopt, false},
      {"right of the axis", kRight + 1, 500, std::nullopt, false},
      {"left of the chart", -1, 500, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::optional<TradingLineHit> hit =
        TradingLineHits::At(lines, kPriceToY, kRight, c.x, c.y);
    ASSERT_EQ(hit.has_value(), c.key.has_value()) << c.name;
    if (!hit) continue;
    EXPECT_EQ(hit->Line.Key(), c.key) << c.name;
    EXPECT_EQ(hit->CloseBox, c.close_box) << c.name;
  }
  // A line without key is still hit on its label, only never dragged.
  const std::optional<TradingLineHit> label_only = TradingLineHits::At(
      lines, kPriceToY, kRight, Geometry::LabelBox(position, 450, kRight).Left + 1, 450);
  ASSERT_TRUE(label_only.has_value());
  EXPECT_FALSE(label_only->Line.Key().has_value());
}

// The position's label keeps its place on its line; an order whose label would lie on it moves
// up or down beside it, away from the position's middle, and is hit where it is drawn.
TEST(TradingLineGeometryTest, ALabelThatWouldLieOnAnEarlierOneMovesBesideIt) {
  TradingLine position;
  position.Price = 50;  // y 500
  position.Label = "Posici\u00f3n";
  position.Badge = "+1  PnL +$12.50 (+1 t)";
  position.Closable = true;
  const TradingLine above = OrderLine(50.25, 8, "Sell stop 1 @ 50.25");   // y 497.5
  const TradingLine below = OrderLine(49.75, 9, "Sell limit 1 @ 49.75");  // y 502.5
  const std::vector<TradingLine> lines{position, above, below};

  const std::vector<Geometry::PlacedLine> placed = Geometry::Place(lines, kPriceToY, kRight);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].Label, Geometry::LabelBox(position, 500, kRight));
  EXPECT_EQ(placed[0].Text, Geometry::Text(position));
  // 2 px above the position's label (489) and 2 px below it (511).
  EXPECT_EQ(placed[1].Label, Geometry::LabelBox(above, 489 - 2 - 11, kRight));
  EXPECT_EQ(placed[2].Label, Geometry::LabelBox(below, 511 + 2 + 11, kRight));

  const auto hit = [&](double x, double y) {
    return TradingLineHits::At(lines, kPriceToY, kRight, x, y);
  };
  ASSERT_TRUE(hit(placed[1].Label.Left + 2, placed[1].Label.Top + 1));
  EXPECT_EQ(hit(placed[1].Label.Left + 2, placed[1].Label.Top + 1)->Line.Key(), 8);
  EXPECT_TRUE(hit(placed[1].Label.Right(), placed[1].Label.Top + 1)->CloseBox);
  // Where the stop's label would have covered the position's, the position is hit.
  const ChartRect natural = Geometry::LabelBox(above, 497.5, kRight);
  ASSERT_TRUE(hit(natural.Right() - 1, 495));
  EXPECT_FALSE(hit(natural.Right() - 1, 495)->Line.Key().has_value());
  EXPECT_EQ(hit(placed[2].Label.Left + 2, placed[2].Label.Bottom() - 1)->Line.Key(), 9);
}

// A label wider than the room left of the axis leaves out its badge, then the end of its text.
TEST(TradingLineGeometryTest, ALabelTooWideForTheChartShortens) {
  TradingLine line = OrderLine(50, 7, "Sell limit 1 @ 6700.50");  // 22 units
  line.Badge = "Objetivo +$25.00 (+2 t)";
  const auto place = [&](double right) { return Geometry::Place({&line, 1}, kPriceToY, right)[0]; };
  EXPECT_EQ(place(800).Text, "Sell limit 1 @ 6700.50  Objetivo +$25.00 (+2 t)");
  // Without the badge: 22 x 7.6 + 18 + 24 = 209.2, and the 6 px gap to the axis.
  EXPECT_EQ(place(216).Text, "Sell limit 1 @ 6700.50");
  // 21 units with the ellipsis: 21 x 7.6 + 18 + 24 = 201.6, from x 7.4.
  EXPECT_EQ(place(215).Text, "Sell limit 1 @ 6700.\u2026");
  EXPECT_EQ(place(215).Label, (ChartRect{215 - 6 - 201.6, 489, 201.6, 22}));
}

TEST(TradingLineGeometryTest, ChipAtTakesLinesInOrderAndEachLinesChipsFromTheLast) {
  TradingLine first = OrderLine(50, 7, "Buy limit 1 @ 50");
  first.Chips = std::vector<TradingChip>{{"TP", BracketHelpers::LegLineId(7, "TP"), "#3ddc6f"},
                                         {"SL", BracketHelpers::LegLineId(7, "SL"), "#ff3b3b"}};
  TradingLine second = OrderLine(50, 8, "Buy limit 1 @ 50");
  second.Chips = std::vector<TradingChip>{{"SL", BracketHelpers::LegLineId(8, "SL"), "#ff3b3b"}};
  const std::vector<TradingLine> lines{first, second};
  const std::vector<Geometry::ChipBox> boxes = Geometry::ChipBoxes(first, 500, kRight);

  const auto stop =
      TradingLineHits::ChipAt(lines, kPriceToY, kRight, boxes[0].Box.Left, boxes[0].Box.Bottom());
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->LineId,
            BracketHelpers::LegLineId(7, "SL"));  // the first line's, not the second's
  const auto target = TradingLineHits::ChipAt(lines, kPriceToY, kRight, boxes[1].Box.Left + 1, 500);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->Leg, "TP");
  EXPECT_FALSE(TradingLineHits::ChipAt(lines, kPriceToY, kRight, boxes[1].Box.Left - 3, 500));
  EXPECT_FALSE(TradingLineHits::ChipAt(lines, kPriceToY, kRight, boxes[0].Box.Left, 512));
}

}  // namespace
}  // namespace vc::core
