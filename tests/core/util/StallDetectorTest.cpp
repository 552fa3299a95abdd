/*
 * Steps a stall detector through time with a clock read from a local variable, so the checks need
 * no sleeping. A stall is reported once the threshold has passed since the last heartbeat, and the
 * next heartbeat tells its length.
 */
#include <gtest/gtest.h>

#include "core/util/StallDetector.h"

namespace vc::core {
namespace {

TEST(StallDetector, ReportsAStallOnceAndTellsItsLengthAtTheNextHeartbeat) {
  double now = 100.0;
  StallDetector detector(0.7, [&now] { return now; });
  EXPECT_DOUBLE_EQ(detector.StallSeconds(), 0.7);

  now = 100.5;
  EXPECT_FALSE(detector.ShouldReport());
  now = 100.7;
  EXPECT_TRUE(detector.ShouldReport());
  for (double t : {101.0, 102.0, 103.0}) {
    now = t;
    EXPECT_FALSE(detector.ShouldReport()) << t;
  }
  const auto [stalled, seconds] = detector.Heartbeat();
  EXPECT_TRUE(stalled);
  // The length runs from construction at 100.0 to this heartbeat at 103.0, not from the report at
  // 100.7.
  EXPECT_DOUBLE_EQ(seconds, 3.0);

  // A fresh heartbeat starts over: no stall, and the next one is reported again.
  now = 103.5;
  EXPECT_FALSE(detector.ShouldReport());
  EXPECT_EQ(detector.Heartbeat(), (std::pair{false, 0.0}));
  // 0.8 s after the heartbeat at 103.5, so past 0.7 again.
  now = 104.3;
  EXPECT_TRUE(detector.ShouldReport());
}

TEST(StallDetector, HeartbeatsWithoutAReportedStallReportNothing) {
  double now = 0.0;
  StallDetector detector(0.7, [&now] { return now; });
  now = 5.0;  // long gap, but nobody checked
  EXPECT_EQ(detector.Heartbeat(), (std::pair{false, 0.0}));
}

TEST(StallDetector, DefaultClockRuns) {
  StallDetector detector(1000.0);
  EXPECT_FALSE(detector.ShouldReport());
  EXPECT_FALSE(detector.Heartbeat().first);
}

}  // namespace
}  // namespace vc::core
