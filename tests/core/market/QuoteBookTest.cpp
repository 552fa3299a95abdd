/*
 * Feeds historical bars to a quote book as text times and checks which of them reach the published
 * day points.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/market/QuoteBook.h"

namespace vc::core {
namespace {

// 18:00 in Chicago on 11 June 2024, the start of a five-minute slot.
constexpr int64_t kBookNow = 1718146800;

TEST(QuoteBookTest, AHistoryBarMoreThanADayAfterNowIsABadBar) {
  QuoteBook book({"ES"});
  book.BeginHistory(7, "ES");
  // A bar exactly at the allowed lead is kept and one second more drops it. The last value still
  // fits in 64 bits, so it tests the limit, not the parsing.
  const int64_t times[] = {kBookNow - 300, kBookNow + QuoteBook::MaxBarLead,
                           kBookNow + QuoteBook::MaxBarLead + 1, 9'000'000'000'000'000'000};
  for (const int64_t time : times) book.OnHistoricalBar(7, std::to_string(time), 5000, kBookNow);
  book.OnHistoricalBar(7, "99999999999999999999", 5000, kBookNow);  // beyond 64 bits
  book.OnHistoricalEnd(7);
  EXPECT_EQ(
      book.Publish(kBookNow).DayPoints.at("ES"),
      (std::vector<DayPoint>{{kBookNow - 300, 5000}, {kBookNow + QuoteBook::MaxBarLead, 5000}}));
}

}  // namespace
}  // namespace vc::core
