/*
 * Pins down the small shared vocabulary of orders: the tags that mark them, their one-line
 * descriptions, the refusal and break-even texts, and when two snapshots count as equal. Tags are
 * tested in both directions, built from a flag and an optional strategy key and then read back.
 * Descriptions follow the default QLocale, so that test swaps this process-wide setting and
 * restores it.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <optional>
#include <string>

#include "core/trading/BreakEvenResult.h"
#include "core/trading/IbOrderRefs.h"
#include "core/trading/Order.h"
#include "core/trading/OrderRefusals.h"
#include "core/trading/TradingSnapshot.h"

namespace vc::core {
namespace {

// The base is KVX or KVX-BE, and a key is appended after a colon. An empty key is still a key: it
// gives "KVX:", not "KVX".
TEST(IbOrderRefsTest, BuildsTags) {
  EXPECT_EQ(IbOrderRefs::Build(false, std::nullopt), "KVX");
  EXPECT_EQ(IbOrderRefs::Build(true, std::nullopt), "KVX-BE");
  EXPECT_EQ(IbOrderRefs::Build(false, "strongob"), "KVX:strongob");
  EXPECT_EQ(IbOrderRefs::Build(true, "strongob"), "KVX-BE:strongob");
  EXPECT_EQ(IbOrderRefs::Build(false, ""), "KVX:");
}

// The part before the first colon must equal one of the two bases exactly, case included, so
// "KVX-BEX" and "kvx" are foreign. The rest is the key, further colons included: "KVX:a:b" gives
// "a:b".
TEST(IbOrderRefsTest, ReadsTagsBack) {
  struct Case {
    std::string tag;
    bool own;
    bool protective;
    // nullopt stands for a tag without a key, which differs from the empty key of "KVX:".
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"KVX", true, false, std::nullopt},
      {"KVX-BE", true, true, std::nullopt},
      {"KVX-BE:strongob", true, true, "strongob"},
      {"KVX:a:b", true, false, "a:b"},
      {"KVX:", true, false, ""},
      {"KVX-BEX", false, false, std::nullopt},
      {"KVX-BEX:strongob", false, false, std::nullopt},
      {"XKVX", false, false, std::nullopt},
      {"kvx", false, false, std::nullopt},
      {"", false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(IbOrderRefs::IsOwn(c.tag), c.own);
    EXPECT_EQ(IbOrderRefs::IsProtective(c.tag), c.protective);
    EXPECT_EQ(IbOrderRefs::StrategyOf(c.tag), c.key);
  }
}

// Sets the default locale for one scope. saved_ is initialised before the constructor body runs,
// so it holds the previous default; filled after setDefault, it would restore the wrong one.
class LocaleGuard {
 public:
  explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleGuard() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

TEST(OrderTest, DescribesItselfInTheCurrentLocale) {
  // The last two flags are protective and external; the second adds the "externa" ending.
  Order external(7, Side::Buy, OrderKind::Limit, 101.5, 2, false, true);
  Order stop(8, Side::Sell, OrderKind::Stop, 5012.25, 1);
  Order market(9, Side::Sell, OrderKind::Market, 0, 2);
  {
    LocaleGuard guard(QLocale::c());
    EXPECT_EQ(external.Description(), "Buy limit 2 @ 101.5 \u00b7 externa");
    EXPECT_EQ(stop.Description(), "Sell stop 1 @ 5012.25");
    // A market order has no price to show, so the 0 it was built with stays out of the text.
    EXPECT_EQ(market.Description(), "Sell market 2");
  }
  {
    LocaleGuard guard(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(external.Description(), "Buy limit 2 @ 101,5 \u00b7 externa");
    // A whole price gets neither decimals nor a thousands separator, also in Spanish.
    EXPECT_EQ(Order(1, Side::Buy, OrderKind::Limit, 5000, 1).Description(), "Buy limit 1 @ 5000");
  }
}

// Quantity 0 breaks the other rule as well, yet the disarmed text comes back, so that check runs
// first. The caller passes the text to use, for paper or for real trading; nullopt means nothing
// stands in the way.
TEST(OrderRefusalsTest, ArmedCheckComesBeforeTheQuantityCheck) {
  EXPECT_EQ(OrderRefusals::ForPlace(false, OrderRefusals::PaperDisarmed, 0, 50),
            "Operativa desactivada");
  EXPECT_EQ(OrderRefusals::ForPlace(false, OrderRefusals::RealDisarmed, 1, 5),
            "Operativa real desactivada");
  EXPECT_EQ(OrderRefusals::ForAction(false, OrderRefusals::PaperDisarmed), "Operativa desactivada");
  EXPECT_EQ(OrderRefusals::ForAction(true, OrderRefusals::PaperDisarmed), std::nullopt);
}

// Both ends are allowed: 1 and 50 pass, while 0, 51 and -3 get the same text, which names the
// maximum.
TEST(OrderRefusalsTest, QuantityMustBeWithinOneAndTheMaximum) {
  const std::string refused = "Cantidad no permitida: el máximo por orden es 50";
  EXPECT_EQ(OrderRefusals::ForPlace(true, OrderRefusals::PaperDisarmed, 0, 50), refused);
  EXPECT_EQ(OrderRefusals::ForPlace(true, OrderRefusals::PaperDisarmed, 51, 50), refused);
  EXPECT_EQ(OrderRefusals::ForPlace(true, OrderRefusals::PaperDisarmed, -3, 50), refused);
  EXPECT_EQ(OrderRefusals::ForPlace(true, OrderRefusals::PaperDisarmed, 50, 50), std::nullopt);
  EXPECT_EQ(OrderRefusals::ForPlace(true, OrderRefusals::PaperDisarmed, 1, 50), std::nullopt);
}

TEST(BreakEvenMessagesTest, EveryResultHasItsText) {
  EXPECT_EQ(BreakEvenMessages::ByResult(BreakEvenResult::Applied), "Break even aplicado");
  EXPECT_EQ(BreakEvenMessages::ByResult(BreakEvenResult::ExternalStop),
            "El stop es de otro cliente (TradingView o TWS): muévelo allí, desde aquí no se "
            "puede modificar");
  // Walks the results by number, so one numbered above 5 is not reached unless the bound is
  // raised.
  for (int value = 0; value <= 5; ++value) {
    EXPECT_FALSE(BreakEvenMessages::ByResult(static_cast<BreakEvenResult>(value)).empty());
  }
}

// Order lists are compared by identity, not content: a and b share one list, while c holds an
// equal copy and still differs. Code that rebuilds an unchanged list therefore produces a
// different snapshot.
TEST(TradingSnapshotTest, EqualOnlyWithTheSameOrderList) {
  auto orders = std::make_shared<const std::vector<Order>>(
      std::vector<Order>{Order(1, Side::Buy, OrderKind::Limit, 100, 1)});
  const TradingSnapshot a{1, 100, 0, orders};
  const TradingSnapshot b{1, 100, 0, orders};
  auto copy = std::make_shared<const std::vector<Order>>(*orders);
  const TradingSnapshot c{1, 100, 0, copy};
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(TradingSnapshot{}, TradingSnapshot{});
  // A default snapshot has an empty list rather than a null pointer, so Orders can be dereferenced
  // without a check.
  EXPECT_TRUE(TradingSnapshot{}.Orders->empty());
}

}  // namespace
}  // namespace vc::core
