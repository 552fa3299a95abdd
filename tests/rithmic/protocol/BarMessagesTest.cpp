/*
 * Pins the wire form of time-bar and tick-bar messages, both the replay requests and the bars that
 * come back. Requests are compared as whole byte strings, while the bar tests mostly start from
 * bytes to show what the parser keeps, what it sets aside as unrecognised and how it writes both
 * again. The same field number or enum number can differ in meaning between two messages here, so
 * values must not be carried across by number alone.
 */
#include <gtest/gtest.h>

#include "GoldenMessage.h"
#include "rithmic/proto/request_tick_bar_replay.pb.h"
#include "rithmic/proto/request_time_bar_replay.pb.h"
#include "rithmic/proto/response_tick_bar_replay.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "rithmic/proto/time_bar.pb.h"

namespace vc::rithmic::test {
namespace {

TEST(BarMessagesTest, TimeBarReplayRequest) {
  rti::RequestTimeBarReplay request;
  request.set_template_id(202);
  request.add_user_msg("a");
  request.set_symbol("ES");
  request.set_exchange("CME");
  request.set_bar_type(rti::RequestTimeBarReplay::MINUTE_BAR);
  request.set_bar_type_period(5);
  // Both indexes fit in one varint byte: 60 is 3C and 120 is 78.
  request.set_start_index(60);
  request.set_finish_index(120);
  request.set_direction(rti::RequestTimeBarReplay::FIRST);
  request.set_time_order(rti::RequestTimeBarReplay::FORWARDS);
  ExpectGolden(request,
               "A2 E1 35 02 45 53 AA E1 35 03 43 4D 45 C0 94 3A 05 80 9A 3A 02 C2 E9 40 01 61 "
               "A8 F0 48 01 D8 F3 48 01 D0 DA 4A 3C D8 DA 4A 78 98 B6 4B CA 01");
  EXPECT_EQ(request.ByteSizeLong(), 47u);
}

// The bytes carry a varint, but the bar expects text, so the parser does not convert the 5. It
// keeps the field as unrecognised and writes it after the template id, so no data is lost.
TEST(BarMessagesTest, VarintPeriodInABarStaysUnrecognised) {
  // 119112 is bar_type_period (int32) in the requests and period (string) in the bars.
  const auto bar = Decode<rti::TimeBar>("C0 94 3A 05 98 B6 4B FA 01");
  EXPECT_FALSE(bar.has_period());
  EXPECT_EQ(bar.unknown_fields().field_count(), 1);
  EXPECT_EQ(Encode(bar), Hex("98 B6 4B FA 01 C0 94 3A 05"));

  const auto row = Decode<rti::ResponseTimeBarReplay>("C0 94 3A 05 98 B6 4B CB 01");
  EXPECT_FALSE(row.has_period());
  EXPECT_EQ(Encode(row), Hex("98 B6 4B CB 01 C0 94 3A 05"));

  rti::TimeBar text_period;
  text_period.set_period("5");
  // The text form has the same field number but the length-delimited key C2, then length 1 and the
  // character "5" as 35.
  ExpectGolden(text_period, "C2 94 3A 01 35");
}

TEST(BarMessagesTest, SettlementFlagsAreOneByteBools) {
  rti::TimeBar bar;
  bar.set_template_id(250);
  bar.set_has_settlement_price_flag(true);
  bar.set_must_clear_settlement_price(true);
  // The flags have field numbers on either side of template_id, so one is written before it and
  // the other after.
  ExpectGolden(bar, "90 E9 48 01 98 B6 4B FA 01 D8 BC 4B 01");
}

TEST(BarMessagesTest, TickBarReplayHeaderOnlyBodies) {
  rti::RequestTickBarReplay request;
  request.set_template_id(206);
  ExpectGolden(request, "98 B6 4B CE 01");

  rti::ResponseTickBarReplay response;
  response.set_template_id(207);
  ExpectGolden(response, "98 B6 4B CF 01");
  // The absent enum fields read as their unspecified values, with no bytes behind them.
  EXPECT_EQ(response.type(), rti::ResponseTickBarReplay::BARTYPE_UNSPECIFIED);
  EXPECT_EQ(response.sub_type(), rti::ResponseTickBarReplay::BARSUBTYPE_UNSPECIFIED);
}

TEST(BarMessagesTest, BarSecondsListInEveryForm) {
  rti::ResponseTickBarReplay unpacked;
  unpacked.add_data_bar_ssboe(1);
  unpacked.add_data_bar_ssboe(2);
  ExpectGolden(unpacked, "90 9A 3A 01 90 9A 3A 02");

  // Key 92 opens one packed run of two bytes, where key 90 is repeated for each value. Both forms
  // must be read, but writing gives the unpacked form.
  const auto packed = Decode<rti::ResponseTickBarReplay>("92 9A 3A 02 01 02");
  EXPECT_TRUE(Equals(packed, unpacked));
  EXPECT_EQ(Encode(packed), Hex("90 9A 3A 01 90 9A 3A 02"));

  // A single 1, a packed run of 2 and 3, then a single 4: the values join one list in the order
  // they arrive.
  const auto mixed =
      Decode<rti::ResponseTickBarReplay>("90 9A 3A 01 92 9A 3A 02 02 03 90 9A 3A 04");
  ASSERT_EQ(mixed.data_bar_ssboe_size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mixed.data_bar_ssboe(i), i + 1);
  EXPECT_EQ(Encode(mixed), Hex("90 9A 3A 01 90 9A 3A 02 90 9A 3A 03 90 9A 3A 04"));
}

TEST(BarMessagesTest, TimeAndTickBarTypesAreDistinctEnums) {
  // The number 2 is a minute bar in one enum and a range bar in the other.
  EXPECT_EQ(rti::TimeBar::MINUTE_BAR, 2);
  EXPECT_EQ(rti::ResponseTickBarReplay::RANGE_BAR, 2);
  EXPECT_NE(rti::RequestTickBarReplay::BarType_descriptor(),
            rti::ResponseTickBarReplay::BarType_descriptor());
  EXPECT_EQ(rti::RequestTickBarReplay::BarType_descriptor()->full_name(),
            "rti.RequestTickBarReplay.BarType");
}

}  // namespace
}  // namespace vc::rithmic::test
