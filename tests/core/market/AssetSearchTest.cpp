/*
 * Checks how raw asset candidates are filtered, ranked and cut to a short list, and how a chosen
 * match turns into an instrument and a label. IsWanted and Rank judge one candidate, and Pick
 * applies both to a list, so the expected orders of Pick follow from the ranks in the table test.
 * The label test runs under a Spanish locale to show that the text does not depend on it.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <string>
#include <vector>

#include "core/market/AssetMatch.h"
#include "core/market/AssetSearch.h"
#include "support/LocaleGuard.h"
#include "support/SpanishCLocale.h"

namespace vc::core {
namespace {

// The defaults describe a candidate with no known exchange and no futures; the currency is fixed
// because no test here varies it.
AssetCandidate Candidate(std::string symbol, std::string sec_type, std::string exchange = "",
                         bool offers_futures = false) {
  return {.Symbol = std::move(symbol),
          .SecType = std::move(sec_type),
          .PrimaryExchange = std::move(exchange),
          .Currency = "USD",
          .OffersFutures = offers_futures};
}

AssetMatch EsFuture() {
  return {.Symbol = "ES",
          .Description = "E-mini S&P 500",
          .Exchange = "CME",
          .TickSize = 0.25,
          .PointValue = 50,
          .SecType = "FUT",
          .Currency = "USD",
          .PrimaryExchange = ""};
}

using Candidates = std::vector<AssetCandidate>;

TEST(AssetSearchTest, OneStockPerTickerAndNoIndexWithoutFutures) {
  // The second AAPL stock is dropped as a repeat of the first, and the index because it offers no
  // futures.
  const Candidates results = {Candidate("AAPL", "STK", "NASDAQ"), Candidate("AAPL", "STK", "MEXI"),
                              Candidate("AAPL", "IND")};
  EXPECT_EQ(AssetSearch::Pick(results), Candidates{results[0]});
}

TEST(AssetSearchTest, AUsStockComesBeforeTheFutureOfItsTicker) {
  // The input order is the reverse of the expected one, so keeping the order as it came would
  // fail.
  const Candidates results = {Candidate("ES", "FUT"), Candidate("ES", "STK", "NYSE")};
  EXPECT_EQ(AssetSearch::Pick(results), (Candidates{results[1], results[0]}));
}

TEST(AssetSearchTest, RanksAndWantedKinds) {
  struct Case {
    AssetCandidate candidate;
    bool wanted;
    int rank;
  };
  // Rank 0 is a stock on a listed US exchange, 1 is whatever is not exactly STK, and 2 is a stock
  // elsewhere. Both texts are matched by exact case: "stk" is not wanted, and "nyse" is wanted but
  // falls to rank 2. Rank answers for unwanted candidates too.
  const Case cases[] = {
      {Candidate("SPX", "IND", "", true), true, 1},   {Candidate("SPX", "IND"), false, 1},
      {Candidate("AAPL", "stk", "NASDAQ"), false, 1}, {Candidate("AAPL", "OPT"), false, 1},
      {Candidate("X", "STK", "BATS"), true, 0},       {Candidate("X", "STK", "nyse"), true, 2},
      {Candidate("X", "STK", ""), true, 2},           {Candidate("CL", "FUT"), true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AssetSearch::IsWanted(c.candidate), c.wanted) << ToString(c.candidate);
    EXPECT_EQ(AssetSearch::Rank(c.candidate), c.rank) << ToString(c.candidate);
  }
  // An index with futures has rank 1 and so passes a stock listed outside the US, which has rank
  // 2.
  const Candidates index = {Candidate("AAPL", "STK", "IBIS"), Candidate("SPX", "IND", "", true)};
  EXPECT_EQ(AssetSearch::Pick(index), (Candidates{index[1], index[0]}));
}

TEST(AssetSearchTest, PickKeepsTheFirstEightAfterAStableSort) {
  Candidates results;
  // Each pass adds one candidate, so results[i] is S followed by i, with four candidates per rank.
  for (int i = 0; i < 12; ++i) {
    const std::string symbol = "S" + std::to_string(i);
    if (i % 3 == 0) results.push_back(Candidate(symbol, "STK", "LSE"));     // rank 2
    if (i % 3 == 1) results.push_back(Candidate(symbol, "FUT"));            // rank 1
    if (i % 3 == 2) results.push_back(Candidate(symbol, "STK", "NASDAQ"));  // rank 0
  }
  // Ranks 0 and 1 fill the eight places, each in input order, and the four of rank 2 are cut off.
  const Candidates expected = {results[2], results[5], results[8], results[11],
                               results[1], results[4], results[7], results[10]};
  EXPECT_EQ(AssetSearch::Pick(results), expected);
}

TEST(AssetSearchTest, AStockTickIsNeverBelowOneCent) {
  EXPECT_EQ(AssetSearch::StockTick(0.0001), 0.01);
  EXPECT_EQ(AssetSearch::StockTick(0.05), 0.05);
  // NaN compares false with everything, so the lower bound must be written so that NaN ends at one
  // cent.
  EXPECT_EQ(AssetSearch::StockTick(std::nan("")), 0.01);
}

TEST(AssetSearchTest, AFullSizeFutureTradesItsRegisteredMicro) {
  Instrument es;
  es.Symbol = "ES";
  es.Description = "E-mini S&P 500";
  es.Exchange = "CME";
  es.TickSize = 0.25;
  // The match sets neither a start price nor a trade symbol; ToInstrument has to supply 100 and
  // MES itself.
  es.SimulatedStartPrice = 100;
  es.PointValue = 50;
  es.TradeSymbol = "MES";
  es.SecType = "FUT";
  es.Currency = "USD";
  EXPECT_EQ(EsFuture().ToInstrument(), es);

  AssetMatch ym = EsFuture();
  ym.Symbol = "YM";
  EXPECT_EQ(ym.ToInstrument().TradeSymbol, "");
}

TEST(AssetSearchTest, LabelsUseADecimalPointWhateverTheLocale) {
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  test::SpanishCLocale c_locale;
  // If the Spanish C locale is not active, the label would show a point anyway and prove nothing,
  // so the test stops here.
  ASSERT_TRUE(c_locale.Active()) << c_locale.Error();
  EXPECT_EQ(EsFuture().Label(), "ES · E-mini S&P 500 · futuro · CME · tick 0.25 · $50/punto");

  const AssetMatch apple = {.Symbol = "AAPL",
                            .Description = "Apple Inc",
                            .Exchange = "SMART",
                            .TickSize = 0.01,
                            .PointValue = 1,
                            .SecType = "STK",
                            .Currency = "USD",
                            .PrimaryExchange = "NASDAQ"};
  // A stock shows its primary exchange and currency in place of SMART, and no tick size or point
  // value.
  EXPECT_EQ(apple.Label(), "AAPL · Apple Inc · acción · NASDAQ (USD)");
}

}  // namespace
}  // namespace vc::core
