/*
 * Checks how a run of fills becomes a signed position, an average entry price and realized points.
 * A table pairs fills with the expected end state, and each row is replayed on a fresh book, so
 * nothing carries over between rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/trading/PositionBook.h"

namespace vc::core {
namespace {

struct FillStep {
  Side side;
  int32_t quantity;
  double price;
};

struct PositionCase {
  std::string name;
  std::vector<FillStep> fills;
  int32_t position;
  double average;
  double realized;
};

TEST(PositionBookTest, AppliesFills) {
  // Reversing 2 long at 100 with a sell of 3 at 104 realizes 2 * 4 = 8 on the closed part; the one
  // left over opens a short at 104, which becomes the new average.
  const PositionCase cases[] = {
      {"open long", {{Side::Buy, 2, 100}}, 2, 100, 0},
      {"add long", {{Side::Buy, 1, 100}, {Side::Buy, 3, 104}}, 4, 103, 0},
      {"partial close keeps the average", {{Side::Buy, 3, 100}, {Side::Sell, 1, 102}}, 2, 100, 2},
      {"close at a loss", {{Side::Buy, 2, 100}, {Side::Sell, 2, 99}}, 0, 0, -2},
      {"reverse long to short", {{Side::Buy, 2, 100}, {Side::Sell, 3, 104}}, -1, 104, 8},
      {"reverse short to long", {{Side::Sell, 1, 50}, {Side::Buy, 3, 49}}, 2, 49, 1},
      {"short covered at a loss", {{Side::Sell, 2, 50}, {Side::Buy, 1, 51}}, -1, 50, -1},
      {"realized adds up",
       {{Side::Buy, 1, 100}, {Side::Sell, 1, 101}, {Side::Sell, 2, 105}, {Side::Buy, 2, 103}},
       0,
       0,
       5},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    PositionBook book;
    for (const FillStep& fill : c.fills) book.Apply(fill.side, fill.quantity, fill.price);
    EXPECT_EQ(book.Position, c.position);
    EXPECT_DOUBLE_EQ(book.AveragePrice, c.average);
    EXPECT_DOUBLE_EQ(book.RealizedPoints, c.realized);
  }
}

TEST(PositionBookTest, IgnoresAFillOfNothing) {
  PositionBook book;
  book.Apply(Side::Buy, 0, 100);
  EXPECT_EQ(book, PositionBook{});
}

}  // namespace
}  // namespace vc::core
