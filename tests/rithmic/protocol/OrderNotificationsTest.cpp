/*
 * Checks how the two order notification messages are laid out on the wire and how absent and
 * unknown fields behave. Some tests compare short messages with fixed hex. The largest fills every
 * field through reflection with SetEveryField and then has WireNumbers read the field numbers back
 * from the bytes without a schema, which shows the order in which they were written. The last one
 * compares enum numbers, which differ between the two messages even where the names agree.
 */
#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "GoldenMessage.h"
#include "rithmic/proto/exchange_order_notification.pb.h"
#include "rithmic/proto/rithmic_order_notification.pb.h"

namespace vc::rithmic::test {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Sets every field of the message to a value other than its default.
void SetEveryField(Message& message) {
  const auto* type = message.GetDescriptor();
  const auto* r = message.GetReflection();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* f = type->field(i);
    // A gtest ASSERT leaves only this helper, not the test that called it, and it compiles here
    // because the function returns void. The Set calls below work on singular fields only, so a
    // repeated one stops the filling and is named.
    ASSERT_FALSE(f->is_repeated()) << f->name();
    switch (f->cpp_type()) {
      // Enum-like fields such as notify_type are declared int32, so they land here and get 1. An
      // unsigned or a real enum field would reach the FAIL below instead of staying unset
      // unnoticed.
      case FieldDescriptor::CPPTYPE_INT32:
        r->SetInt32(&message, f, 1);
        break;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        r->SetDouble(&message, f, 1.5);
        break;
      case FieldDescriptor::CPPTYPE_BOOL:
        r->SetBool(&message, f, true);
        break;
      case FieldDescriptor::CPPTYPE_STRING:
        r->SetString(&message, f, "x");
        break;
      default:
        FAIL() << "unexpected type of " << f->name();
    }
  }
}

// The field numbers of an encoding, in wire order.
std::vector<int> WireNumbers(const std::string& bytes) {
  // An UnknownFieldSet parses without a descriptor and keeps the fields in the order of the bytes,
  // so it reveals the written order that a decoded message would hide.
  google::protobuf::UnknownFieldSet fields;
  EXPECT_TRUE(fields.ParseFromString(bytes));
  std::vector<int> numbers;
  for (int i = 0; i < fields.field_count(); ++i) numbers.push_back(fields.field(i).number());
  return numbers;
}

TEST(OrderNotificationsTest, HeaderOnlyBodiesReadDefaults) {
  rti::RithmicOrderNotification rithmic;
  rithmic.set_template_id(351);
  ExpectGolden(rithmic, "98 B6 4B DF 02");
  const auto decoded_rithmic = Decode<rti::RithmicOrderNotification>("98 B6 4B DF 02");
  // An absent int32 reads 0, which is the number of NOTIFYTYPE_UNSPECIFIED; absence itself shows
  // only through the has_ methods.
  EXPECT_EQ(decoded_rithmic.notify_type(), rti::RithmicOrderNotification::NOTIFYTYPE_UNSPECIFIED);
  EXPECT_FALSE(decoded_rithmic.has_status());
  EXPECT_EQ(decoded_rithmic.total_unfilled_size(), 0);

  rti::ExchangeOrderNotification exchange;
  exchange.set_template_id(352);
  ExpectGolden(exchange, "98 B6 4B E0 02");
  const auto decoded_exchange = Decode<rti::ExchangeOrderNotification>("98 B6 4B E0 02");
  EXPECT_EQ(decoded_exchange.notify_type(), rti::ExchangeOrderNotification::NOTIFYTYPE_UNSPECIFIED);
  EXPECT_FALSE(decoded_exchange.is_snapshot());
}

TEST(OrderNotificationsTest, FullySetNotificationsGoFromSymbolToBracketType) {
  struct Case {
    std::unique_ptr<Message> message;
    size_t fields;
  };
  // The counts equal the number of fields each message declares, since SetEveryField sets each one
  // once and none is repeated.
  Case cases[] = {{std::make_unique<rti::RithmicOrderNotification>(), 47},
                  {std::make_unique<rti::ExchangeOrderNotification>(), 73}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.message->GetDescriptor()->name());
    SetEveryField(*c.message);
    const std::string bytes = c.message->SerializeAsString();
    // The expected hex comes from the message's own bytes, so no fixed value is pinned here; the
    // checks of the numbers and of the first and last bytes below do that.
    ExpectGolden(*c.message, vc::test::ToHex(bytes));

    const std::vector<int> numbers = WireNumbers(bytes);
    ASSERT_EQ(numbers.size(), c.fields);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(numbers.front(), 110100);  // symbol
    EXPECT_EQ(numbers.back(), 157087);   // bracket_type
    EXPECT_TRUE(Encode(*c.message).starts_with("A2 E1 35"));
    EXPECT_TRUE(Encode(*c.message).ends_with("F8 D9 4C 01"));

    // template_id falls between currency and cancel_after_secs.
    const auto at = std::find(numbers.begin(), numbers.end(), 154467);
    // Reading at - 1 and at + 1 needs template_id to be present and neither first nor last; symbol
    // and bracket_type hold those places.
    ASSERT_NE(at, numbers.end());
    EXPECT_EQ(*(at - 1), 154382);
    EXPECT_EQ(*(at + 1), 154488);
  }
}

TEST(OrderNotificationsTest, FillGroupHasConsecutiveNumbers) {
  rti::ExchangeOrderNotification fill;
  fill.set_fill_price(1.5);
  fill.set_fill_size(1);
  fill.set_fill_time("t");
  fill.set_fill_date("d");
  fill.set_fill_id("i");
  EXPECT_EQ(WireNumbers(fill.SerializeAsString()),
            (std::vector<int>{110307, 110308, 110309, 110310, 110311}));
  EXPECT_TRUE(Encode(fill).starts_with("99 EE 35"));
  EXPECT_TRUE(Encode(fill).ends_with("BA EE 35 01 69"));
}

TEST(OrderNotificationsTest, FillOfTwentyFourBytes) {
  rti::ExchangeOrderNotification fill;
  fill.set_template_id(352);
  fill.set_notify_type(rti::ExchangeOrderNotification::FILL);
  fill.set_fill_price(4501.25);
  fill.set_fill_size(2);
  // The 24 bytes are 11 for the price, 4 for the size, 4 for notify_type and 5 for template_id,
  // whose value 352 takes two varint bytes.
  ExpectGolden(fill, "99 EE 35 00 00 00 00 40 95 B1 40 A0 EE 35 02 C8 81 4B 05 98 B6 4B E0 02");
  EXPECT_EQ(fill.ByteSizeLong(), 24u);
  const auto decoded = Decode<rti::ExchangeOrderNotification>(Encode(fill));
  EXPECT_FALSE(decoded.has_fill_id());
  EXPECT_EQ(decoded.fill_id(), "");
}

TEST(OrderNotificationsTest, SingleFieldSizes) {
  rti::RithmicOrderNotification snapshot;
  snapshot.set_is_snapshot(true);
  ExpectGolden(snapshot, "C8 E2 35 01");

  rti::RithmicOrderNotification price;
  price.set_price(100.25);
  ExpectGolden(price, "91 EE 35 00 00 00 00 00 10 59 40");

  rti::ExchangeOrderNotification internal;
  internal.set_is_rithmic_internal_msg(true);
  EXPECT_EQ(internal.ByteSizeLong(), 4u);
}

TEST(OrderNotificationsTest, CountryCodeIsFieldOneFiveFourOneSevenTwo) {
  rti::RithmicOrderNotification with_code;
  with_code.set_country_code("ES");
  ExpectGolden(with_code, "E2 A3 4B 02 45 53");

  // 154712 is the country code of the login replies, not of the notifications.
  const auto other = Decode<rti::RithmicOrderNotification>("C2 C5 4B 02 45 53 98 B6 4B DF 02");
  EXPECT_FALSE(other.has_country_code());
  EXPECT_EQ(other.unknown_fields().field_count(), 1);
  // Known fields are written before unknown ones, so the unknown country code that led the input
  // follows template_id in the output.
  EXPECT_EQ(Encode(other), Hex("98 B6 4B DF 02 C2 C5 4B 02 45 53"));
}

TEST(OrderNotificationsTest, NotifyTypesShareNamesNotNumbers) {
  EXPECT_EQ(rti::RithmicOrderNotification::GENERIC, 19);
  EXPECT_EQ(rti::ExchangeOrderNotification::GENERIC, 9);
  EXPECT_EQ(rti::ExchangeOrderNotification::FILL, 5);
  EXPECT_EQ(rti::RithmicOrderNotification::NotifyType_descriptor()->value_count(), 21);
  EXPECT_EQ(rti::ExchangeOrderNotification::NotifyType_descriptor()->value_count(), 10);
  EXPECT_EQ(rti::RithmicOrderNotification::LINK_ORDERS_FAILED, 20);
  EXPECT_EQ(rti::ExchangeOrderNotification::NOT_CANCELLED, 8);
  EXPECT_EQ(rti::RithmicOrderNotification::SS, 3);
  EXPECT_EQ(rti::ExchangeOrderNotification::PriceType_descriptor()->value_count(), 5);
  EXPECT_EQ(rti::ExchangeOrderNotification::TARGET_AND_STOP_STATIC, 6);
  EXPECT_NE(rti::RithmicOrderNotification::PriceType_descriptor(),
            rti::ExchangeOrderNotification::PriceType_descriptor());
}

}  // namespace
}  // namespace vc::rithmic::test
