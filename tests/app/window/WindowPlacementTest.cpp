/*
 * Checks the arithmetic that turns two lengths into a stored share and the rule that brings a lost
 * window back into view. Both are tried on plain numbers and rectangles, so no real display is
 * involved. KeepOnScreen runs once for each PlacementCase, and the name of a failing case is
 * printed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/window/WindowPlacement.h"

namespace vc::app {
namespace {

// The share is first / (first + second), rounded to four decimals: 1 / 3 gives 0.3333. Two zero
// lengths, a negative one or a NaN give 0 in place of a meaningless quotient.
TEST(WindowSplitTest, ShareOfTheFirstLength) {
  EXPECT_EQ(SplitOf(0, 0), 0);
  EXPECT_EQ(SplitOf(1, 2), 0.3333);
  EXPECT_EQ(SplitOf(2, 1), 0.6667);
  EXPECT_EQ(SplitOf(-3, 1), 0);
  EXPECT_EQ(SplitOf(std::numeric_limits<double>::quiet_NaN(), 1), 0);
  // 1/32 = 0.03125 is a tie at the fourth decimal: it goes to the even neighbour.
  EXPECT_EQ(SplitOf(1, 31), 0.0312);
}

const ScreenArea kScreen{QRect(0, 0, 1920, 1040), 1.0, true};

struct PlacementCase {
  const char* name;
  QRect window;
  std::vector<ScreenArea> screens;
  // Empty when the window stays where it is, and also when there is no screen to move it to.
  std::optional<Placement> expected;
};

class KeepOnScreenTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(KeepOnScreenTest, MovesOnlyWindowsThatCannotBeSeen) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(KeepOnScreen(c.window, c.screens), c.expected) << c.name;
}

// At x 1670 and y 950 the window shows 1920 - 1670 = 250 by 1040 - 950 = 90; at 1720 and 940 it
// shows 200 by 100, which is enough. A moved window is centred: (1920 - 800) / 2 = 560 and (1040 -
// 600) / 2 = 220. One that is too large is cut to leave 20 on each side: 1536 - 40 = 1496. At
// scale 1.25 a visible 160 by 80 counts as 200 by 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeepOnScreenTest,
    ::testing::Values(PlacementCase{"overlap 250 x 90 is too low",
                                    QRect(1670, 950, 800, 600),
                                    {kScreen},
                                    Placement{QPoint(560, 220), QSize(800, 600)}},
                      PlacementCase{
                          "overlap 200 x 100 stays", QRect(1720, 940, 800, 600), {kScreen}, {}},
                      PlacementCase{"parked at -32000 always moves",
                                    QRect(-32000, 10, 800, 600),
                                    {ScreenArea{QRect(-32100, 0, 1920, 1040), 1.0, false}, kScreen},
                                    Placement{QPoint(560, 220), QSize(800, 600)}},
                      PlacementCase{"1920 x 1040 at 1.25 gives 1496 x 792",
                                    QRect(5000, 5000, 1600, 900),
                                    {ScreenArea{QRect(0, 0, 1536, 832), 1.25, true}},
                                    Placement{QPoint(20, 20), QSize(1496, 792)}},
                      PlacementCase{"overlap counted in screen pixels",
                                    QRect(1376, 752, 800, 600),
                                    {ScreenArea{QRect(0, 0, 1536, 832), 1.25, true}},
                                    {}},
                      PlacementCase{"second screen keeps the window",
                                    QRect(2000, 100, 800, 600),
                                    {kScreen, ScreenArea{QRect(1920, 0, 1920, 1040), 1.0, false}},
                                    {}},
                      PlacementCase{"primary screen is the target",
                                    QRect(9000, 9000, 800, 600),
                                    {ScreenArea{QRect(-1920, 0, 1920, 1040), 1.0, false}, kScreen},
                                    Placement{QPoint(560, 220), QSize(800, 600)}},
                      PlacementCase{"first screen without a primary",
                                    QRect(9000, 9000, 800, 600),
                                    {ScreenArea{QRect(-1920, 0, 1920, 1040), 1.0, false}},
                                    Placement{QPoint(-1360, 220), QSize(800, 600)}},
                      PlacementCase{"no screen", QRect(9000, 9000, 800, 600), {}, {}}));

}  // namespace
}  // namespace vc::app
