/*
 * Pins the wire bytes of the order requests and replies: new, modify, cancel and cancel-all. The
 * tests fill a message with its setters, or decode one from hex, and compare it with a fixed hex
 * string through ExpectGolden, at times with ByteSizeLong as well; the last one looks at enum
 * names and numbers instead. Fields stand in the hex by ascending field number, whatever order the
 * setters ran in, so symbol (110100) leads and template_id (154467) comes near the end.
 */
#include <gtest/gtest.h>

#include "GoldenMessage.h"
#include "rithmic/proto/request_cancel_all_orders.pb.h"
#include "rithmic/proto/request_cancel_order.pb.h"
#include "rithmic/proto/request_modify_order.pb.h"
#include "rithmic/proto/request_new_order.pb.h"
#include "rithmic/proto/response_cancel_order.pb.h"
#include "rithmic/proto/response_new_order.pb.h"

namespace vc::rithmic::test {
namespace {

// A buy of 2 with every field the system sets on a new order; the price fields are left to the
// caller.
rti::RequestNewOrder NewOrder(int price_type) {
  rti::RequestNewOrder order;
  // 312 is written as the varint B8 02: 312 = 2 * 128 + 56, so the low seven bits 0x38 go first
  // with the continuation bit set.
  order.set_template_id(312);
  order.add_user_msg("abc");
  order.set_user_tag("T");
  order.set_fcm_id("F");
  order.set_ib_id("I");
  order.set_account_id("A");
  order.set_symbol("S");
  order.set_exchange("E");
  order.set_quantity(2);
  order.set_transaction_type(rti::RequestNewOrder::BUY);
  order.set_duration(rti::RequestNewOrder::DAY);
  order.set_price_type(price_type);
  order.set_trade_route("R");
  order.set_manual_or_auto(rti::RequestNewOrder::MANUAL);
  return order;
}

TEST(OrderMessagesTest, NewOrdersOfEachKind) {
  auto limit = NewOrder(rti::RequestNewOrder::LIMIT);
  limit.set_price(100.25);
  // symbol, exchange, price, transaction_type, quantity, duration, price_type, trade_route,
  // user_msg, account_id, fcm_id, ib_id, user_tag, template_id, manual_or_auto.
  ExpectGolden(limit,
               "A2 E1 35 01 53 AA E1 35 01 45 91 EE 35 00 00 00 00 00 10 59 40 98 D8 36 01 "
               "A0 D8 36 02 A8 D8 36 01 C0 D8 36 01 82 D9 36 01 52 C2 E9 40 03 61 62 63 "
               "C2 99 4B 01 41 EA 99 4B 01 46 F2 99 4B 01 49 BA A0 4B 01 54 98 B6 4B B8 02 "
               "B0 C5 4B 01");
  // The price costs 11 bytes, a three-byte key and an eight-byte double, which is the gap to the
  // 67 bytes of the market order below.
  EXPECT_EQ(limit.ByteSizeLong(), 78u);

  auto stop = NewOrder(rti::RequestNewOrder::STOP_MARKET);
  stop.set_trigger_price(100.25);
  // trigger_price has number 149247, so its key F9 EF 48 comes after user_msg (132760) and before
  // account_id (154008), whereas the price of a limit order follows exchange directly.
  ExpectGolden(stop,
               "A2 E1 35 01 53 AA E1 35 01 45 98 D8 36 01 A0 D8 36 02 A8 D8 36 01 C0 D8 36 04 "
               "82 D9 36 01 52 C2 E9 40 03 61 62 63 F9 EF 48 00 00 00 00 00 10 59 40 "
               "C2 99 4B 01 41 EA 99 4B 01 46 F2 99 4B 01 49 BA A0 4B 01 54 98 B6 4B B8 02 "
               "B0 C5 4B 01");

  const auto market = NewOrder(rti::RequestNewOrder::MARKET);
  ExpectGolden(market,
               "A2 E1 35 01 53 AA E1 35 01 45 98 D8 36 01 A0 D8 36 02 A8 D8 36 01 C0 D8 36 02 "
               "82 D9 36 01 52 C2 E9 40 03 61 62 63 C2 99 4B 01 41 EA 99 4B 01 46 "
               "F2 99 4B 01 49 BA A0 4B 01 54 98 B6 4B B8 02 B0 C5 4B 01");
  EXPECT_EQ(market.ByteSizeLong(), 67u);
}

TEST(OrderMessagesTest, ModifyOfAStopOrder) {
  rti::RequestModifyOrder modify;
  modify.set_template_id(314);
  modify.add_user_msg("abc");
  modify.set_fcm_id("F");
  modify.set_ib_id("I");
  modify.set_account_id("A");
  modify.set_basket_id("B");
  modify.set_symbol("S");
  modify.set_exchange("E");
  modify.set_quantity(2);
  modify.set_trigger_price(99.5);
  modify.set_price_type(rti::RequestModifyOrder::STOP_MARKET);
  modify.set_manual_or_auto(rti::RequestModifyOrder::MANUAL);
  ExpectGolden(modify,
               "A2 E1 35 01 53 AA E1 35 01 45 E2 ED 35 01 42 A0 D8 36 02 C0 D8 36 04 "
               "C2 E9 40 03 61 62 63 F9 EF 48 00 00 00 00 00 E0 58 40 C2 99 4B 01 41 "
               "EA 99 4B 01 46 F2 99 4B 01 49 98 B6 4B BA 02 B0 C5 4B 01");
  EXPECT_EQ(modify.ByteSizeLong(), 65u);
}

TEST(OrderMessagesTest, SizesOfSingleFields) {
  rti::RequestNewOrder trailing;
  trailing.set_trailing_stop(true);
  ExpectGolden(trailing, "B8 D8 4C 01");

  rti::RequestNewOrder zero_price;
  // Presence is tracked apart from the value: a price set to 0.0 is still written, as a key and
  // eight zero bytes, while a price that was not set takes no room.
  zero_price.set_price(0.0);
  ExpectGolden(zero_price, "91 EE 35 00 00 00 00 00 00 00 00");
  EXPECT_EQ(zero_price.ByteSizeLong(), 11u);
}

TEST(OrderMessagesTest, PriceTypeTheEnumLacksIsKept) {
  // An enum-typed proto2 field would move the unlisted 9 to the unknown fields and write it back
  // after template_id. As an int32 the field keeps it, so the bytes come back in the same order.
  const auto order = Decode<rti::RequestNewOrder>("C0 D8 36 09 98 B6 4B B8 02");
  EXPECT_EQ(order.price_type(), 9);
  EXPECT_TRUE(order.unknown_fields().empty());
  EXPECT_FALSE(rti::RequestNewOrder::PriceType_IsValid(9));
  ExpectGolden(order, "C0 D8 36 09 98 B6 4B B8 02");
}

TEST(OrderMessagesTest, CancelRequestAndItsAcceptingReply) {
  rti::RequestCancelOrder cancel;
  cancel.set_template_id(316);
  cancel.add_user_msg("abc");
  cancel.set_fcm_id("F");
  cancel.set_ib_id("I");
  cancel.set_account_id("A");
  cancel.set_basket_id("B");
  cancel.set_manual_or_auto(rti::RequestCancelOrder::MANUAL);
  ExpectGolden(cancel,
               "E2 ED 35 01 42 C2 E9 40 03 61 62 63 C2 99 4B 01 41 EA 99 4B 01 46 F2 99 4B 01 49 "
               "98 B6 4B BC 02 B0 C5 4B 01");
  EXPECT_EQ(cancel.ByteSizeLong(), 36u);

  rti::ResponseCancelOrder reply;
  reply.set_template_id(317);
  reply.add_user_msg("abc");
  reply.add_rp_code("0");
  reply.set_basket_id("B");
  ExpectGolden(reply, "E2 ED 35 01 42 C2 E9 40 03 61 62 63 F2 E9 40 01 30 98 B6 4B BD 02");
  EXPECT_EQ(reply.ByteSizeLong(), 22u);
}

TEST(OrderMessagesTest, NewOrderReplyCarriesItsData) {
  rti::ResponseNewOrder reply;
  reply.set_template_id(313);
  reply.add_user_msg("abc");
  reply.add_rp_code("0");
  reply.set_basket_id("B");
  ExpectGolden(reply, "E2 ED 35 01 42 C2 E9 40 03 61 62 63 F2 E9 40 01 30 98 B6 4B B9 02");
}

TEST(OrderMessagesTest, CancelAllUserTypeZeroIsAdminSetOrNot) {
  rti::RequestCancelAllOrders set_zero;
  set_zero.set_template_id(346);
  // Zero is a real user type here, so whether the field was set shows only in has_user_type() and
  // in the four extra bytes A0 9B 4B 00. The getter reads 0 in both cases.
  set_zero.set_user_type(0);
  ExpectGolden(set_zero, "A0 9B 4B 00 98 B6 4B DA 02");
  EXPECT_EQ(
      rti::RequestCancelAllOrders::UserType_Name(rti::RequestCancelAllOrders::USER_TYPE_ADMIN),
      "USER_TYPE_ADMIN");
  EXPECT_EQ(rti::RequestCancelAllOrders::USER_TYPE_ADMIN, 0);

  rti::RequestCancelAllOrders unset;
  unset.set_template_id(346);
  ExpectGolden(unset, "98 B6 4B DA 02");
  EXPECT_FALSE(unset.has_user_type());
  EXPECT_EQ(unset.user_type(), rti::RequestCancelAllOrders::USER_TYPE_ADMIN);
}

TEST(OrderMessagesTest, OrderEnumsKeepTheirOwnNames) {
  EXPECT_EQ(rti::RequestNewOrder::Condition_Name(rti::RequestNewOrder::LESSER_THAN_EQUAL_TO),
            "LESSER_THAN_EQUAL_TO");
  EXPECT_EQ(rti::RequestNewOrder::GREATER_THAN_EQUAL_TO, 4);
  EXPECT_EQ(rti::RequestNewOrder::OFFER_PRICE, 2);
  EXPECT_EQ(rti::RequestNewOrder::LIMIT_IF_TOUCHED, 6);
  // Each message nests its own PriceType, so equal names still give two descriptors, and the
  // constants of one message must not be taken for those of the other.
  EXPECT_NE(rti::RequestNewOrder::PriceType_descriptor(),
            rti::RequestModifyOrder::PriceType_descriptor());
  EXPECT_EQ(rti::RequestModifyOrder::PriceType_descriptor()->value_count(), 7);
  // RequestModifyOrder has no transaction_type or duration field and declares no enum for them
  // either; the lookup covers only enums nested in the message itself.
  EXPECT_EQ(rti::RequestModifyOrder::descriptor()->FindEnumTypeByName("TransactionType"), nullptr);
  EXPECT_EQ(rti::RequestModifyOrder::descriptor()->FindEnumTypeByName("Duration"), nullptr);
}

}  // namespace
}  // namespace vc::rithmic::test
