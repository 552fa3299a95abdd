/*
 * Checks that each CRT setup is announced once per status, even though the whole result list is
 * handed over again with every publication. Fresh is tested with a set owned by the caller, and
 * the tracker's NewPending and NewConfirmed are then fed successive lists. IgnoreCurrent marks
 * what is already there as seen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/structure/CrtSetupTracker.h"

namespace vc::core {
namespace {

// Prices are the same throughout, so setups can be told apart only by their times and status.
CrtResult Result(double sweep_time, CrtStatus status) {
  return CrtResult{.Direction = 1,
                   .Status = status,
                   .RangeTime = sweep_time - 60,
                   .RangeHigh = 110,
                   .RangeLow = 100,
                   .SweepTime = sweep_time,
                   .EntryLevel = 103,
                   .StopLevel = 97.75,
                   .TargetLevel = 110,
                   .EndTime = sweep_time};
}

TEST(CrtSetupTrackerTest, FreshReturnsEachSetupOfTheStatusOnce) {
  const std::vector<CrtResult> results = {Result(60, CrtStatus::Pending),
                                          Result(120, CrtStatus::Invalidated),
                                          Result(180, CrtStatus::Pending)};
  CrtSetupTracker::SeenSet seen;
  // The call also adds what it returns to `seen`, which is why the same call comes back empty
  // afterwards.
  EXPECT_EQ(CrtSetupTracker::Fresh(results, CrtStatus::Pending, seen),
            (std::vector<CrtResult>{results[0], results[2]}));
  EXPECT_TRUE(CrtSetupTracker::Fresh(results, CrtStatus::Pending, seen).empty());
}

TEST(CrtSetupTrackerTest, APendingSetupThatConfirmsIsReportedOnceForEach) {
  CrtSetupTracker tracker;
  const std::vector<CrtResult> pending = {Result(60, CrtStatus::Pending)};
  CrtResult entered = Result(60, CrtStatus::Confirmed);
  entered.EntryTime = 120;
  entered.EndTime = 180;  // the same setup a publication later
  const std::vector<CrtResult> confirmed = {entered};

  EXPECT_EQ(tracker.NewPending(pending), pending);
  // Asking for confirmed setups must not mark the pending one as seen, or its confirmation below
  // would be lost.
  EXPECT_TRUE(tracker.NewConfirmed(pending).empty());
  EXPECT_TRUE(tracker.NewPending(confirmed).empty());
  // Entry and end time differ from the earlier publication, yet it is still one setup: pending and
  // confirmed are each reported once.
  EXPECT_EQ(tracker.NewConfirmed(confirmed), confirmed);
  EXPECT_TRUE(tracker.NewConfirmed(confirmed).empty());
}

TEST(CrtSetupTrackerTest, IgnoreCurrentSilencesTheSetupsAlreadyOnTheChart) {
  CrtSetupTracker tracker;
  const std::vector<CrtResult> current = {Result(60, CrtStatus::Pending),
                                          Result(120, CrtStatus::Confirmed)};
  tracker.IgnoreCurrent(current);
  EXPECT_TRUE(tracker.NewPending(current).empty());
  EXPECT_TRUE(tracker.NewConfirmed(current).empty());
  const std::vector<CrtResult> later = {Result(60, CrtStatus::Confirmed),
                                        Result(240, CrtStatus::Pending)};
  // Setup 60 was silenced as pending only, so its later confirmation is still news.
  EXPECT_EQ(tracker.NewConfirmed(later), (std::vector<CrtResult>{later[0]}));
  EXPECT_EQ(tracker.NewPending(later), (std::vector<CrtResult>{later[1]}));
}

}  // namespace
}  // namespace vc::core
