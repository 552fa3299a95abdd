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
  // An order line at y 500, a plan leg without close box at y 480, a position line without a key
  // at y 460, and a later order line whose label overlaps the first one's.
  TradingLine order = OrderLine(50, 7, "Buy limit 1 @ 50");
  TradingLine leg;
  leg.Price = 52;
  leg.Label = "SL";
  leg.PlanOrderId = 0;
  leg.PlanLeg = "SL";
  TradingLine position;
  position.Price = 54;
  position.Label = "Posici\u00f3n";
  position.Closable = true;
  TradingLine later = OrderLine(50.5, 8, "Sell stop 1 @ 50.5");
  const std::vector<TradingLine> lines{order, leg, position, later};

  const ChartRect order_label = Geometry::LabelBox(order, 500, kRight);
  const ChartRect leg_label = Geometry::LabelBox(leg, 480, kRight);
  const ChartRect later_label = Geometry::LabelBox(later, 495, kRight);
  struct Case {
    const char* name;
    double x;
    double y;
    std::optional<int64_t> key;  // of the line hit; none for no hit
    bool close_box;
  };
  const Case cases[] = {
      {"the close box, edges included", order_label.Right(), 500, 8, true},
      {"overlapping labels: the later line", order_label.Left + 2, 496, 8, false},
      {"the first line's label below the overlap", order_label.Left + 2, 510, 7, false},
      {"the first line's close box below the overlap", order_label.Right() - 1, 510, 7, true},
      {"a closable line within 4 px", 100, 504, 7, false},
      {"a closable line 5 px off", 100, 505.5, std::nullopt, false},
      {"a leg without close box by its label", leg_label.Left + 1, 480, -1, false},
      {"a leg without close box by its line", 100, 480, std::nullopt, false},
      {"a line without key by its line", 100, 460, std::nullopt, false},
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
  EXPECT_EQ(later_label.Top, 484);  // the overlap case above really overlaps
  // A line without key is still hit on its label, only never dragged.
  const std::optional<TradingLineHit> label_only = TradingLineHits::At(
      lines, kPriceToY, kRight, Geometry::LabelBox(position, 460, kRight).Left + 1, 460);
  ASSERT_TRUE(label_only.has_value());
  EXPECT_FALSE(label_only->Line.Key().has_value());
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
