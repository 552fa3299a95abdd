/*
 * Feeds a click counter with presses at given points and times and compares the series count it
 * returns for each, then checks which counts pass as double clicks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VelmorinCharts.App/chart/ClickCounter.h"

namespace vc::app {
namespace {

struct PressAt {
  QPointF Point;
  uint64_t Time = 0;
};

struct ClickCase {
  const char* Name;
  std::vector<PressAt> Presses;
  std::vector<int32_t> Counts;
};

TEST(ClickCounterTest, CountsPressesCloseInTimeAndPlaceAsOneSeries) {
  constexpr int32_t kInterval = 400;
  // Time runs from the previous press: the fourth press comes 900 ms after the first but 400 after
  // the third, so it still counts. An offset of 4 pixels is accepted and one of 5 is not.
  const std::vector<ClickCase> cases = {
      {"single", {{{10, 10}, 1000}}, {1}},
      {"triple and fourth",
       {{{10, 10}, 1000}, {{11, 9}, 1200}, {{12, 10}, 1500}, {{10, 14}, 1900}},
       {1, 2, 3, 4}},
      {"too slow", {{{10, 10}, 1000}, {{10, 10}, 1401}}, {1, 1}},
      {"exactly the interval", {{{10, 10}, 1000}, {{10, 10}, 1400}}, {1, 2}},
      {"too far", {{{10, 10}, 1000}, {{15, 10}, 1100}}, {1, 1}},
      {"a series restarts after a pause",
       {{{10, 10}, 1000}, {{10, 10}, 1100}, {{10, 10}, 2000}, {{10, 10}, 2100}},
       {1, 2, 1, 2}},
      {"a clock going back starts over", {{{10, 10}, 1000}, {{10, 10}, 900}}, {1, 1}},
  };
  for (const ClickCase& each : cases) {
    // The counter remembers earlier presses, so each case needs its own.
    ClickCounter counter;
    std::vector<int32_t> counts;
    for (const PressAt& press : each.Presses) {
      counts.push_back(counter.Press(press.Point, press.Time, kInterval));
    }
    EXPECT_EQ(counts, each.Counts) << each.Name;
  }
}

TEST(ClickCounterTest, EvenMultiplesAreDoubleClicks) {
  EXPECT_FALSE(ClickCounter::IsEvenMultiple(1));
  EXPECT_TRUE(ClickCounter::IsEvenMultiple(2));
  EXPECT_FALSE(ClickCounter::IsEvenMultiple(3));
  // A fourth quick click completes a second double click.
  EXPECT_TRUE(ClickCounter::IsEvenMultiple(4));
  EXPECT_TRUE(ClickCounter::IsEvenMultiple(6));
}

}  // namespace
}  // namespace vc::app
