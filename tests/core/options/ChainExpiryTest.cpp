/*
 * Checks which option expiries are offered for an underlying, in which order and under which
 * label. The families of the preferred exchange are chosen first; their expiry codes are then
 * filtered against a fixed date, merged and sorted by day. Whether a label names its trading class
 * depends on how many families were chosen, so the choice of families affects the text as well as
 * the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options/ChainExpiry.h"

namespace vc::core {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Fixed so that the day counts in the labels and the cut of past expiries do not depend on the day
// of the run.
constexpr CalendarDate kToday{year(2025), month(6), day(2)};

Instrument Underlying(std::string symbol, std::string sec_type, std::string exchange) {
  Instrument instrument;
  instrument.Symbol = std::move(symbol);
  instrument.SecType = std::move(sec_type);
  instrument.Exchange = std::move(exchange);
  return instrument;
}

OptionFamily Family(std::string exchange, std::string trading_class,
                    std::vector<std::string> expirations) {
  return OptionFamily{
      std::move(exchange), std::move(trading_class), 100, std::move(expirations), {5000, 5050}};
}

// "class@yyyyMMdd" for each expiry, in order.
std::vector<std::string> Summary(const std::vector<ChainExpiry>& expiries) {
  std::vector<std::string> summary;
  for (const ChainExpiry& expiry : expiries) {
    // One string per expiry lets a single comparison check both the selection and the order, and
    // keeps a failure readable.
    summary.push_back(expiry.Family.TradingClass + "@" + expiry.Choice.Code);
  }
  return summary;
}

TEST(ChainExpiriesTest, PickTheFamiliesOfThePreferredExchangeAndOrderTheirExpiries) {
  struct Case {
    std::string Name;
    Instrument Underlying;
    std::vector<OptionFamily> Families;
    std::vector<std::string> Expected;
  };
  // In the first case "smart" matches SMART regardless of case, and the CBOE expiry is left out
  // although it is the earliest. The last case keeps 20250602, which is today: only days before
  // today are past.
  const std::vector<Case> cases{
      {"a stock prefers SMART and drops past expiries",
       Underlying("AAPL", "STK", "NASDAQ"),
       {Family("CBOE", "AAPL", {"20250606"}), Family("smart", "AAPL", {"20250620", "20250530"})},
       {"AAPL@20250620"}},
      {"a future prefers its exchange; on one day its own class goes first, then by class",
       Underlying("ES", "FUT", "CME"),
       {Family("CME", "EW", {"20250620", "20250606"}), Family("CME", "E1A", {"20250606"}),
        Family("CME", "ES", {"20250620"}), Family("CBOT", "ZZ", {"20250603"})},
       {"E1A@20250606", "EW@20250606", "ES@20250620", "EW@20250620"}},
      {"without a family on the preferred exchange, all count",
       Underlying("GC", "FUT", "COMEX"),
       {Family("NYMEX", "OG", {"20250625"}), Family("CBOT", "G4", {"20250602"})},
       {"G4@20250602", "OG@20250625"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // In the second case the CBOT family is dropped, although its 3 June expiry would come first,
    // because CME has families of its own.
    EXPECT_EQ(Summary(ChainExpiries::Of(c.Underlying, c.Families, kToday)), c.Expected);
  }
}

TEST(ChainExpiriesTest, LabelsNameTheTradingClassOnlyWhenSeveralFamiliesAreOffered) {
  const Instrument es = Underlying("ES", "FUT", "CME");
  const std::vector<ChainExpiry> one =
      ChainExpiries::Of(es, std::vector{Family("CME", "ES", {"20250620"})}, kToday);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].ShowFamily);
  // From 2 June to 20 June is 18 days. With a single family the trading class would add nothing,
  // so it is left out.
  EXPECT_EQ(one[0].Label(), "20/06/25 \u00B7 18 d");

  // The EW family has no expiries and adds no entry, yet it counts as a second family, so the
  // remaining label names its class.
  const std::vector<ChainExpiry> two = ChainExpiries::Of(
      es, std::vector{Family("CME", "ES", {"20250620"}), Family("CME", "EW", {})}, kToday);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_TRUE(two[0].ShowFamily);
  EXPECT_EQ(two[0].Label(), "20/06/25 \u00B7 18 d \u00B7 ES");
}

}  // namespace
}  // namespace vc::core
