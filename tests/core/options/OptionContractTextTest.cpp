/*
 * Runs tables of optional broker text through the parsers for an option's right, expiry and
 * multiplier. The rights and expiries report success and write to an output argument, while the
 * multiplier parser returns a usable number whatever the text. Missing text is a case of its own
 * in every table, next to malformed text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/options/OptionContractText.h"

namespace vc::core {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

TEST(OptionContractTextTest, ParsesRights) {
  struct Case {
    std::optional<std::string_view> text;
    bool ok;
    OptionRight right;
  };
  const Case cases[] = {
      {"C", true, OptionRight::Call},
      {" call ", true, OptionRight::Call},
      {"p", true, OptionRight::Put},
      {"PUT", true, OptionRight::Put},
      {"\tPut\n", true, OptionRight::Put},
      {"CALLS", false, OptionRight::Call},
      {"", false, OptionRight::Call},
      {"   ", false, OptionRight::Call},
      {std::nullopt, false, OptionRight::Call},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.value_or("<none>")));
    // Starts at Put so that the refused rows, which expect Call, show that a failed parse
    // overwrites the output.
    OptionRight right = OptionRight::Put;
    EXPECT_EQ(OptionContractText::TryParseRight(c.text, right), c.ok);
    EXPECT_EQ(right, c.right);
  }
}

TEST(OptionContractTextTest, ParsesExpiries) {
  const CalendarDate december19{year(2025), month(12), day(19)};
  struct Case {
    std::optional<std::string_view> text;
    bool ok;
    CalendarDate date;
  };
  // Eight leading digits decide the date and what follows them is ignored, but a leading space is
  // refused. Eight digits are not enough by themselves: 30 February and year 0 fail too.
  const Case cases[] = {
      {"20251219", true, december19},
      {"20251219 16:00:00 US/Eastern", true, december19},
      {"20251219XYZ", true, december19},
      {"2025121", false, OptionContractText::EarliestDate},
      {"2025-12-19", false, OptionContractText::EarliestDate},
      {" 20251219", false, OptionContractText::EarliestDate},
      {"20250230", false, OptionContractText::EarliestDate},
      {"00001219", false, OptionContractText::EarliestDate},
      {std::nullopt, false, OptionContractText::EarliestDate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.value_or("<none>")));
    CalendarDate date = december19;
    EXPECT_EQ(OptionContractText::TryParseExpiry(c.text, date), c.ok);
    EXPECT_EQ(date, c.date);
  }
}

TEST(OptionContractTextTest, ParsesMultipliersWithDefault) {
  struct Case {
    std::optional<std::string_view> text;
    double multiplier;
  };
  // Text that is not a finite number above zero falls back to 100, so "0", "-10" and "inf" end up
  // like "abc".
  const Case cases[] = {
      {"50", 50},   {"1e2", 100},   {" +12.5 ", 12.5}, {"0", 100},          {"-10", 100},
      {"abc", 100}, {"1,000", 100}, {"", 100},         {std::nullopt, 100}, {"inf", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.value_or("<none>")));
    EXPECT_EQ(OptionContractText::ParseMultiplier(c.text), c.multiplier);
  }
}

}  // namespace
}  // namespace vc::core
