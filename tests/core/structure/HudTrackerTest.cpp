#include <gtest/gtest.h>

#include <vector>

#include "core/structure/HudTracker.h"

namespace vc::core {
namespace {

TEST(HudTrackerTest, HigherTimeframesAreTheNextTwoOfTheLadder) {
  const std::vector<std::pair<const Timeframe*, std::vector<const Timeframe*>>> cases = {
      {&Timeframes::M1, {&Timeframes::M5, &Timeframes::M15}},
      {&Timeframes::M3, {&Timeframes::M5, &Timeframes::M15}},
      {&Timeframes::M5, {&Timeframes::M15, &Timeframes::H1}},
      {&Timeframes::M30, {&Timeframes::H1, &Timeframes::H4}},
      {&Timeframes::H8, {&Timeframes::D1, &Timeframes::W1}},
      {&Timeframes::D1, {&Timeframes::W1}},
      {&Timeframes::W1, {}},
  };
  for (const auto& [chart, higher] : cases) {
    EXPECT_EQ(HudTracker::HigherTimeframes(*chart), higher) << chart->Code;
  }
}

TEST(HudTrackerTest, SessionWarningInTheFiveMinutesBeforeAnOpen) {
  const QDate day(2025, 3, 12);
  EXPECT_TRUE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(8, 55, 0))));
  EXPECT_FALSE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(8, 54, 59))));
  EXPECT_FALSE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(9, 0, 0))));
  EXPECT_TRUE(HudTracker::SessionOpenApproaching(QDateTime(day, QTime(15, 29, 0))));
}

TEST(HudTrackerTest, SnapshotLabelsTheTimeframesAndConvertsTheClosedProfit) {
  HudTracker tracker(Timeframes::M5, 0.25, 12.5);
  const HudSnapshot snapshot = tracker.Snapshot(QDateTime(QDate(2025, 3, 12), QTime(12, 0)), 2.0);
  EXPECT_EQ(*snapshot.Labels, (std::vector<std::string>{"M5", "M15", "H1"}));
  EXPECT_EQ(snapshot.Directions->size(), 3u);
  EXPECT_TRUE(snapshot.IsRanging());
  EXPECT_EQ(snapshot.ClosedPnlDollars, 100);
  EXPECT_FALSE(snapshot.SessionWarning);
  // The lists are shared, so two snapshots of an unchanged tracker are equal.
  EXPECT_EQ(snapshot, tracker.Snapshot(QDateTime(QDate(2025, 3, 12), QTime(12, 0)), 2.0));
  EXPECT_FALSE(HudTracker(Timeframes::M5, 0, 12.5).PointsToDollars(2.0));
}

}  // namespace
}  // namespace vc::core
