/*
 * Checks the wire form of the PnL messages: the subscription and snapshot requests, their replies,
 * and the updates for an instrument and for an account. The tests set fields or decode hex, then
 * compare the bytes and what the has_ methods report. The two replies go through
 * RithmicTemplates::TryParse, where the template id is the one thing that tells them apart,
 * because their bodies are otherwise the same.
 */
#include <gtest/gtest.h>

#include "GoldenMessage.h"
#include "rithmic/proto/account_pnl_position_update.pb.h"
#include "rithmic/proto/instrument_pnl_position_update.pb.h"
#include "rithmic/proto/request_pnl_position_snapshot.pb.h"
#include "rithmic/proto/request_pnl_position_updates.pb.h"
#include "rithmic/proto/response_pnl_position_snapshot.pb.h"
#include "rithmic/proto/response_pnl_position_updates.pb.h"

namespace vc::rithmic::test {
namespace {

using google::protobuf::Message;

TEST(PnlMessagesTest, SubscriptionAndSnapshotRequests) {
  rti::RequestPnLPositionUpdates updates;
  updates.set_template_id(400);
  updates.add_user_msg("u");
  updates.set_request(rti::RequestPnLPositionUpdates::SUBSCRIBE);
  updates.set_fcm_id("f");
  updates.set_ib_id("i");
  updates.set_account_id("a");
  ExpectGolden(updates,
               "80 EA 30 01 C2 E9 40 01 75 C2 99 4B 01 61 EA 99 4B 01 66 F2 99 4B 01 69 "
               "98 B6 4B 90 03");
  // The request field accounts for the four bytes that this message has over the 25 of the
  // snapshot request.
  EXPECT_EQ(updates.ByteSizeLong(), 29u);

  rti::RequestPnLPositionSnapshot snapshot;
  snapshot.set_template_id(402);
  snapshot.add_user_msg("u");
  snapshot.set_fcm_id("f");
  snapshot.set_ib_id("i");
  snapshot.set_account_id("a");
  ExpectGolden(snapshot,
               "C2 E9 40 01 75 C2 99 4B 01 61 EA 99 4B 01 66 F2 99 4B 01 69 98 B6 4B 92 03");
  EXPECT_EQ(snapshot.ByteSizeLong(), 25u);
}

TEST(PnlMessagesTest, ResponsesOneByteApartDecodeAsTheirOwnTypes) {
  struct Case {
    std::string_view hex;
    int template_id;
    const Message* type;
  };
  const Case cases[] = {
      {"C2 E9 40 01 75 F2 E9 40 01 30 98 B6 4B 91 03", 401,
       &rti::ResponsePnLPositionUpdates::default_instance()},
      {"C2 E9 40 01 75 F2 E9 40 01 30 98 B6 4B 93 03", 403,
       &rti::ResponsePnLPositionSnapshot::default_instance()},
  };
  for (const Case& c : cases) {
    // -1 is neither of the expected ids, so a TryParse that left the variable alone would show up
    // in the check below.
    int template_id = -1;
    std::shared_ptr<const Message> message;
    ASSERT_TRUE(RithmicTemplates::TryParse(vc::test::FromHex(c.hex), template_id, message));
    EXPECT_EQ(template_id, c.template_id);
    // Descriptors are compared by address; each generated type has a single one, so equal pointers
    // mean the same message type.
    EXPECT_EQ(message->GetDescriptor(), c.type->GetDescriptor());
    EXPECT_EQ(Encode(*message), Hex(c.hex));
  }
  rti::ResponsePnLPositionUpdates expected;
  expected.set_template_id(401);
  expected.add_user_msg("u");
  expected.add_rp_code("0");
  ExpectGolden(expected, cases[0].hex);
}

TEST(PnlMessagesTest, AbsentRequestReadsUnspecifiedAndFalseFlagIsWritten) {
  rti::RequestPnLPositionUpdates request;
  request.set_template_id(400);
  // A flag set to false is still written, with the value 00. It comes after template_id because
  // its number, 154968, is larger than 154467.
  request.set_rms_updates_only(false);
  ExpectGolden(request, "98 B6 4B 90 03 C0 D5 4B 00");
  EXPECT_FALSE(request.has_request());
  EXPECT_EQ(request.request(), rti::RequestPnLPositionUpdates::UNSPECIFIED);
  EXPECT_EQ(rti::RequestPnLPositionUpdates::Request_Name(0), "UNSPECIFIED");

  rti::RequestPnLPositionUpdates absent_flag;
  absent_flag.set_template_id(400);
  EXPECT_EQ(Encode(absent_flag), Hex("98 B6 4B 90 03"));
}

TEST(PnlMessagesTest, DayClosedPnlIsADoubleInOneMessageAndTextInTheOther) {
  rti::InstrumentPnLPositionUpdate instrument;
  instrument.set_day_closed_pnl(-12.5);
  ExpectGolden(instrument, "99 90 4D 00 00 00 00 00 00 29 C0");

  rti::AccountPnLPositionUpdate account;
  account.set_day_closed_pnl("-12.5");
  ExpectGolden(account, "9A 90 4D 05 2D 31 32 2E 35");

  // The number 157955 matches but the wire type does not: the low three bits of key 9A are 2,
  // length-delimited, where a double needs 1. The parser keeps such a field as unknown, and
  // encoding puts it after template_id.
  const auto text_in_instrument =
      Decode<rti::InstrumentPnLPositionUpdate>("9A 90 4D 05 2D 31 32 2E 35 98 B6 4B C2 03");
  EXPECT_FALSE(text_in_instrument.has_day_closed_pnl());
  EXPECT_EQ(text_in_instrument.day_closed_pnl(), 0.0);
  EXPECT_EQ(text_in_instrument.unknown_fields().field_count(), 1);
  EXPECT_EQ(Encode(text_in_instrument), Hex("98 B6 4B C2 03 9A 90 4D 05 2D 31 32 2E 35"));

  // Here eight fixed bytes meet a string field; they are kept as unknown data, so decoding and
  // encoding again loses nothing.
  const auto double_in_account =
      Decode<rti::AccountPnLPositionUpdate>("99 90 4D 00 00 00 00 00 00 29 C0 98 B6 4B C3 03");
  EXPECT_FALSE(double_in_account.has_day_closed_pnl());
  EXPECT_EQ(double_in_account.unknown_fields().field_count(), 1);
  EXPECT_EQ(Encode(double_in_account), Hex("98 B6 4B C3 03 99 90 4D 00 00 00 00 00 00 29 C0"));
}

TEST(PnlMessagesTest, SnapshotFlagTakesFourBytes) {
  rti::InstrumentPnLPositionUpdate instrument;
  instrument.set_is_snapshot(true);
  ExpectGolden(instrument, "C8 E2 35 01");
  rti::AccountPnLPositionUpdate account;
  account.set_is_snapshot(true);
  ExpectGolden(account, "C8 E2 35 01");
}

}  // namespace
}  // namespace vc::rithmic::test
