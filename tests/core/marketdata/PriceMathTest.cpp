/*
 * Checks the number handling beneath prices and account texts. PriceMath converts between prices
 * and whole ticks, rounding to the decimals of the tick size, which it caches for use by several
 * threads. Money formats amounts and masks them through a hidden flag that is shared by all
 * callers. The last test fixes how trades compare and print when a value is NaN or absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "core/marketdata/Money.h"
#include "core/marketdata/PriceMath.h"
#include "core/marketdata/Tick.h"

namespace vc::core {
namespace {

TEST(PriceMathTest, DecimalsOfTickSizes) {
  const std::pair<double, int> cases[] = {{0.25, 2}, {0.01, 2},   {0.1, 1},  {5, 0},
                                          {1, 0},    {0.0001, 4}, {0.005, 3}};
  for (auto [tick, decimals] : cases) {
    EXPECT_EQ(PriceMath::DecimalsOf(tick), decimals) << tick;
    // The second call has to find the remembered result equal to the freshly computed one.
    EXPECT_EQ(PriceMath::DecimalsOf(tick), decimals) << tick << " (cached)";
  }
}

TEST(PriceMathTest, PriceToTicksRemovesNoiseAndRoundsHalvesUp) {
  EXPECT_EQ(PriceMath::PriceToTicks(6800.25, 0.25), 27201);
  EXPECT_EQ(PriceMath::PriceToTicks(102.1, 0.1), 1021);
  // Halves go towards positive infinity, not away from zero: -0.5 gives 0, 0.5 gives 1 and -1.5
  // gives -1.
  EXPECT_EQ(PriceMath::PriceToTicks(-0.125, 0.25), 0);
  EXPECT_EQ(PriceMath::PriceToTicks(0.125, 0.25), 1);
  EXPECT_EQ(PriceMath::PriceToTicks(-0.375, 0.25), -1);
  // 1e12 / 0.25 is far beyond 32 bits, so the result stops at the nearest limit instead of
  // wrapping. NaN becomes 0, which callers can't tell from a real price of 0.
  EXPECT_EQ(PriceMath::PriceToTicks(1e12, 0.25), 2147483647);
  EXPECT_EQ(PriceMath::PriceToTicks(-1e12, 0.25), -2147483647 - 1);
  EXPECT_EQ(PriceMath::PriceToTicks(std::nan(""), 0.25), 0);
}

TEST(PriceMathTest, TicksToPriceAndSnap) {
  EXPECT_EQ(PriceMath::TicksToPrice(27201, 0.25), 6800.25);
  // The comparison is exact, so the price must be the double closest to 102.1, without leftover
  // noise from the multiplication.
  EXPECT_EQ(PriceMath::TicksToPrice(1021, 0.1), 102.1);
  EXPECT_EQ(PriceMath::TicksToPrice(6012, 0.01), 60.12);
  EXPECT_EQ(PriceMath::SnapToTick(6800.3, 0.25), 6800.25);
  // 6800.375 / 0.25 = 27201.5 is a half and rounds up to 27202 ticks, or 6800.5.
  EXPECT_EQ(PriceMath::SnapToTick(6800.375, 0.25), 6800.5);
}

TEST(PriceMathTest, ConcurrentDecimalsAgree) {
  std::vector<std::thread> threads;
  std::vector<int> results(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back(
        [&, i] { results[static_cast<size_t>(i)] = PriceMath::DecimalsOf(0.03125); });
  }
  for (auto& t : threads) t.join();
  for (int r : results) EXPECT_EQ(r, 5);
}

class MoneyTest : public ::testing::Test {
 protected:
  // The hidden flag outlives a test, so it is reset here; otherwise masking would leak into the
  // next one.
  void TearDown() override { Money::SetHidden(false); }
};

TEST_F(MoneyTest, CurrencyTexts) {
  EXPECT_EQ(Money::WithCurrency(1234.5, "USD", 2), "$1,234.50");
  EXPECT_EQ(Money::WithCurrency(1234.5, "EUR", 2), "1,234.50 \u20ac");
  EXPECT_EQ(Money::WithCurrency(1234.5, "CHF", 2), "1,234.50 CHF");
  // Currency codes match in any letter case. Unknown codes follow the number, and without a code
  // the number stands alone.
  EXPECT_EQ(Money::WithCurrency(5, "usd", 0), "$5");
  EXPECT_EQ(Money::WithCurrency(5, std::nullopt, 2), "5.00");
  EXPECT_EQ(Money::WithCurrency(5, "", 2), "5.00");
  EXPECT_EQ(Money::Plain(-12.5, "USD", 2), "-$12.50");
  EXPECT_EQ(Money::Signed(-12.5, "USD", 2), "-$12.50");
  EXPECT_EQ(Money::Plain(0, "USD", 2), "$0.00");
  // Signed marks zero as positive, and a minus sign goes ahead of the currency symbol.
  EXPECT_EQ(Money::Signed(0, "USD", 2), "+$0.00");
}

TEST_F(MoneyTest, HiddenMasksEverythingButWithCurrency) {
  Money::SetHidden(true);
  // The mask has a fixed length and no sign, so it reveals neither the size nor the direction of
  // the amount.
  EXPECT_EQ(Money::Plain(10, "USD", 2), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(Money::Signed(-10, "USD", 2), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(Money::Mask("abc"), "\u2022\u2022\u2022\u2022");
  EXPECT_EQ(Money::WithCurrency(10, "USD", 2), "$10.00");
  Money::SetHidden(false);
  EXPECT_EQ(Money::Mask("abc"), "abc");
}

// Plain floating-point comparison would make a trade with a NaN price unequal to its own copy. An
// absent quote prints as nothing, which leaves two spaces before the closing brace.
TEST(TickTest, ValueEqualityTreatsNanAsEqualAndAbsentAsDistinct) {
  const Tick a{1.5, std::nan(""), 2, std::nullopt, 3.0};
  Tick b = a;
  EXPECT_EQ(a, b);
  b.Bid = 1.0;
  EXPECT_NE(a, b);
  EXPECT_EQ(ToString(Tick{1700000000, 6800.25, 1, 6800, std::nullopt}),
            "Tick { Timestamp = 1700000000, Price = 6800.25, Size = 1, Bid = 6800, Ask =  }");
}

}  // namespace
}  // namespace vc::core
