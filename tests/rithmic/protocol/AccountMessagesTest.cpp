/*
 * Pins the exact wire bytes of the login-info, account, trade-route, order and exit-position
 * messages. Most tests fill a message and hand it to ExpectGolden, which compares the encoding and
 * then decodes it back; others start from bytes or a reply and check what is read. Fields are
 * written in field-number order whatever order the setters run in, and a field set to zero, false
 * or empty text still takes bytes.
 */
#include <gtest/gtest.h>

#include <optional>

#include "GoldenMessage.h"
#include "rithmic/proto/request_account_list.pb.h"
#include "rithmic/proto/request_exit_position.pb.h"
#include "rithmic/proto/request_login_info.pb.h"
#include "rithmic/proto/request_show_orders.pb.h"
#include "rithmic/proto/request_subscribe_for_order_updates.pb.h"
#include "rithmic/proto/request_trade_routes.pb.h"
#include "rithmic/proto/response_login_info.pb.h"
#include "rithmic/proto/response_show_orders.pb.h"
#include "rithmic/proto/response_trade_routes.pb.h"
#include "rithmic/proto/trade_route.pb.h"

namespace vc::rithmic::test {
namespace {

TEST(AccountMessagesTest, RequestsAsTheSystemSendsThem) {
  rti::RequestLoginInfo login_info;
  // The id 300 is written as the varint AC 02: 0x2C is 44, plus 2 times 128. The three bytes 98 B6
  // 4B before it are the key of template_id, field 154467.
  login_info.set_template_id(300);
  login_info.add_user_msg("abc");
  ExpectGolden(login_info, "C2 E9 40 03 61 62 63 98 B6 4B AC 02");

  rti::RequestTradeRoutes routes;
  routes.set_template_id(310);
  routes.add_user_msg("abc");
  // Setting false is not the same as leaving the field alone: it adds the four bytes 80 AF 4B 00.
  routes.set_subscribe_for_updates(false);
  ExpectGolden(routes, "C2 E9 40 03 61 62 63 80 AF 4B 00 98 B6 4B B6 02");

  rti::RequestAccountList accounts;
  accounts.set_template_id(302);
  accounts.add_user_msg("abc");
  accounts.set_fcm_id("F");
  accounts.set_ib_id("I");
  accounts.set_user_type(0);
  ExpectGolden(accounts,
               "C2 E9 40 03 61 62 63 EA 99 4B 01 46 F2 99 4B 01 49 A0 9B 4B 00 98 B6 4B AE 02");

  rti::RequestSubscribeForOrderUpdates subscribe;
  subscribe.set_template_id(308);
  subscribe.add_user_msg("abc");
  subscribe.set_fcm_id("F");
  subscribe.set_ib_id("I");
  subscribe.set_account_id("A");
  constexpr std::string_view kSubscribe =
      "C2 E9 40 03 61 62 63 C2 99 4B 01 41 EA 99 4B 01 46 F2 99 4B 01 49 98 B6 4B B4 02";
  ExpectGolden(subscribe, kSubscribe);

  rti::RequestShowOrders show;
  show.set_template_id(320);
  show.add_user_msg("abc");
  show.set_fcm_id("F");
  show.set_ib_id("I");
  show.set_account_id("A");
  // These bytes differ from the subscribe request only in the template id: C0 02 is 320, B4 02 is
  // 308.
  ExpectGolden(show,
               "C2 E9 40 03 61 62 63 C2 99 4B 01 41 EA 99 4B 01 46 F2 99 4B 01 49 98 B6 4B C0 02");

  // 12 bytes are 7 for user_msg (3 of key, 1 of length, 3 of text) and 5 for template_id.
  EXPECT_EQ(login_info.ByteSizeLong(), 12u);
  EXPECT_EQ(routes.ByteSizeLong(), 16u);
  EXPECT_EQ(accounts.ByteSizeLong(), 26u);
  EXPECT_EQ(subscribe.ByteSizeLong(), 27u);
  EXPECT_EQ(show.ByteSizeLong(), 27u);
}

// An empty text that was set is written as its key and a length of 00, four bytes in all. Dropping
// the setter call would drop the field from the wire.
TEST(AccountMessagesTest, EmptyIdsArePresentWithZeroLength) {
  rti::RequestAccountList accounts;
  accounts.set_template_id(302);
  accounts.set_fcm_id("");
  accounts.set_ib_id("");
  accounts.set_user_type(0);
  ExpectGolden(accounts, "EA 99 4B 00 F2 99 4B 00 A0 9B 4B 00 98 B6 4B AE 02");
}

// The account-list request takes the login-info reply's user type number for number, although
// the two UserType enums name 0 differently.
TEST(AccountMessagesTest, UserTypeIsCopiedNumberForNumber) {
  // In the second case the reply has no user type, yet the request must still carry a 0. In the
  // last, neither enum has a name for 7, so both names are empty while the number passes through
  // unchanged.
  struct Case {
    std::optional<int> reply_user_type;
    int wire_value;
    std::string_view reply_name;
    std::string_view request_name;
  };
  const Case cases[] = {
      {0, 0, "USER_TYPE_ADMIN", "USERTYPE_UNSPECIFIED"},
      {std::nullopt, 0, "USER_TYPE_ADMIN", "USERTYPE_UNSPECIFIED"},
      {3, 3, "USER_TYPE_TRADER", "USER_TYPE_TRADER"},
      {7, 7, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire_value);
    rti::ResponseLoginInfo reply;
    reply.set_template_id(301);
    // Leaving the field unset here is what makes the nullopt case differ from an explicit 0.
    if (c.reply_user_type) reply.set_user_type(*c.reply_user_type);
    const auto decoded = Decode<rti::ResponseLoginInfo>(Encode(reply));
    EXPECT_TRUE(decoded.unknown_fields().empty());

    rti::RequestAccountList request;
    request.set_template_id(302);
    request.set_fcm_id(decoded.fcm_id());
    request.set_ib_id(decoded.ib_id());
    // The getter gives 0 for an absent field, and setting that value makes it present in the
    // request.
    request.set_user_type(decoded.user_type());
    // The value is appended as a second hex digit, so this works for 0 to 9 only.
    std::string expected =
        "EA 99 4B 00 F2 99 4B 00 A0 9B 4B 0" + std::to_string(c.wire_value) + " 98 B6 4B AE 02";
    ExpectGolden(request, expected);

    EXPECT_EQ(rti::ResponseLoginInfo::UserType_Name(
                  static_cast<rti::ResponseLoginInfo::UserType>(decoded.user_type())),
              c.reply_name);
    EXPECT_EQ(rti::RequestAccountList::UserType_Name(
                  static_cast<rti::RequestAccountList::UserType>(request.user_type())),
              c.request_name);
  }
}

// The zip is set second but written last, because its field number 144519 is above those of the
// phones, 144516 and 144518.
TEST(AccountMessagesTest, LoginInfoWritesTheZipAfterThePhones) {
  rti::ResponseLoginInfo reply;
  reply.set_address_country("ES");
  reply.set_address_zip("28001");
  reply.set_phone_residence("1");
  reply.set_phone_mobile("3");
  // address_country, phone_residence, phone_mobile, address_zip.
  ExpectGolden(reply, "9A C8 46 02 45 53 A2 C8 46 01 31 B2 C8 46 01 33 BA C8 46 05 32 38 30 30 31");
}

TEST(AccountMessagesTest, RouteMessagesReadAbsentDefaultAsFalse) {
  rti::ResponseTradeRoutes row;
  row.set_template_id(311);
  row.set_trade_route("Rithmic Paper");
  // The flag was not set, so it reads as false and takes no bytes in the encoding below.
  EXPECT_FALSE(row.is_default());
  // trade_route (112016) then template_id.
  ExpectGolden(row, "82 D9 36 0D 52 69 74 68 6D 69 63 20 50 61 70 65 72 98 B6 4B B7 02");

  rti::TradeRoute route;
  route.set_template_id(350);
  route.set_is_default(true);
  ExpectGolden(route, "98 B6 4B DE 02 88 C4 4B 01");
}

TEST(AccountMessagesTest, ShowOrdersReplyKeepsAnyOtherField) {
  // template_id 321, then a symbol field the reply does not declare.
  const auto reply = Decode<rti::ResponseShowOrders>("A2 E1 35 01 53 98 B6 4B C1 02");
  EXPECT_EQ(reply.template_id(), 321);
  EXPECT_EQ(reply.unknown_fields().field_count(), 1);
  // The symbol came first in the input but is written last, since unrecognised fields follow the
  // known ones.
  EXPECT_EQ(Encode(reply), Hex("98 B6 4B C1 02 A2 E1 35 01 53"));
}

TEST(AccountMessagesTest, ExitPositionWithEveryFieldGoesInNumberOrder) {
  rti::RequestExitPosition request;
  // 3504 becomes B0 1B: 0x30 is 48, plus 27 times 128.
  request.set_template_id(3504);
  request.add_user_msg("u");
  request.set_window_name("W");
  request.set_fcm_id("F");
  request.set_ib_id("I");
  request.set_account_id("A");
  request.set_symbol("S");
  request.set_exchange("E");
  request.set_trading_algorithm("X");
  request.set_manual_or_auto(rti::RequestExitPosition::AUTO);
  // symbol, exchange, user_msg, account_id, fcm_id, ib_id, template_id, window_name,
  // trading_algorithm, manual_or_auto.
  ExpectGolden(request,
               "A2 E1 35 01 53 AA E1 35 01 45 C2 E9 40 01 75 C2 99 4B 01 41 EA 99 4B 01 46 "
               "F2 99 4B 01 49 98 B6 4B B0 1B AA C0 4B 01 57 D2 C4 4B 01 58 B0 C5 4B 02");
}

// A placement set to 0 and one left unset both read as UNSPECIFIED. Only has_manual_or_auto and
// the written bytes tell them apart.
TEST(AccountMessagesTest, ExitPositionPlacementZeroIsABareUnspecified) {
  rti::RequestExitPosition set_zero;
  set_zero.set_manual_or_auto(0);
  ExpectGolden(set_zero, "B0 C5 4B 00");
  EXPECT_EQ(rti::RequestExitPosition::OrderPlacement_Name(rti::RequestExitPosition::UNSPECIFIED),
            "UNSPECIFIED");
  rti::RequestExitPosition unset;
  EXPECT_FALSE(unset.has_manual_or_auto());
  EXPECT_EQ(unset.manual_or_auto(), rti::RequestExitPosition::UNSPECIFIED);
}

}  // namespace
}  // namespace vc::rithmic::test
