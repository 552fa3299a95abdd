// The fake's trading side: the account questions of the order plant, the subscriptions of the
// order and PnL plants, and the PnL updates it pushes.
#include "rithmic/proto/account_pnl_position_update.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/response_account_list.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/proto/response_login_info.pb.h"
#include "rithmic/proto/response_pnl_position_updates.pb.h"
#include "rithmic/proto/response_subscribe_for_order_updates.pb.h"
#include "rithmic/proto/response_trade_routes.pb.h"
#include "support/rithmic/FakeRithmic.h"

namespace vc::test {

namespace {

constexpr int kOrderPlant = 2;
constexpr int kPnlPlant = 4;

// Carries no rp_code, which is what sets a data row apart from the closing answer of the same
// template.
template <typename Message>
std::shared_ptr<Message> Row(int template_id) {
  auto row = std::make_shared<Message>();
  row->set_template_id(template_id);
  return row;
}

template <typename Message>
std::shared_ptr<Message> Closing(int template_id, const char* code = "0") {
  auto closing = Row<Message>(template_id);
  closing->add_rp_code(code);
  return closing;
}

}  // namespace

// Registers the answers a trading client needs after login. The lambdas that use the user hold
// their own copies, so changing the caller's struct later has no effect on them; another call is
// needed to script different data.
void FakeRithmic::ServeTradingUser(FakeTradingUser user) {
  OnRequest(
      300,
      [user](const FakeRithmicReceived&) {
        // Without login info the answer is a lone code "7" with none of the user's ids in it.
        if (!user.HasLoginInfo) {
          return std::vector<Reply>{Closing<rti::ResponseLoginInfo>(301, "7")};
        }
        // The closing answer carries the data.
        auto login_info = Closing<rti::ResponseLoginInfo>(301);
        login_info->set_fcm_id(user.FcmId);
        login_info->set_ib_id(user.IbId);
        // The user type is optional: when it has no value the field stays unset, which differs
        // from sending a type of 0.
        if (user.UserType) login_info->set_user_type(*user.UserType);
        return std::vector<Reply>{login_info};
      },
      kOrderPlant);
  OnRequest(
      302,
      [user](const FakeRithmicReceived&) {
        std::vector<Reply> answers;
        // Sends one row for each account, then the closing answer. Two accounts give three
        // messages; a user with none still gets the closing one, so the client isn't left waiting.
        for (const std::string& account_id : user.AccountIds) {
          auto row = Row<rti::ResponseAccountList>(303);
          row->set_fcm_id(user.FcmId);
          row->set_ib_id(user.IbId);
          row->set_account_id(account_id);
          row->set_account_currency("EUR");
          answers.push_back(row);
        }
        answers.push_back(Closing<rti::ResponseAccountList>(303));
        return answers;
      },
      kOrderPlant);
  OnRequest(
      310,
      [user](const FakeRithmicReceived&) {
        std::vector<Reply> answers;
        // Routes are sent in the order given, with status and default flag passed through
        // unchanged, so a test can offer closed routes or several defaults.
        for (const FakeTradeRoute& route : user.Routes) {
          auto row = Row<rti::ResponseTradeRoutes>(311);
          row->set_exchange(route.Exchange);
          row->set_trade_route(route.Route);
          row->set_status(route.Status);
          row->set_is_default(route.IsDefault);
          answers.push_back(row);
        }
        answers.push_back(Closing<rti::ResponseTradeRoutes>(311));
        return answers;
      },
      kOrderPlant);
  // Subscribing only earns an acknowledgement. Nothing is recorded and no update follows by
  // itself; updates come from explicit pushes.
  OnRequest(
      308,
      [](const FakeRithmicReceived&) {
        return std::vector<Reply>{Closing<rti::ResponseSubscribeForOrderUpdates>(309)};
      },
      kOrderPlant);
  OnRequest(
      400,
      [](const FakeRithmicReceived&) {
        return std::vector<Reply>{Closing<rti::ResponsePnLPositionUpdates>(401)};
      },
      kPnlPlant);
}

// Accepts a login only if user, password and system name all match exactly. The right user and
// password with another system name still get "13" and a text entry, with nothing to say which
// value was wrong.
void FakeRithmic::RequireLogin(std::string user, std::string password, std::string system_name) {
  OnRequest(10, [user, password, system_name](const FakeRithmicReceived& received) {
    const auto& login = dynamic_cast<const rti::RequestLogin&>(*received.Message);
    auto answer = Row<rti::ResponseLogin>(11);
    if (login.user() == user && login.password() == password &&
        login.system_name() == system_name) {
      answer->add_rp_code("0");
    } else {
      answer->add_rp_code("13");
      answer->add_rp_code("permission denied");
    }
    return std::vector<Reply>{answer};
  });
}

// Only builds the update; the caller has to push it. Amounts are passed on as text without
// parsing, so a test controls their exact format. An open_pnl without a value leaves the field
// out, while "0" sends a real zero.
FakeRithmic::Reply FakeRithmic::AccountPnl(const std::string& account_id,
                                           const std::string& balance,
                                           const std::string& day_closed_pnl,
                                           const std::optional<std::string>& open_pnl) {
  auto update = Row<rti::AccountPnLPositionUpdate>(451);
  update->set_account_id(account_id);
  update->set_account_balance(balance);
  update->set_day_closed_pnl(day_closed_pnl);
  if (open_pnl) update->set_open_position_pnl(*open_pnl);
  return update;
}

}  // namespace vc::test
