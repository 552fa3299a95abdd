/*
 * Checks how a chart symbol and a stored choice lead to an underlying index, and which chain
 * addresses and symbols that index then gives. Resolve hands out pointers to the same objects that
 * Sp500() and its siblings return, so the tests compare addresses.
 */
#include <gtest/gtest.h>

#include "core/options/UnderlyingIndex.h"

namespace vc::core {
namespace {

TEST(UnderlyingIndexTest, ResolveMatchesWholeSymbolsAndHonoursTheChoice) {
  struct Case {
    std::optional<std::string_view> choice;
    std::string_view symbol;
    bool ruvuro_only;
    const UnderlyingIndex* expected;
  };
  // A known choice wins over the symbol, so "nasdaq100" applies even to CL; otherwise the symbol
  // decides, in upper or lower case. Gold and Bitcoin are found by symbol only when ruvuro_only is
  // true: MGC gives null without it.
  const Case cases[] = {
      {"auto", "mes", false, &UnderlyingIndex::Sp500()},
      {"auto", "ES", false, &UnderlyingIndex::Sp500()},
      {"auto", "ESZ5", false, nullptr},  // whole symbols only
      {"auto", "MNQ", false, &UnderlyingIndex::Nasdaq100()},
      {"auto", "MGC", false, nullptr},
      {"auto", "MGC", true, &UnderlyingIndex::Gold()},
      {"auto", "mbt", true, &UnderlyingIndex::Bitcoin()},
      {"auto", "CL", true, nullptr},
      {"Auto", "NQ", false, &UnderlyingIndex::Nasdaq100()},  // unknown choices act as "auto"
      {std::nullopt, "ES", false, &UnderlyingIndex::Sp500()},
      {"nasdaq100", "CL", false, &UnderlyingIndex::Nasdaq100()},
      {"sp500", "NQ", false, &UnderlyingIndex::Sp500()},
      {"SP500", "NQ", false, &UnderlyingIndex::Nasdaq100()},  // choices are case-sensitive
  };
  for (const Case& c : cases) {
    // An absent choice cannot be streamed, hence the replacement text in the failure message.
    EXPECT_EQ(UnderlyingIndex::Resolve(c.choice, c.symbol, c.ruvuro_only), c.expected)
        << c.choice.value_or("(null)") << " " << c.symbol << " " << c.ruvuro_only;
  }
}

TEST(UnderlyingIndexTest, ChainAddressesAndRuvuroSymbols) {
  const UnderlyingIndex& sp500 = UnderlyingIndex::Sp500();
  const std::string base(UnderlyingIndex::CboeBaseUrl());
  EXPECT_TRUE(base.starts_with("https://")) << base;
  EXPECT_TRUE(base.ends_with("/api/global/delayed_quotes/options/")) << base;
  EXPECT_EQ(sp500.IndexChainUrl(), base + "_SPX.json");
  EXPECT_EQ(sp500.EtfChainUrl(), base + "SPY.json");
  // The base is joined as it stands, so it has to end with a slash.
  EXPECT_EQ(UnderlyingIndex::Nasdaq100().IndexChainUrl("http://127.0.0.1:8080/q/"),
            "http://127.0.0.1:8080/q/_NDX.json");
  EXPECT_EQ(sp500.RuvuroSymbol(), "SPX");
  EXPECT_FALSE(sp500.IsRuvuroOnly());
  EXPECT_EQ(UnderlyingIndex::Bitcoin().RuvuroSymbol(), "BTCUSD");
  EXPECT_TRUE(UnderlyingIndex::Gold().IsRuvuroOnly());

  const auto all = UnderlyingIndex::All();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], &sp500);
  EXPECT_EQ(all[3]->IndexName, "BTC");
  EXPECT_EQ(UnderlyingIndex::Nasdaq100().BucketPoints, 25);
  EXPECT_TRUE(UnderlyingIndex::Nasdaq100().EtfInAllLevels);
  EXPECT_NE(sp500, UnderlyingIndex::Nasdaq100());
}

}  // namespace
}  // namespace vc::core
