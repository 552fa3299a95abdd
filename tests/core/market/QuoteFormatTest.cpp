/*
 * Checks the texts made from quotes: the price alone, the price with its currency, and the percent
 * change with its sign. The tick size sets the decimals, and a missing value becomes a dash.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/market/QuoteFormat.h"

namespace vc::core {
namespace {

Instrument WithTick(double tick_size, std::string currency = "USD") {
  Instrument instrument;
  instrument.Symbol = "X";
  instrument.TickSize = tick_size;
  instrument.Currency = std::move(currency);
  return instrument;
}

// A tick of 0.25 gives two decimals and 0.0001 gives four, padded with zeros; ticks of 1 and 5
// give none, so 12345.5 is rounded to 12346.
TEST(QuoteFormatTest, PriceTextKeepsTheDecimalsOfTheTickBelowOne) {
  EXPECT_EQ(QuoteFormat::PriceText(Quote{5012.25, 5000}, WithTick(0.25)), "5012.25");
  EXPECT_EQ(QuoteFormat::PriceText(Quote{4321, 4300}, WithTick(1)), "4321");
  EXPECT_EQ(QuoteFormat::PriceText(Quote{12345.5, 0}, WithTick(5)), "12346");
  EXPECT_EQ(QuoteFormat::PriceText(Quote{1.1, 0}, WithTick(0.0001)), "1.1000");
  EXPECT_EQ(QuoteFormat::PriceText(std::nullopt, WithTick(0.25)), "—");
}

// The dollar sign goes in front and the euro sign behind. Other codes follow the price, trimmed
// but in their own case, and an empty code adds nothing.
TEST(QuoteFormatTest, PriceWithCurrencyPlacesTheSymbolOrTheCode) {
  const struct {
    std::string Currency;
    std::string Expected;
  } cases[] = {{"usd", "$5012.25"},
               {"EUR", "5012.25 €"},
               {"GBP", "5012.25 GBP"},
               {"", "5012.25"},
               {"chf ", "5012.25 chf"}};
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteFormat::PriceWithCurrency(Quote{5012.25, 5000}, WithTick(0.25, c.Currency)),
              c.Expected)
        << c.Currency;
  }
  EXPECT_EQ(QuoteFormat::PriceWithCurrency(std::nullopt, WithTick(0.25)), "—");
}

// 0.125 is exact in binary, a true half, so it goes to the even 0.12. The sign is chosen after
// rounding: -0.004 becomes zero and must not show a minus.
TEST(QuoteFormatTest, ChangeRoundsHalvesToEvenAndSignsTheRoundedValue) {
  const struct {
    std::optional<double> Percent;
    ChangeText Expected;
  } cases[] = {
      {0.125, {"+0.12 %", ChangeSign::Positive}}, {0.135, {"+0.14 %", ChangeSign::Positive}},
      {-0.004, {"+0.00 %", ChangeSign::Zero}},    {0, {"+0.00 %", ChangeSign::Zero}},
      {-1.5, {"-1.50 %", ChangeSign::Negative}},  {std::nullopt, {"—", ChangeSign::None}},
      {std::nan(""), {"—", ChangeSign::None}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteFormat::Change(c.Percent), c.Expected)
        << (c.Percent ? std::to_string(*c.Percent) : "none");
  }
}

}  // namespace
}  // namespace vc::core
