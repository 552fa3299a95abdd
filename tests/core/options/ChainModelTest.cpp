/*
 * Checks the parts an option chain is built from: the quote folded out of single ticks, the
 * strikes around a price, the upcoming expiries and the choice of a family. A quote keeps state
 * between ticks, so its tests replay a sequence and look at the result at the end. The other
 * helpers take plain lists that may be unsorted, repeated or invalid, and the cases show what each
 * of them drops. Missing values are expressed as empty optionals or empty lists, not as zeros.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/options/ChainQuote.h"
#include "core/options/ChainStrikes.h"
#include "core/options/OptionExpiries.h"
#include "core/options/OptionFamily.h"

namespace vc::core {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ChainQuoteTest, FoldsPriceTicks) {
  struct Case {
    std::string name;
    std::vector<std::pair<int, double>> ticks;  // type, price
    bool last_valid;                            // what the last tick returned
    ChainQuoteView view;
    std::optional<double> reference;
  };
  // Types 1 and 66 set the bid, 2 and 67 the ask, 4 and 68 the last price. An invalid price clears
  // its field instead of keeping the old value, so no stale quote remains. Zero is valid for a bid
  // but not for a last price. The reference is the last price if there is one, else the middle of
  // bid and ask, which needs a bid above zero: 1.20 and 1.30 give 1.25.
  const Case cases[] = {
      {"bid of -1 clears the bid", {{1, 1.25}, {1, -1}}, false, {}, std::nullopt},
      {"bid of 0 is a bid but no market",
       {{2, 1.30}, {1, 0}},
       true,
       {.Bid = 0, .Ask = 1.30},
       std::nullopt},
      {"middle of bid and ask", {{66, 1.20}, {67, 1.30}}, true, {.Bid = 1.20, .Ask = 1.30}, 1.25},
      {"no ask, no reference", {{1, 1.20}}, true, {.Bid = 1.20}, std::nullopt},
      {"last of 0 is none", {{4, 0}}, false, {}, std::nullopt},
      {"last wins over bid and ask",
       {{1, 1.20}, {2, 1.30}, {4, 0}, {68, 2.10}},
       true,
       {.Bid = 1.20, .Ask = 1.30, .Last = 2.10},
       2.10},
      {"huge, infinite and NaN prices are invalid",
       {{1, 1.0}, {2, 1.1}, {4, 1.05}, {1, 1e15}, {2, kInf}, {68, std::nan("")}},
       false,
       {},
       std::nullopt},
      {"just below 1e15 is valid", {{1, 9.9e14}}, true, {.Bid = 9.9e14}, std::nullopt},
      {"other types change nothing", {{1, 1.0}, {9, 5.0}}, true, {.Bid = 1.0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChainQuote quote;
    bool valid = false;
    // Only the answer to the final tick is kept. A type that is not a price handled here still
    // answers true, although it changes nothing.
    for (const auto& [type, price] : c.ticks) valid = quote.OnPrice(type, price);
    EXPECT_EQ(valid, c.last_valid);
    EXPECT_EQ(quote.View(), c.view) << ToString(quote.View());
    EXPECT_EQ(quote.Reference(), c.reference);
  }
}

TEST(ChainQuoteTest, FoldsSizesAndComputations) {
  ChainQuote quote;
  // Types 8 and 74 feed the volume, 27 and 28 the open interest. Unlike a price, an invalid size
  // (negative, NaN or 1e15) leaves the former value in place, and type 5 is ignored.
  quote.OnSize(8, 120);
  quote.OnSize(27, 900);
  quote.OnSize(74, -1);
  quote.OnSize(28, std::nan(""));
  quote.OnSize(8, 1e15);
  quote.OnSize(5, 7);
  EXPECT_EQ(quote.View(), (ChainQuoteView{.Volume = 120, .OpenInterest = 900}));
  quote.OnSize(28, 950);
  quote.OnSize(74, 130);
  EXPECT_EQ(quote.View(), (ChainQuoteView{.Volume = 130, .OpenInterest = 950}));

  ChainQuote model;
  // Of the computation types tried here only 13 and 83 are taken; 10, 11 and 12 must not overwrite
  // the model values.
  for (const int type : {10, 11, 12}) model.OnComputation(type, 0.2, 0.5);
  EXPECT_EQ(model.View(), ChainQuoteView{});
  // The two values are checked separately: a volatility of 0 is refused while the delta of the
  // same tick is kept.
  model.OnComputation(13, 0, -0.35);
  EXPECT_EQ(model.View(), (ChainQuoteView{.Delta = -0.35}));
  // A delta of 0 is a real value and replaces -0.35, unlike a volatility of 0.
  model.OnComputation(83, 0.18, 0);
  EXPECT_EQ(model.View(), (ChainQuoteView{.ImpliedVolatility = 0.18, .Delta = 0}));
  // Invalid numbers leave the earlier values standing.
  model.OnComputation(13, kInf, std::nan(""));
  EXPECT_EQ(model.View(), (ChainQuoteView{.ImpliedVolatility = 0.18, .Delta = 0}));
}

TEST(ChainStrikesTest, PicksStrikesAroundThePrice) {
  struct Case {
    std::string name;
    std::vector<double> strikes;
    double price;
    int each_side;
    std::vector<double> around;
    std::optional<double> at_the_money;
  };
  // 5015 is 5 away from both 5010 and 5020, so 5010 becomes the centre and one strike is added on
  // each side. At an end of the list the missing side is not made up for: 5100 centres on 5020 and
  // gets two strikes below it, none above.
  const Case cases[] = {
      {"a tie keeps the lower strike", {5000, 5010, 5020, 5030}, 5015, 1, {5000, 5010, 5020}, 5010},
      {"zero and duplicates dropped, nearest on top",
       {5020, 5000, 5000, 0, 5010},
       5100,
       2,
       {5000, 5010, 5020},
       5020},
      {"cut at the bottom", {10, 20, 30, 40}, 1, 2, {10, 20, 30}, 10},
      {"price 0", {5000, 5010}, 0, 1, {}, std::nullopt},
      {"price NaN", {5000, 5010}, std::nan(""), 1, {}, std::nullopt},
      {"no strikes", {}, 5000, 1, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChainStrikes::Around(c.strikes, c.price, c.each_side), c.around);
    EXPECT_EQ(ChainStrikes::AtTheMoney(c.strikes, c.price), c.at_the_money);
  }
}

TEST(OptionExpiriesTest, KeepsUpcomingCodesOnceByDate) {
  const CalendarDate today{year(2025), month(12), day(18)};
  const std::vector<std::string> codes{"20251219", "202512",   "20251219", "202512190",
                                       "20251217", "20260116", "20251218"};
  // Codes that are not eight digits long are dropped, as are repeats and 20251217, which is
  // yesterday. Today's code stays with 0 days and comes first, although it is last in the input.
  const std::vector<ExpiryChoice> choices = OptionExpiries::Upcoming(codes, today);
  const std::vector<ExpiryChoice> expected{
      {"20251218", {year(2025), month(12), day(18)}, 0},
      {"20251219", {year(2025), month(12), day(19)}, 1},
      {"20260116", {year(2026), month(1), day(16)}, 29},
  };
  EXPECT_EQ(choices, expected);

  const std::vector<std::string> only_tomorrow{"20251219", "202512", "20251219", "202512190",
                                               "20251217"};
  const std::vector<ExpiryChoice> one = OptionExpiries::Upcoming(only_tomorrow, today);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Label(), "19/12/25 · 1 d");
}

TEST(OptionFamiliesTest, PicksByExchangeThenClassThenExpirations) {
  const OptionFamily cboe_spx{"CBOE", "SPX", 100, {"20251219"}, {}};
  const OptionFamily cboe_weekly{"CBOE", "SPXW", 100, {"20251218", "20251219", "20251222"}, {}};
  const OptionFamily smart_weekly{"SMART", "SPXW", 100, {"20251218", "20251219"}, {}};
  const OptionFamily smart_other{"SMART", "XSP", 100, {"20251218", "20251219"}, {}};
  const std::vector<OptionFamily> families{cboe_spx, cboe_weekly, smart_weekly, smart_other};
  struct Case {
    std::string name;
    std::string underlying, exchange;
    std::optional<OptionFamily> picked;
  };
  // In the first case no SMART class is SPX and both families have two expirations, so list order
  // decides. In the second the class match beats the three expirations of SPXW. In the third
  // neither exchange nor class matches, so the family with the most expirations wins.
  const Case cases[] = {
      {"preferred exchange ignoring case, most expirations, first of equals", "SPX", "smart",
       smart_weekly},
      {"trading class is the symbol, ignoring case", "spx", "CBOE", cboe_spx},
      {"no family on the preferred exchange: all count", "NDX", "ISE", cboe_weekly},
      {"class match among all", "xsp", "ISE", smart_other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OptionFamilies::Pick(c.underlying, families, c.exchange), c.picked);
  }
  EXPECT_EQ(OptionFamilies::Pick("SPX", {}, "SMART"), std::nullopt);
}

}  // namespace
}  // namespace vc::core
