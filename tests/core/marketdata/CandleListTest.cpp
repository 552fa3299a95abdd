/*
 * Checks a read-only list that shows a shared array of closed candles, followed by an optional
 * forming one, as one sequence. The array may be longer than the count in use, and the list must
 * not read past that count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/marketdata/CandleList.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

// Each call makes a new object, which the identity checks below depend on; only the open time
// matters.
FrozenCandlePtr Frozen(double open_time) {
  return std::make_shared<const FrozenCandle>(FootprintCandle(open_time, 1, 1, 1, 1, 0.25));
}

TEST(CandleListTest, ClosedCandlesThenTheFormingOne) {
  auto closed = std::make_shared<FrozenCandleArray>(8);
  for (int i = 0; i < 3; ++i) (*closed)[static_cast<size_t>(i)] = Frozen(60.0 * i);
  // Three of the eight slots are in use, so the forming candle has index 3.
  const CandleList list(closed, 3, Frozen(180));
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.ClosedCapacity(), 8);
  EXPECT_EQ(list[3].OpenTime, 180);
  EXPECT_EQ(list.Live()->OpenTime, 180);
  EXPECT_THROW(list[4], ArgumentOutOfRangeError);
  EXPECT_THROW(list[-1], ArgumentOutOfRangeError);
  std::vector<double> times;
  for (const FrozenCandle& candle : list) times.push_back(candle.OpenTime);
  EXPECT_EQ(times, (std::vector<double>{0, 60, 120, 180}));

  const CandleList without_live(closed, 3, nullptr);
  EXPECT_EQ(without_live.Count(), 3);
  EXPECT_EQ(without_live.Live(), nullptr);
  // Index 3 lies within the array's capacity but past the count, so it must throw.
  EXPECT_THROW(without_live[3], ArgumentOutOfRangeError);
}

TEST(CandleListTest, EmptyListAndIdentityEquality) {
  EXPECT_EQ(CandleList::Empty().Count(), 0);
  EXPECT_TRUE(CandleList::Empty().begin() == CandleList::Empty().end());
  auto closed = std::make_shared<FrozenCandleArray>(4);
  (*closed)[0] = Frozen(0);
  const FrozenCandlePtr live = Frozen(60);
  EXPECT_EQ(CandleList(closed, 1, live), CandleList(closed, 1, live));
  // The other forming candle has equal contents but is another object, so the lists differ.
  EXPECT_FALSE(CandleList(closed, 1, live) == CandleList(closed, 1, Frozen(60)));
  // Five closed candles cannot come from an array of four.
  EXPECT_THROW(CandleList(closed, 5, nullptr), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace vc::core
