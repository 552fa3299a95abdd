/*
 * Checks the framing around each message: a four-byte big-endian length followed by the protobuf
 * body. Encode writes both parts. Decode skips the prefix without checking it against the body,
 * gives null when no known template is found, and throws when the body cannot be parsed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "GoldenMessage.h"
#include "rithmic/proto/base.pb.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "rithmic/protocol/MessageParseError.h"
#include "rithmic/protocol/RithmicFraming.h"

namespace vc::rithmic::test {
namespace {

// The size is passed because frames contain zero bytes, starting with the prefix, and a plain C
// string would end there.
std::string Bytes(const QByteArray& frame) { return std::string(frame.constData(), frame.size()); }

TEST(FramingTest, PrefixIsTheBodyLengthBigEndian) {
  rti::RequestLogin login;
  // Tag of field 131003 (3 bytes) + length 295 (2 bytes) + 295 bytes: a 300-byte body.
  login.set_user(std::string(295, 'u'));
  ASSERT_EQ(login.ByteSizeLong(), 300U);

  const std::string frame = Bytes(RithmicFraming::Encode(login));
  // Four bytes of prefix and 300 of body. 300 is 0x012C, so the prefix ends in 01 2C.
  ASSERT_EQ(frame.size(), 304U);
  EXPECT_EQ(vc::test::ToHex(frame.substr(0, 4)), "00 00 01 2C");
  EXPECT_EQ(frame.substr(4), login.SerializeAsString());

  EXPECT_EQ(vc::test::ToHex(Bytes(RithmicFraming::Encode(rti::LastTrade()))), "00 00 00 00");
}

TEST(FramingTest, FramesWithoutAKnownTemplateDecodeToNothing) {
  rti::Base unset;
  rti::Base fifteen;
  fifteen.set_template_id(15);  // awaited by nobody and without a type of its own
  // The first two frames are shorter than the prefix, the third has an empty body, and the fourth
  // carries an id without a registered type.
  const std::vector<std::string> frames = {
      "",
      std::string("\x00\x00\x01", 3),
      Bytes(RithmicFraming::Encode(unset)),
      Bytes(RithmicFraming::Encode(fifteen)),
  };
  for (const std::string& frame : frames) {
    EXPECT_EQ(RithmicFraming::Decode(frame), nullptr) << vc::test::ToHex(frame);
  }
}

TEST(FramingTest, DecodeReadsEverythingAfterThePrefixWhateverItClaims) {
  rti::ResponseTimeBarReplay bar;
  bar.set_template_id(203);
  bar.add_user_msg("k");
  bar.set_close_price(4512.25);
  std::string frame = Bytes(RithmicFraming::Encode(bar));
  // The prefix now claims at least 0x7F00, or 32512, bytes, yet the bar must come back whole.
  frame[2] = '\x7F';  // now claims far more bytes than follow

  const RithmicMessage decoded = RithmicFraming::Decode(frame);
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(Equals(*decoded, bar)) << ToString(*decoded);
}

TEST(FramingTest, ABodyThatIsNotProtobufFailsToDecode) {
  // The length 8 is explicit because the literal starts with a zero byte. The body is a key whose
  // varint does not end.
  EXPECT_THROW(RithmicFraming::Decode(std::string_view("\x00\x00\x00\x04\xff\xff\xff\xff", 8)),
               MessageParseError);
}

TEST(FramingTest, DataFinalTemplates) {
  // The sets must match exactly, so adding or removing such a template means changing this list
  // too. It holds 15, whose frame decodes to null above.
  EXPECT_EQ(RithmicTemplates::DataFinal(),
            (std::set<int>{11, 15, 114, 201, 301, 313, 315, 317, 331}));
}

}  // namespace
}  // namespace vc::rithmic::test
