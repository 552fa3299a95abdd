/*
 * Checks when a price alarm goes off as prices arrive one after another. Check compares the price
 * with each drawing at the given time, remembers whether it was near or far, and returns the
 * drawings that went from far to near since the previous call. The order of calls therefore
 * matters, and most tests begin with a check that only sets the starting state. Results are
 * compared as pointers, so the very objects passed in must come back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/drawings/DrawingEdits.h"
#include "core/drawings/LineAlarmWatch.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr int32_t kDistance = 2;  // ticks: near within 0.5

// The two flags are parameters because a drawing with its alarm off or already fired is not
// watched.
DrawingPtr Make(DrawingKind kind, std::vector<DrawingPoint> points, bool alarm = true,
                bool fired = false) {
  auto drawing = std::make_shared<Drawing>();
  drawing->Kind = kind;
  drawing->Points = MakePointList(std::move(points));
  drawing->Alarm = alarm;
  drawing->AlarmFired = fired;
  return drawing;
}

DrawingPtr LineAt(double price) { return Make(DrawingKind::HorizontalLine, {{0, price}}); }

using Fired = std::vector<DrawingPtr>;

TEST(LineAlarmWatchTest, ALineFiresOnlyOnTheChangeFromFarToNear) {
  const DrawingPtr line = LineAt(5000);
  const std::vector<DrawingPtr> drawings{line};
  LineAlarmWatch watch;
  // The first check only learns the state, even with the price on the line.
  EXPECT_EQ(watch.Check(drawings, 5000, 0, kTick, kDistance), Fired{});
  EXPECT_EQ(watch.Check(drawings, 5002, 0, kTick, kDistance), Fired{});
  // The limit is inclusive: 0.5 away is exactly 2 ticks of 0.25. The previous price, 5002, was
  // far, so this is an approach.
  EXPECT_EQ(watch.Check(drawings, 5000.5, 0, kTick, kDistance), Fired{line});
  EXPECT_EQ(watch.Check(drawings, 5000.25, 0, kTick, kDistance), Fired{});
  EXPECT_EQ(watch.Check(drawings, 4999.5, 0, kTick, kDistance), Fired{});
  // 0.75 away counts as far, so the next check fires again. Check returns the drawing without
  // marking it as fired; a marked one would stay quiet.
  EXPECT_EQ(watch.Check(drawings, 4999.25, 0, kTick, kDistance), Fired{});
  EXPECT_EQ(watch.Check(drawings, 4999.5, 0, kTick, kDistance), Fired{line});
}

TEST(LineAlarmWatchTest, WithDistanceZeroOnlyTheExactPriceIsNear) {
  const std::vector<DrawingPtr> drawings{LineAt(5000)};
  LineAlarmWatch watch;
  watch.Check(drawings, 5000.25, 0, kTick, 0);
  // Half a tick away, at 5000.125, is still far when the distance is 0.
  EXPECT_EQ(watch.Check(drawings, 5000.25 - kTick / 2, 0, kTick, 0), Fired{});
  EXPECT_EQ(watch.Check(drawings, 5000, 0, kTick, 0), drawings);
}

TEST(LineAlarmWatchTest, ARectangleFiresOncePerApproachOfItsBand) {
  const std::vector<DrawingPtr> drawings{Make(DrawingKind::Rectangle, {{0, 5010}, {100, 5000}})};
  LineAlarmWatch watch;
  watch.Check(drawings, 5020, 0, kTick, kDistance);
  EXPECT_EQ(watch.Check(drawings, 5010.5, 0, kTick, kDistance), drawings);
  // 4999.75 is already outside the band but only 0.25 below it, so the drawing has stayed near
  // throughout.
  for (double inside : {5008.0, 5003.0, 5000.0, 4999.75}) {
    EXPECT_EQ(watch.Check(drawings, inside, 0, kTick, kDistance), Fired{}) << inside;
  }
  // Leaving by 10 makes it far again, and the approach from below can fire.
  watch.Check(drawings, 4990, 0, kTick, kDistance);
  EXPECT_EQ(watch.Check(drawings, 4999.5, 0, kTick, kDistance), drawings);
}

TEST(LineAlarmWatchTest, ATrendLineIsWatchedAlongItsExtension) {
  // From 5000 at t = 0 to 5010 at t = 100: 5030 at t = 300, after its end point.
  const std::vector<DrawingPtr> drawings{Make(DrawingKind::TrendLine, {{0, 5000}, {100, 5010}})};
  LineAlarmWatch watch;
  // At time 0 the line is at 5000, 30 away. In the next check the price is the same and only the
  // time moves, which brings the line to it.
  watch.Check(drawings, 5030, 0, kTick, kDistance);
  EXPECT_EQ(watch.Check(drawings, 5030, 300, kTick, kDistance), drawings);
}

TEST(LineAlarmWatchTest, AQuietDrawingKeepsNoStateAndItsReArmedCopyLearnsFirst) {
  const DrawingPtr off = Make(DrawingKind::HorizontalLine, {{0, 5000}}, false);
  const DrawingPtr fired = Make(DrawingKind::HorizontalLine, {{0, 5000}}, true, true);
  const DrawingPtr fib = Make(DrawingKind::FibRetracement, {{0, 4000}, {1, 6000}});
  // Three reasons to be quiet: alarm switched off, alarm already fired, and a kind that has no
  // alarm.
  const std::vector<DrawingPtr> quiet{off, fired, fib};
  LineAlarmWatch watch;
  for (double price : {5100.0, 5000.0, 5100.0, 5000.0}) {
    EXPECT_EQ(watch.Check(quiet, price, 0, kTick, kDistance), Fired{});
  }
  EXPECT_EQ(watch.TrackedCount(), 0u);

  // Re-armed in the style dialog and moved: new objects.
  const std::vector<DrawingPtr> rearmed{DrawingEdits::Apply(*off, off->Style, "", true),
                                        fired->WithPoints(fired->Points)};
  // The price is on both lines, but the copies are unknown to the watch, so this check only learns
  // that they are near. They must go far, at 5100, before they can fire.
  EXPECT_EQ(watch.Check(rearmed, 5000, 0, kTick, kDistance), Fired{});
  EXPECT_EQ(watch.Check(rearmed, 5100, 0, kTick, kDistance), Fired{});
  EXPECT_EQ(watch.Check(rearmed, 5000, 0, kTick, kDistance), rearmed);
}

TEST(LineAlarmWatchTest, DrawingsNearInOneCheckFireTogetherInDrawingOrder) {
  const std::vector<DrawingPtr> drawings{LineAt(5001), LineAt(6000), LineAt(5000),
                                         Make(DrawingKind::HorizontalRay, {{0, 4999.5}})};
  LineAlarmWatch watch;
  // The nearest line, 4999.5, is 9.5 away, so all four start as far.
  watch.Check(drawings, 4990, 0, kTick, kDistance);
  // Four ticks make a limit of 1: the distances are 0.5, 999.5, 0.5 and exactly 1, so only the
  // line at 6000 is left out.
  EXPECT_EQ(watch.Check(drawings, 5000.5, 0, kTick, 4),
            (Fired{drawings[0], drawings[2], drawings[3]}));
}

TEST(LineAlarmWatchTest, ItForgetsDrawingsThatAreGoneOnceItHoldsTooMany) {
  LineAlarmWatch watch;
  std::vector<DrawingPtr> kept{LineAt(5000), LineAt(5001)};
  // Without forgetting, 40 rounds would leave 42 drawings tracked, well over the bound of 4 * 3 +
  // 16 = 28.
  for (int round = 0; round < 40; ++round) {
    // Each round the chart shows the two kept lines and one edited copy of a new line.
    std::vector<DrawingPtr> drawings = kept;
    drawings.push_back(LineAt(4000 + round));
    watch.Check(drawings, 4500, 0, kTick, kDistance);
    EXPECT_LE(watch.TrackedCount(), 4 * drawings.size() + 16) << round;
  }
  // The kept lines' state survived the clean-ups: they still fire on their approach.
  EXPECT_EQ(watch.Check(kept, 5000.5, 0, kTick, kDistance), kept);
}

}  // namespace
}  // namespace vc::core
