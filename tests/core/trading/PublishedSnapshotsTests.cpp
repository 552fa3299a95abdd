#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/trading/PublishedSnapshots.h"
#include "core/trading/SimulatedTradingSession.h"

namespace vc::core {
namespace {

size_t OrderCount(const TradingSnapshot& snapshot) { return snapshot.Orders->size(); }

TEST(PublishedSnapshotsTest, TheReaderSeesEverySnapshotInOrderWhileTheSessionPublishes) {
  SimulatedTradingSession session(Instruments::Get("MES"), 50);
  session.PlaceAsync(Side::Buy, OrderKind::Limit, 4000, 1, false, std::nullopt);
  PublishedSnapshots published;
  published.Follow(session);
  // Before the session has published anything here, the reader starts from what it shows.
  std::vector<TradingSnapshot> first = published.Take(session);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(OrderCount(first[0]), 1u);

  constexpr size_t kOrders = 300;
  std::thread feed([&] {
    for (size_t i = 1; i < kOrders; ++i) {
      session.PlaceAsync(Side::Buy, OrderKind::Limit, 4000 - i * 0.25, 1, false, std::nullopt);
    }
  });
  std::vector<size_t> seen = {1};
  while (seen.back() < kOrders) {
    for (const TradingSnapshot& snapshot : published.Take(session)) {
      // Nothing new gives the last one again; anything else is the next one published.
      if (OrderCount(snapshot) != seen.back()) seen.push_back(OrderCount(snapshot));
    }
  }
  feed.join();
  ASSERT_EQ(seen.size(), kOrders);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i + 1);

  const std::vector<TradingSnapshot> again = published.Take(session);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(OrderCount(again[0]), kOrders);
}

}  // namespace
}  // namespace vc::core
