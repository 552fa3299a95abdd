/*
 * Pins the exact wire bytes of session messages such as login, logout, heartbeat and reject. Most
 * tests fill a generated protobuf message and hand it to ExpectGolden with the expected hex; the
 * others decode hand-written hex and check presence, counts and values. Expected bytes follow
 * ascending field number, whatever order the setters run in. The tests share no state.
 */
#include <gtest/gtest.h>

#include "GoldenMessage.h"
#include "rithmic/proto/forced_logout.pb.h"
#include "rithmic/proto/reject.pb.h"
#include "rithmic/proto/request_heartbeat.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/request_logout.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/proto/response_rithmic_system_info.pb.h"

namespace vc::rithmic::test {
namespace {

// The key 98 B6 4B is the varint 1235736, which is field 154467 shifted left by 3 with wire type
// 0; the last byte is the id, so 18 becomes 12 hex.
TEST(SessionMessagesTest, HeaderOnlyMessages) {
  rti::RequestHeartbeat heartbeat;
  heartbeat.set_template_id(18);
  ExpectGolden(heartbeat, "98 B6 4B 12");

  rti::RequestLogout logout;
  logout.set_template_id(12);
  ExpectGolden(logout, "98 B6 4B 0C");

  rti::ForcedLogout forced;
  forced.set_template_id(77);
  ExpectGolden(forced, "98 B6 4B 4D");
}

// The version key 92 82 4B decodes to field 153634, below template_id's 154467, so it comes first
// although it is set second.
TEST(SessionMessagesTest, LoginWithOnlyItsVersionWritesTheVersionFirst) {
  rti::RequestLogin login;
  login.set_template_id(10);
  login.set_template_version("3.9");
  ExpectGolden(login, "92 82 4B 03 33 2E 39 98 B6 4B 0A");
}

// Each string is key, length, then text: 0E is the 14 characters of the app name.
TEST(SessionMessagesTest, LoginWithEveryStringGoesInNumberOrder) {
  rti::RequestLogin login;
  login.set_template_id(10);
  login.set_template_version("3.9");
  login.add_user_msg("g");
  login.set_user("u");
  login.set_password("p");
  login.set_app_name("VelmorinCharts");
  login.set_app_version("1.0");
  login.set_system_name("Rithmic 01");
  login.add_mac_addr("m");
  login.set_os_version("12");
  login.set_os_platform("Linux");
  // app_name, password, user, app_version, user_msg, os_platform, os_version, mac_addr,
  // system_name, template_version, template_id.
  ExpectGolden(login,
               "92 BD 3F 0E 56 65 6C 6D 6F 72 69 6E 43 68 61 72 74 73 A2 BD 3F 01 70 "
               "DA FB 3F 01 75 DA AD 40 03 31 2E 30 C2 E9 40 01 67 A2 A9 46 05 4C 69 6E 75 78 "
               "AA A9 46 02 31 32 E2 AE 46 01 6D E2 81 4B 0A 52 69 74 68 6D 69 63 20 30 31 "
               "92 82 4B 03 33 2E 39 98 B6 4B 0A");
}

TEST(SessionMessagesTest, LoginResponseFields) {
  rti::ResponseLogin interval;
  // A double is eight little-endian bytes, so 60.0 (0x404E000000000000) ends in 4E 40.
  interval.set_heartbeat_interval(60.0);
  ExpectGolden(interval, "89 82 4B 00 00 00 00 00 00 4E 40");

  // country_code (154712) has a higher number than template_id.
  rti::ResponseLogin country;
  country.set_template_id(11);
  country.set_country_code("ES");
  ExpectGolden(country, "98 B6 4B 0B C2 C5 4B 02 45 53");

  const auto without = Decode<rti::ResponseLogin>("98 B6 4B 0B");
  // Presence tells an absent interval from an explicit zero, since the getter returns 0.0 for
  // both.
  EXPECT_FALSE(without.has_heartbeat_interval());
  EXPECT_EQ(without.heartbeat_interval(), 0.0);
}

TEST(SessionMessagesTest, AggregatedQuotesListIsWrittenUnpackedAndReadInBothForms) {
  rti::ResponseRithmicSystemInfo info;
  info.add_has_aggregated_quotes(true);
  info.add_has_aggregated_quotes(false);
  ExpectGolden(info, "88 83 4B 01 88 83 4B 00");

  // Key 8A is the same field with wire type 2: length 02, then true and false. Encoding it again
  // yields the unpacked form.
  const auto packed = Decode<rti::ResponseRithmicSystemInfo>("8A 83 4B 02 01 00");
  EXPECT_TRUE(Equals(packed, info));
  EXPECT_EQ(Encode(packed), Hex("88 83 4B 01 88 83 4B 00"));
}

TEST(SessionMessagesTest, RejectCodesWithAndWithoutUserMsg) {
  // rp_code "3", "bad" then template_id 75.
  const auto codes = Decode<rti::Reject>("F2 E9 40 01 33 F2 E9 40 03 62 61 64 98 B6 4B 4B");
  EXPECT_EQ(codes.user_msg_size(), 0);
  // ASSERT stops the test here, before the indexed reads, if the count is wrong.
  ASSERT_EQ(codes.rp_code_size(), 2);
  EXPECT_EQ(codes.rp_code(0), "3");
  EXPECT_EQ(codes.rp_code(1), "bad");

  const auto no_codes = Decode<rti::Reject>("C2 E9 40 01 61 98 B6 4B 4B");
  EXPECT_EQ(no_codes.rp_code_size(), 0);
  EXPECT_EQ(no_codes.user_msg(0), "a");
}

}  // namespace
}  // namespace vc::rithmic::test
