/*
 * Checks the estimated progress of a load and the state that decides when its cover may go.
 * Fraction is a pure function of stage and elapsed time. LoadingState is stateful: Cover arms it,
 * and the first DataArrived call that qualifies, or Release, disarms it. Publications may come
 * from several threads, yet one alone may end a cover.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/chart/LoadProgress.h"
#include "core/chart/LoadingState.h"

namespace vc::core {
namespace {

// The curve is floor + span x (1 - exp(-t / constant)), with constants 3, 2 and 8 for stages 0, 1
// and 2. Each ceiling is the next stage's floor, so progress doesn't fall back when the stage
// advances.
TEST(LoadProgressTest, EachStageRisesFromItsFloorTowardsItsCeiling) {
  EXPECT_DOUBLE_EQ(LoadProgress::Fraction(0, 0), 0);
  EXPECT_DOUBLE_EQ(LoadProgress::Fraction(1, 0), 0.15);
  EXPECT_DOUBLE_EQ(LoadProgress::Fraction(2, 0), 0.35);
  // After one time constant: 35 % + 60 % x (1 - 1/e), about 73 %.
  EXPECT_NEAR(LoadProgress::Fraction(2, 8), 0.35 + 0.6 * (1 - std::exp(-1.0)), 1e-12);
  EXPECT_NEAR(LoadProgress::Fraction(2, 8), 0.729, 0.001);
  EXPECT_NEAR(LoadProgress::Fraction(0, 3), 0.15 * (1 - std::exp(-1.0)), 1e-12);
  EXPECT_NEAR(LoadProgress::Fraction(1, 2), 0.15 + 0.2 * (1 - std::exp(-1.0)), 1e-12);
  // Any other stage counts as the history download; a clock before the start as its start.
  EXPECT_DOUBLE_EQ(LoadProgress::Fraction(7, 8), LoadProgress::Fraction(2, 8));
  EXPECT_DOUBLE_EQ(LoadProgress::Fraction(1, -5), 0.15);
  EXPECT_DOUBLE_EQ(LoadProgress::Fraction(1, std::nan("")), 0.15);
  // At 1e9 the exponential vanishes and the ceiling itself is reached, hence LE and not LT.
  for (const double t : {60.0, 600.0, 1e9}) {
    EXPECT_LE(LoadProgress::Fraction(2, t), 0.95) << t;
    EXPECT_LE(LoadProgress::Fraction(0, t), 0.15) << t;
  }
}

TEST(LoadingStateTest, WithoutABaselineTheFirstPublicationWithCandlesIsTheAwaitedOne) {
  LoadingState state;
  EXPECT_EQ(state.Title(), "Cargando...");
  EXPECT_FALSE(state.DataArrived(5, 0));  // not covering
  EXPECT_FALSE(state.Cover("Generando datos simulados\u2026", "ES", std::nullopt));
  EXPECT_EQ(state.Detail(), "ES");
  // An empty publication leaves the cover up, even with a load number of 9.
  EXPECT_FALSE(state.DataArrived(0, 9));
  EXPECT_TRUE(state.IsCovering());
  EXPECT_TRUE(state.DataArrived(1, 0));
  EXPECT_FALSE(state.IsCovering());
  EXPECT_FALSE(state.DataArrived(2, 0));
}

TEST(LoadingStateTest, WithABaselineOnlyALaterHistoryLoadCounts) {
  LoadingState state;
  state.Cover("Cargando datos\u2026", "NQ", 3);
  // The load number must exceed the baseline: 500 candles at 3 are still the old history.
  EXPECT_FALSE(state.DataArrived(500, 3));
  EXPECT_TRUE(state.DataArrived(500, 4));
  EXPECT_FALSE(state.DataArrived(500, 5));

  // Covering again while covered says so and takes the new baseline.
  EXPECT_FALSE(state.Cover("Recargando velas\u2026", "NQ", 5));
  EXPECT_TRUE(state.Cover("Recargando velas\u2026", "NQ", 6));
  EXPECT_FALSE(state.DataArrived(500, 6));
  // Release drops the cover without data, so load 7, though above baseline 6, is no longer
  // accepted.
  state.Release();
  EXPECT_FALSE(state.DataArrived(500, 7));
}

TEST(LoadingStateTest, OnePublicationIsAcceptedWhenSeveralRace) {
  for (int round = 0; round < 50; ++round) {
    LoadingState state;
    state.Cover("Cargando datos\u2026", "ES", std::nullopt);
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        // k = 0 never qualifies, but the other 19 values do in each of 4 threads: 76 candidates
        // for one acceptance. Testing and clearing the cover must therefore be one atomic step.
        for (int k = 0; k < 20; ++k) accepted += state.DataArrived(k, 0) ? 1 : 0;
      });
    }
    // Reads the title while the publishers may still be running.
    state.Title();
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(accepted.load(), 1) << round;
  }
}

}  // namespace
}  // namespace vc::core
