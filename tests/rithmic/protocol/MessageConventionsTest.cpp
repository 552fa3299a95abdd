/*
 * Sets out the protobuf behaviour that the rest of the protocol code relies on. The tests go from
 * the encoding of a bare header, through unrecognised fields and enum numbers, to equality,
 * copying, merging, lookup by name and the text form, and end with malformed input. Two results of
 * TryParse must be kept apart: it returns false when a body has no usable template id, and throws
 * MessageParseError when the bytes cannot be read. Most byte strings use the rti.Base header or a
 * login request as a small example.
 */
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GoldenMessage.h"
#include "rithmic/proto/base.pb.h"
#include "rithmic/proto/forced_logout.pb.h"
#include "rithmic/proto/request_heartbeat.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/request_logout.pb.h"
#include "rithmic/proto/request_market_data_update.pb.h"
#include "rithmic/proto/request_rithmic_system_info.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/protocol/MessageParseError.h"

namespace vc::rithmic::test {
namespace {

using google::protobuf::Message;

// The 30-byte subscribe request: request, symbol, exchange, user_msg, update_bits, template_id.
constexpr std::string_view kSubscribe =
    "80 EA 30 01 A2 E1 35 02 45 53 AA E1 35 03 43 4D 45 C2 E9 40 01 61 98 A6 4B 03 98 B6 4B 64";

// Negative numbers are widened to 64 bits before they are written, so -1 needs a ten-byte varint;
// with the three-byte key that makes 13 bytes. An id of 0 that was set takes four bytes, an absent
// one none.
TEST(MessageConventionsTest, BaseTemplateIdEncodings) {
  struct Case {
    std::optional<int> template_id;
    std::string_view hex;
  };
  const std::vector<Case> cases = {
      {10, "98 B6 4B 0A"},
      {3504, "98 B6 4B B0 1B"},
      {0, "98 B6 4B 00"},
      {std::nullopt, ""},
      {-1, "98 B6 4B FF FF FF FF FF FF FF FF FF 01"},
  };
  for (const Case& c : cases) {
    rti::Base base;
    if (c.template_id) base.set_template_id(*c.template_id);
    ExpectGolden(base, c.hex);
  }
  EXPECT_EQ(rti::Base().ByteSizeLong(), 0u);
  rti::Base minus_one;
  minus_one.set_template_id(-1);
  EXPECT_EQ(minus_one.ByteSizeLong(), 13u);
}

TEST(MessageConventionsTest, AnyBodyReadsAsBaseAndWritesItsTemplateIdFirst) {
  // The header type declares template_id and none of the other fields in this body. Those five are
  // kept as unrecognised, so they are written after the id in the order they had, and the header
  // can be read before the real type is known.
  const auto base = Decode<rti::Base>(kSubscribe);
  EXPECT_EQ(base.template_id(), 100);
  EXPECT_EQ(Encode(base), Hex("98 B6 4B 64 80 EA 30 01 A2 E1 35 02 45 53 AA E1 35 03 43 4D 45 "
                              "C2 E9 40 01 61 98 A6 4B 03"));
}

TEST(MessageConventionsTest, EmptyBodyHasEveryFieldAbsentAndNoTemplate) {
  // An empty body is valid protobuf, so the parse succeeds and just finds nothing.
  const auto login = Decode<rti::RequestLogin>("");
  std::vector<const google::protobuf::FieldDescriptor*> present;
  login.GetReflection()->ListFields(login, &present);
  EXPECT_TRUE(present.empty());
  EXPECT_TRUE(login.unknown_fields().empty());

  // Starting from -1 shows that TryParse writes the id even when it returns false: it becomes 0.
  int template_id = -1;
  std::shared_ptr<const Message> message;
  EXPECT_FALSE(RithmicTemplates::TryParse("", template_id, message));
  EXPECT_EQ(template_id, 0);
  EXPECT_EQ(message, nullptr);
}

// A repeated single field is not an error: 10 is replaced by 12, and the message then writes the
// field once.
TEST(MessageConventionsTest, LaterTemplateIdWins) {
  const auto base = Decode<rti::Base>("98 B6 4B 0A 98 B6 4B 0C");
  EXPECT_EQ(base.template_id(), 12);
  EXPECT_EQ(Encode(base), Hex("98 B6 4B 0C"));
}

// Key 9A has the field number of template_id but announces a length-delimited value. The byte 0A
// behind it is therefore not read as id 10, and the template lookup finds 0.
TEST(MessageConventionsTest, LengthDelimitedTemplateIdStaysUnrecognised) {
  const auto alone = Decode<rti::Base>("9A B6 4B 01 0A");
  EXPECT_FALSE(alone.has_template_id());
  EXPECT_EQ(alone.template_id(), 0);

  int template_id = -1;
  std::shared_ptr<const Message> message;
  EXPECT_FALSE(
      RithmicTemplates::TryParse(vc::test::FromHex("9A B6 4B 01 0A"), template_id, message));
  EXPECT_EQ(template_id, 0);

  // The unreadable field does not disturb a proper one after it, so the id is 11 and both are
  // written again.
  const auto with_known = Decode<rti::Base>("9A B6 4B 01 0A 98 B6 4B 0B");
  EXPECT_EQ(with_known.template_id(), 11);
  EXPECT_EQ(Encode(with_known), Hex("98 B6 4B 0B 9A B6 4B 01 0A"));
}

TEST(MessageConventionsTest, UnknownFieldSurvivesAfterKnownFields) {
  // Field 100001 is not in the heartbeat schema.
  const auto heartbeat = Decode<rti::RequestHeartbeat>("88 EA 30 05 98 B6 4B 12");
  EXPECT_EQ(heartbeat.template_id(), 18);
  EXPECT_EQ(heartbeat.unknown_fields().field_count(), 1);
  // The unrecognised field came first in the input and now comes last, so bytes may change order
  // on a round trip while no content is lost.
  EXPECT_EQ(Encode(heartbeat), Hex("98 B6 4B 12 88 EA 30 05"));
}

TEST(MessageConventionsTest, EnumNumberTheEnumLacksStaysInItsField) {
  // The field holds a plain number, so 9 stays readable although the enum has no such value. A
  // caller must therefore check SysInfraType_IsValid before treating it as one of the names.
  const auto login = Decode<rti::RequestLogin>("A8 81 4B 09 98 B6 4B 0A");
  EXPECT_TRUE(login.has_infra_type());
  EXPECT_EQ(login.infra_type(), 9);
  EXPECT_TRUE(login.unknown_fields().empty());
  EXPECT_FALSE(rti::RequestLogin::SysInfraType_IsValid(9));

  rti::RequestLogin built;
  built.set_template_id(10);
  built.set_infra_type(9);
  ExpectGolden(built, "A8 81 4B 09 98 B6 4B 0A");
}

// Equals compares what the getters return, so an absent field equals one set to its default. That
// is why presence has to be checked through the encoded bytes, as ExpectGolden does. Messages that
// are equal must also have the same hash.
TEST(MessageConventionsTest, EqualityComparesReadValues) {
  rti::RequestLogin absent_user;
  rti::RequestLogin empty_user;
  empty_user.set_user("");
  EXPECT_TRUE(Equals(absent_user, empty_user));
  EXPECT_EQ(Hash(absent_user), Hash(empty_user));

  rti::Base absent_id;
  rti::Base zero_id;
  zero_id.set_template_id(0);
  EXPECT_TRUE(Equals(absent_id, zero_id));
  EXPECT_EQ(Hash(absent_id), Hash(zero_id));

  rti::ResponseLogin plus_zero;
  rti::ResponseLogin minus_zero;
  plus_zero.set_heartbeat_interval(0.0);
  minus_zero.set_heartbeat_interval(-0.0);
  // The == operator would call these two zeros equal; here the sign counts.
  EXPECT_FALSE(Equals(plus_zero, minus_zero));

  rti::ResponseLogin nan_a;
  rti::ResponseLogin nan_b;
  nan_a.set_heartbeat_interval(std::numeric_limits<double>::quiet_NaN());
  nan_b.set_heartbeat_interval(std::numeric_limits<double>::quiet_NaN());
  // The == operator would call two NaNs different; here they match, so a message holding one still
  // equals its copy.
  EXPECT_TRUE(Equals(nan_a, nan_b));
  EXPECT_EQ(Hash(nan_a), Hash(nan_b));
}

TEST(MessageConventionsTest, EqualityComparesListsTypesAndUnrecognisedFields) {
  rti::RequestLogin ab;
  ab.add_user_msg("a");
  ab.add_user_msg("b");
  rti::RequestLogin ba;
  ba.add_user_msg("b");
  ba.add_user_msg("a");
  rti::RequestLogin a;
  a.add_user_msg("a");
  // Lists are compared by position and length: the same two texts in another order differ, and so
  // does a shorter list.
  EXPECT_FALSE(Equals(ab, ba));
  EXPECT_FALSE(Equals(ab, a));
  EXPECT_TRUE(Equals(ab, ab));
  EXPECT_TRUE(Equals(ab, rti::RequestLogin(ab)));

  // Same bytes, different types.
  rti::RequestLogout logout;
  rti::RequestRithmicSystemInfo info;
  // Both messages are empty and encode to nothing, so the type alone separates them.
  EXPECT_FALSE(Equals(logout, info));

  const auto plain = Decode<rti::RequestHeartbeat>("98 B6 4B 12");
  const auto with_unknown = Decode<rti::RequestHeartbeat>("98 B6 4B 12 88 EA 30 05");
  const auto other_unknown = Decode<rti::RequestHeartbeat>("98 B6 4B 12 88 EA 30 06");
  EXPECT_FALSE(Equals(plain, with_unknown));
  // The unrecognised values 5 and 6 differ, so such fields count although no getter shows them.
  EXPECT_FALSE(Equals(with_unknown, other_unknown));
  // The place of the unrecognised field among the known ones does not matter once the message is
  // parsed.
  EXPECT_TRUE(Equals(with_unknown, Decode<rti::RequestHeartbeat>("88 EA 30 05 98 B6 4B 12")));
}

TEST(MessageConventionsTest, CloneKeepsPresenceListsAndUnrecognisedFields) {
  auto original = Decode<rti::RequestMarketDataUpdate>(kSubscribe);
  // Merging adds this field to what was parsed, where ParseFromString would clear the message
  // first.
  original.MergeFromString(vc::test::FromHex("88 EA 30 05"));
  // New makes an empty message of the same concrete type through the base class, which is how code
  // copies a message whose type it does not know.
  std::unique_ptr<Message> copy(original.New());
  copy->CopyFrom(original);
  EXPECT_TRUE(Equals(*copy, original));
  // Equals ignores presence, so the bytes are compared as well.
  EXPECT_EQ(Encode(*copy), Encode(original));
}

// Presence in the source decides what is overwritten. The password was set to empty text, so it
// replaces "old"; the user was not set, so "kept" remains. Lists are joined, with the target's
// entries first.
TEST(MessageConventionsTest, MergingAppendsListsAndOverwritesPresentFields) {
  rti::RequestLogin target;
  target.add_user_msg("first");
  target.set_user("kept");
  target.set_password("old");
  rti::RequestLogin source;
  source.add_user_msg("second");
  source.set_password("");
  target.MergeFrom(source);
  ASSERT_EQ(target.user_msg_size(), 2);
  EXPECT_EQ(target.user_msg(0), "first");
  EXPECT_EQ(target.user_msg(1), "second");
  EXPECT_EQ(target.user(), "kept");
  EXPECT_TRUE(target.has_password());
  EXPECT_EQ(target.password(), "");
}

TEST(MessageConventionsTest, FieldLookupByName) {
  const auto* login = rti::RequestLogin::descriptor();
  const auto* user_msg = login->FindFieldByName("user_msg");
  ASSERT_NE(user_msg, nullptr);
  EXPECT_EQ(user_msg->number(), 132760);
  EXPECT_TRUE(user_msg->is_repeated());
  EXPECT_EQ(rti::ForcedLogout::descriptor()->FindFieldByName("user_msg"), nullptr);
  EXPECT_EQ(rti::ForcedLogout::descriptor()->FindFieldByName("rp_code"), nullptr);
  EXPECT_EQ(login->FindFieldByName("rp_code"), nullptr);

  // rp_code lives in every response and in the rejection, and nowhere else; user_msg in every
  // message but those that arrive unasked or carry only a header.
  const std::set<std::string> without_user_msg = {"ForcedLogout",
                                                  "LastTrade",
                                                  "BestBidOffer",
                                                  "TimeBar",
                                                  "TradeRoute",
                                                  "RithmicOrderNotification",
                                                  "ExchangeOrderNotification",
                                                  "InstrumentPnLPositionUpdate",
                                                  "AccountPnLPositionUpdate"};
  // Runs over every registered template and checks both directions: a type that lacks an expected
  // list fails, and so does one that has a list it should not. A new unasked message without
  // user_msg must be added to the set above.
  for (const auto& [id, prototype] : RithmicTemplates::Table()) {
    const auto* type = prototype->GetDescriptor();
    const std::string& name = type->name();
    // The rule goes by the type's name, so a new reply whose name does not start with "Response"
    // would need its own exception, as Reject has.
    const bool responds = name.starts_with("Response") || name == "Reject";
    EXPECT_EQ(type->FindFieldByName("rp_code") != nullptr, responds) << name;
    EXPECT_EQ(type->FindFieldByName("user_msg") == nullptr, without_user_msg.contains(name))
        << name;
  }
  EXPECT_EQ(rti::Base::descriptor()->FindFieldByName("user_msg"), nullptr);
}

TEST(MessageConventionsTest, ReflectionReadsHeaderFieldsOfAnyMessage) {
  const auto subscribe = Decode<rti::RequestMarketDataUpdate>(kSubscribe);
  // The base-class reference hides the generated getters, so the values below can come only
  // through reflection. The field descriptors must be taken from this same message type.
  const Message& message = subscribe;
  const auto* template_id = message.GetDescriptor()->FindFieldByName("template_id");
  const auto* user_msg = message.GetDescriptor()->FindFieldByName("user_msg");
  ASSERT_NE(template_id, nullptr);
  ASSERT_NE(user_msg, nullptr);
  EXPECT_EQ(message.GetReflection()->GetInt32(message, template_id), 100);
  // Index 0 must exist before it is read. It does here, because the subscribe bytes hold one
  // user_msg, "a".
  EXPECT_EQ(message.GetReflection()->GetRepeatedString(message, user_msg, 0), "a");
}

// The setters run in another order than the output, which follows the field numbers. Names turn
// into camel case, and the false flag is shown because it was set.
TEST(MessageConventionsTest, ToStringIsJsonOfPresentFieldsInNumberOrder) {
  rti::RequestLogin login;
  login.set_template_id(10);
  login.set_template_version("3.9");
  login.set_app_name("VelmorinCharts");
  login.set_aggregated_quotes(false);
  EXPECT_EQ(ToString(login),
            R"({"appName":"VelmorinCharts","templateVersion":"3.9","aggregatedQuotes":false,)"
            R"("templateId":10})");
  // With nothing present the text is still a valid JSON object.
  EXPECT_EQ(ToString(rti::ForcedLogout()), "{}");
}

TEST(MessageConventionsTest, ToStringNeverShowsThePassword) {
  rti::RequestLogin login;
  login.set_template_id(10);
  login.set_user("trader");
  login.set_password("s3cr3t-Pw");
  // A password that is present is shown as a fixed mark, so a log line still tells that one was
  // sent without giving its text.
  EXPECT_EQ(ToString(login), R"({"password":"***","user":"trader","templateId":10})");
  // The message itself still carries it, byte for byte.
  EXPECT_EQ(login.password(), "s3cr3t-Pw");

  rti::RequestLogin without;
  without.set_template_id(10);
  // An absent password gets no mark, so the key appears only when the field was set.
  EXPECT_EQ(ToString(without), R"({"templateId":10})");
}

TEST(MessageConventionsTest, MalformedBodyFailsTheParse) {
  const std::vector<std::string_view> malformed = {
      "98 B6",                                      // truncated key
      "98 B6 4B",                                   // key without its value
      "A2 E1 35 05 45 53",                          // length beyond the end
      "98 B6 4B FF FF FF FF FF FF FF FF FF FF 01",  // over-long varint
      "9C B6 4B",                                   // end-group key without its start
  };
  for (std::string_view hex : malformed) {
    int template_id = -1;
    std::shared_ptr<const Message> message;
    // Broken bytes raise an exception rather than the false of an unknown template, and the output
    // pointer stays null, so a caller cannot pick up a half-read message.
    EXPECT_THROW(RithmicTemplates::TryParse(vc::test::FromHex(hex), template_id, message),
                 MessageParseError)
        << hex;
    EXPECT_EQ(message, nullptr);
  }
  // A body that reads as a header but not as its own type: the packed run of data_bar_ssboe
  // ends inside a varint, which the header keeps as an opaque unrecognised field.
  const std::string body = vc::test::FromHex("92 9A 3A 01 FF 98 B6 4B CF 01");
  // The header parse succeeds and gives 207, so the exception below must come from the second
  // parse, as the tick-bar reply type.
  EXPECT_EQ(Decode<rti::Base>("92 9A 3A 01 FF 98 B6 4B CF 01").template_id(), 207);
  int template_id = -1;
  std::shared_ptr<const Message> message;
  EXPECT_THROW(RithmicTemplates::TryParse(body, template_id, message), MessageParseError);
  EXPECT_EQ(message, nullptr);
}

}  // namespace
}  // namespace vc::rithmic::test
