/*
 * Checks the loading animation as a function of elapsed seconds: At gives the head square and its
 * direction, and Alpha gives a square's opacity, or nothing when it is unlit. The cases pin a full
 * cycle of 2.6 seconds, 1.3 each way, and the start of its repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "VelmorinCharts.App/shell/LoadingBar.h"

namespace vc::app {
namespace {

// Square -> alpha of every lit square.
std::map<int, int> Lit(double seconds) {
  // Unlit squares stay out of the map, so comparing maps also catches a square lit by mistake.
  std::map<int, int> lit;
  const LoadingBar::State state = LoadingBar::At(seconds);
  for (int i = 0; i < LoadingBar::Squares; ++i) {
    if (const auto alpha = LoadingBar::Alpha(state, i)) lit[i] = *alpha;
  }
  return lit;
}

TEST(LoadingBarTest, TheHeadSweepsRightThenLeftWithItsTrailBehind) {
  struct Case {
    double seconds;
    LoadingBar::State state;
    std::map<int, int> lit;
  };
  // The head covers 15 steps in 1.3 s. At 1.5 s it is 0.2 s into the way back: 15 - 0.2 / 1.3 * 15
  // = 12.7, rounded to 13, with the trail on 14 and 15.
  const Case cases[] = {
      {0.0, {0, true}, {{0, 255}}},
      // 7.5 rounds to the even 8.
      {0.65, {8, true}, {{8, 255}, {7, 207}, {6, 159}, {5, 112}}},
      {1.3, {15, true}, {{15, 255}, {14, 207}, {13, 159}, {12, 112}}},
      // Turning back: the trail lies to the right, past the bar's end.
      {1.3 + 1e-9, {15, false}, {{15, 255}}},
      {1.5, {13, false}, {{13, 255}, {14, 207}, {15, 159}}},
      {2.6, {0, true}, {{0, 255}}},
      {2.6 + 0.65, {8, true}, {{8, 255}, {7, 207}, {6, 159}, {5, 112}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadingBar::At(c.seconds), c.state) << c.seconds;
    EXPECT_EQ(Lit(c.seconds), c.lit) << c.seconds;
  }
}

TEST(LoadingBarTest, AClockThatIsNoTimeStartsAtTheLeft) {
  // A negative, NaN or infinite time has no place in the cycle, so it must fall back to the first
  // state.
  for (const double seconds : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(LoadingBar::At(seconds), (LoadingBar::State{0, true})) << seconds;
  }
}

}  // namespace
}  // namespace vc::app
