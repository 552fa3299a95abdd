/*
 * Checks two decisions taken from an account's trade routes: whether the account is simulated, and
 * which route an order for an exchange should use. Both are read straight from an identity built
 * with the two helpers, without a gateway.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rithmic/trading/RithmicAccountIdentity.h"

namespace vc::rithmic::test {
namespace {

RithmicAccountIdentity WithRoutes(std::vector<RithmicTradeRoute> routes) {
  return {"ACC-1", "FCM1", "IB1", std::move(routes)};
}

RithmicTradeRoute Route(std::string exchange, std::string name, std::string status = "enabled",
                        bool is_default = false) {
  return {std::move(exchange), std::move(name), std::move(status), is_default};
}

// One route that does not look simulated makes the whole account live, and so does having no
// routes at all. Names count in either letter case, as "paper-CME" and "PAPER1" show.
TEST(AccountIdentityTest, PaperOnlyWhenEveryRouteIsSimulated) {
  struct Case {
    std::vector<std::string> routes;
    bool paper;
  };
  const std::vector<Case> cases = {
      {{}, false},
      {{"Rithmic-SIM", "paper-CME"}, true},
      {{"Rithmic-SIM", "paper-CME", "LIVE"}, false},
      {{"Test Route"}, true},
      {{"PAPER1"}, true},
      {{"Globex"}, false},
  };
  for (const Case& c : cases) {
    std::vector<RithmicTradeRoute> routes;
    for (const std::string& name : c.routes) routes.push_back(Route("CME", name));
    EXPECT_EQ(WithRoutes(routes).IsPaper(), c.paper) << testing::PrintToString(c.routes);
  }
}

TEST(AccountIdentityTest, TheDefaultRouteWinsThenAnEnabledOneThenTheFirst) {
  // Route a is disabled but is still returned when its exchange has nothing better. The status of
  // b is in capitals to show that letter case does not matter there.
  const RithmicTradeRoute a = Route("CME", "A", "disabled");
  const RithmicTradeRoute b = Route("CME", "B", "ENABLED");
  const RithmicTradeRoute c = Route("CME", "C", "enabled", true);
  // This one is both default and enabled, and stands first in the lists, so it would win if the
  // exchange were not checked first.
  const RithmicTradeRoute other = Route("CBOT", "D", "enabled", true);

  EXPECT_EQ(WithRoutes({other, a, b, c}).RouteFor("cme"), c);
  EXPECT_EQ(WithRoutes({other, a, b}).RouteFor("cme"), b);
  EXPECT_EQ(WithRoutes({other, a}).RouteFor("cme"), a);
  EXPECT_EQ(WithRoutes({other, a}).RouteFor("NYMEX"), std::nullopt);
  EXPECT_EQ(WithRoutes({}).RouteFor("CME"), std::nullopt);
}

}  // namespace
}  // namespace vc::rithmic::test
