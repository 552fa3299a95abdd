/*
 * Checks the gate that turns a stream of publications into single repaint requests. OnPublished
 * answers true when the caller must post a request, then false until RequestArrived opens the gate
 * again. While off screen it only remembers that something was missed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VelmorinCharts.App/chart/PublicationGate.h"

namespace vc::app {
namespace {

TEST(PublicationGateTest, OnlyOneRequestIsOnItsWayWhateverThePublicationRate) {
  PublicationGate gate;
  std::atomic<int> posts{0};
  std::vector<std::thread> engines;
  for (int engine = 0; engine < 4; ++engine) {
    engines.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        // Of the 1000 calls from four threads exactly one may win, so the check and the claim must
        // be one atomic step.
        if (gate.OnPublished()) ++posts;
      }
    });
  }
  for (std::thread& engine : engines) engine.join();
  EXPECT_EQ(posts.load(), 1);
  EXPECT_TRUE(gate.RepaintPending());

  gate.RequestArrived();
  EXPECT_TRUE(gate.OnPublished());
  EXPECT_FALSE(gate.OnPublished());
  EXPECT_FALSE(gate.MissedPublication());
}

TEST(PublicationGateTest, OffScreenPublicationsAreOnlyNoted) {
  PublicationGate gate;
  gate.SetOnScreen(false);
  EXPECT_FALSE(gate.OnPublished());
  EXPECT_FALSE(gate.OnPublished());
  EXPECT_FALSE(gate.RepaintPending());
  EXPECT_TRUE(gate.MissedPublication());

  gate.SetOnScreen(true);
  // Taking the note also clears it, so one return to the screen catches up only once.
  EXPECT_TRUE(gate.TakeMissedPublication());
  EXPECT_FALSE(gate.TakeMissedPublication());
  EXPECT_TRUE(gate.OnPublished());
}

}  // namespace
}  // namespace vc::app
