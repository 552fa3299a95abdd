/*
 * Checks how the account's protocol messages are turned into its own values, and how the account
 * list request is built from the login info. SummaryReader is the one part with state: it
 * remembers the last readable open result between calls, so the order of updates matters. The
 * account and route readers work on whole lists of reply rows and skip those without a name.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rithmic/proto/response_account_list.pb.h"
#include "rithmic/proto/response_trade_routes.pb.h"
#include "rithmic/trading/RithmicAccountMessages.h"

namespace vc::rithmic::test {
namespace {

namespace Messages = RithmicAccountMessages;

// The open result is left unset when none is given, so tests can tell an absent field from one
// with unreadable text.
rti::AccountPnLPositionUpdate Update(std::string balance, std::string day_closed,
                                     std::optional<std::string> open = std::nullopt) {
  rti::AccountPnLPositionUpdate update;
  update.set_template_id(451);
  update.set_account_balance(std::move(balance));
  update.set_day_closed_pnl(std::move(day_closed));
  if (open) update.set_open_position_pnl(*open);
  return update;
}

// Balance and closed result must both be readable, or there is no summary. Outer spaces, a sign
// and an exponent are accepted, so "1.2345E3" gives 1234.5. Any comma is refused, as "12,5" could
// mean 12.5 or 125 depending on the locale.
TEST(AccountMessagesReadTest, FiguresReadOnlyAsInvariantNumbers) {
  struct Case {
    std::string text;
    std::optional<double> balance;
  };
  const Case cases[] = {
      {" 1234.5 ", 1234.5},      {"1.2345E3", 1234.5},
      {"-12.5", -12.5},          {"+7", 7.0},
      {"1,234.5", std::nullopt}, {"1,000.00", std::nullopt},
      {"12,5", std::nullopt},    {"", std::nullopt},
      {"$12", std::nullopt},     {"(12)", std::nullopt},
  };
  for (const Case& c : cases) {
    // A new reader for each row keeps an earlier row from influencing the result.
    Messages::SummaryReader reader;
    const std::optional<RithmicAccountSummary> summary = reader.Read(Update(c.text, "0"));
    EXPECT_EQ(summary.has_value(), c.balance.has_value()) << c.text;
    if (summary && c.balance) {
      EXPECT_EQ(summary->Balance, *c.balance) << c.text;
    }
    // The day's closed result reads the same way.
    EXPECT_EQ(Messages::SummaryReader().Read(Update("0", c.text)).has_value(),
              c.balance.has_value())
        << c.text;
  }
}

// The value goes from none to -125.5, stays there when the field is absent or holds "n/a", and
// changes to 4 only when " 4 " is read. Balance and closed result are taken fresh from each
// update.
TEST(AccountMessagesReadTest, TheOpenResultIsKeptUntilAReadableOneReplacesIt) {
  Messages::SummaryReader reader;
  EXPECT_EQ(reader.Read(Update("100", "1")), (RithmicAccountSummary{100, 1, "USD", std::nullopt}));
  EXPECT_EQ(reader.Read(Update("100", "1", "-125.5"))->OpenPnl, -125.5);
  EXPECT_EQ(reader.Read(Update("101", "2"))->OpenPnl, -125.5);
  EXPECT_EQ(reader.Read(Update("101", "2", "n/a"))->OpenPnl, -125.5);
  // An update that gives no summary leaves the open result alone too.
  EXPECT_EQ(reader.Read(Update("1,000", "2", "9")), std::nullopt);
  EXPECT_EQ(reader.Read(Update("102", "3", " 4 ")), (RithmicAccountSummary{102, 3, "USD", 4.0}));
}

TEST(AccountMessagesReadTest, TheFirstNamedAccountAndTheNamedRoutesAreTaken) {
  const auto account = [](std::string id) {
    auto row = std::make_shared<rti::ResponseAccountList>();
    row->set_account_id(std::move(id));
    return row;
  };
  const auto route = [](std::string name) {
    auto row = std::make_shared<rti::ResponseTradeRoutes>();
    row->set_exchange("CME");
    row->set_trade_route(std::move(name));
    row->set_status("enabled");
    return row;
  };
  // Rows without an id are passed over, so the second row wins; with no named row the result is
  // empty rather than an empty string.
  EXPECT_EQ(Messages::FirstAccountOf({account(""), account("B"), account("C")}), "B");
  EXPECT_EQ(Messages::FirstAccountOf({account(""), account("")}), std::nullopt);
  // The rows never set a default flag, and the routes read from them have it as false.
  EXPECT_EQ(Messages::RoutesOf({route("A"), route(""), route("C")}),
            (std::vector<RithmicTradeRoute>{{"CME", "A", "enabled", false},
                                            {"CME", "C", "enabled", false}}));
}

// A missing user type and a user type of 0 both go out as a present 0, while 3 and 7 pass through
// unchanged.
TEST(AccountMessagesReadTest, TheAccountListRequestCopiesTheLoginInfoNumberForNumber) {
  for (const std::optional<int> user_type : {std::optional<int>(), std::optional<int>(0),
                                             std::optional<int>(3), std::optional<int>(7)}) {
    rti::ResponseLoginInfo login_info;
    if (user_type) login_info.set_user_type(*user_type);
    const rti::RequestAccountList request = Messages::AccountListRequest(login_info);
    EXPECT_EQ(request.template_id(), 302);
    EXPECT_TRUE(request.has_user_type());
    EXPECT_EQ(request.user_type(), user_type.value_or(0));
    // Absent ids go out present and empty.
    EXPECT_TRUE(request.has_fcm_id() && request.has_ib_id());
    // Joining the two ids checks both at once, since the sum is empty only if each part is.
    EXPECT_EQ(request.fcm_id() + request.ib_id(), "");
  }
}

}  // namespace
}  // namespace vc::rithmic::test
