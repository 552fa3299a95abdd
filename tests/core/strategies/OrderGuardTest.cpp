/*
 * Checks the two limits on automatic orders: the guard, which rules on each placement from its own
 * memory of zones, candles, cancels and stops, and the capacity arithmetic, which is stateless. An
 * allowed placement keeps the guard busy until PlaceFinished, so the calls in a guard test depend
 * on their order. Times are in milliseconds and passed in, so nothing waits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/strategies/OrderCapacity.h"
#include "core/strategies/OrderGuard.h"

namespace vc::core {
namespace {

constexpr int64_t kNoon = 1'736'942'400'000;  // 2025-01-15 12:00:00.000 UTC

TEST(OrderGuardTest, TheFirstTestThatAppliesDecides) {
  const AutoStrategySettings settings;  // 6 live orders, 2 per candle, 750 ms after a cancel
  OrderGuard guard;
  // This uses up zone 1.11 and counts as the first of two placements on candle 10.
  EXPECT_EQ(guard.TryPlace(settings, 1.11, 10, 0, kNoon), GuardVerdict::Allowed);
  // In flight: busy for any zone, but a used zone is told first.
  EXPECT_EQ(guard.TryPlace(settings, 2.22, 10, 0, kNoon), GuardVerdict::Busy);
  EXPECT_EQ(guard.TryPlace(settings, 1.11, 10, 0, kNoon), GuardVerdict::ZoneAlreadyUsed);
  guard.PlaceFinished();
  EXPECT_EQ(guard.TryPlace(settings, 1.11, 10, 0, kNoon), GuardVerdict::ZoneAlreadyUsed);
  // At the live cap before the per-candle count is touched.
  EXPECT_EQ(guard.TryPlace(settings, 2.22, 10, 6, kNoon), GuardVerdict::MaxLiveOrders);
  EXPECT_EQ(guard.TryPlace(settings, 2.22, 10, 1, kNoon), GuardVerdict::Allowed);
  guard.PlaceFinished();
  EXPECT_EQ(guard.TryPlace(settings, 3.33, 10, 2, kNoon), GuardVerdict::MaxPerCandle);
  // A new candle starts a new count. Zone 3.33 is still free because a refused attempt does not
  // use it up.
  EXPECT_EQ(guard.TryPlace(settings, 3.33, 11, 2, kNoon), GuardVerdict::Allowed);
  guard.PlaceFinished();

  guard.NoteCancel(settings, kNoon);
  EXPECT_EQ(guard.TryPlace(settings, 4.44, 12, 0, kNoon + 700), GuardVerdict::CancelBlock);
  // The block is over at exactly 750 ms.
  EXPECT_EQ(guard.TryPlace(settings, 4.44, 12, 0, kNoon + 750), GuardVerdict::Allowed);
  guard.PlaceFinished();

  guard.EngageHardStop();
  EXPECT_TRUE(guard.HardStopped());
  // The stop is told ahead of the zone, although 1.11 was used; NewDay then lifts the stop and
  // also frees the zone.
  EXPECT_EQ(guard.TryPlace(settings, 1.11, 13, 0, kNoon + 1000), GuardVerdict::Stopped);
  guard.NewDay();
  EXPECT_FALSE(guard.HardStopped());
  EXPECT_EQ(guard.TryPlace(settings, 1.11, 13, 0, kNoon + 1000), GuardVerdict::Allowed);
}

TEST(OrderGuardTest, CancelAllRunsOncePerCandleAndBlocksPlacements) {
  AutoStrategySettings settings;
  settings.CancelRearmBlockMs = 0;
  OrderGuard guard;
  EXPECT_TRUE(guard.TryCancelAll(settings, 7, kNoon));
  EXPECT_FALSE(guard.TryCancelAll(settings, 7, kNoon));
  EXPECT_TRUE(guard.TryCancelAll(settings, 8, kNoon));
  EXPECT_EQ(guard.TryPlace(settings, 1, 8, 0, kNoon), GuardVerdict::Allowed);  // no block at 0
  // Candle 8 has had its cancel, so only a cleared memory lets it run again.
  guard.NewDay();
  EXPECT_TRUE(guard.TryCancelAll(settings, 8, kNoon));
}

TEST(OrderCapacityTest, FundsAndTheLiveCapLimitTheEntries) {
  const AutoStrategySettings settings;  // 6 live orders, 2000 $ a contract, 1 contract
  struct Case {
    std::optional<double> funds;
    int32_t live;
    int32_t additional;
  };
  // The result is the smaller of the free live slots and the contracts the funds cover, never
  // below 0. With 5000 and 2 live, 4 slots are free but 5000 / 2000 covers 2. No funds value means
  // no funds limit, and 1e30 must be capped before it becomes a 32-bit integer. With 9 live the
  // result is 0, not -3.
  const Case cases[] = {{5000, 2, 2}, {std::nullopt, 2, 4}, {-300, 2, 0},
                        {1e30, 2, 4}, {std::nullopt, 9, 0}, {5000, 9, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(OrderCapacity::Additional(settings, c.funds, c.live), c.additional)
        << c.funds.value_or(-1) << " " << c.live;
    EXPECT_EQ(OrderCapacity::Total(settings, c.funds, c.live), c.live + c.additional);
  }
  AutoStrategySettings no_margin;
  // A margin of 0 cannot be divided by and switches the funds limit off: 6 - 1 = 5 even with no
  // money.
  no_margin.MarginPerContract = 0;
  EXPECT_EQ(OrderCapacity::Additional(no_margin, 0, 1), 5);

  const std::vector<std::pair<char, int>> entries = {{'a', 5}, {'b', 3}, {'c', 3}};
  // On a tie the first in the list wins, so 'b' comes before 'c'.
  EXPECT_EQ(OrderCapacity::Oldest(entries, [](const auto& e) { return e.second; })->first, 'b');
  EXPECT_EQ(OrderCapacity::Oldest(std::vector<int>{}, [](int v) { return v; }), std::nullopt);
}

}  // namespace
}  // namespace vc::core
