#pragma once

#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "rithmic/protocol/MessageContract.h"
#include "rithmic/protocol/RithmicTemplates.h"
#include "support/HexBytes.h"

namespace vc::rithmic::test {

// Normalises a hex text to the form ToHex gives.
inline std::string Hex(std::string_view hex) { return vc::test::ToHex(vc::test::FromHex(hex)); }

inline std::string Encode(const google::protobuf::Message& message) {
  return vc::test::ToHex(message.SerializeAsString());
}

// Decodes hex bytes as the given message type; fails the test when they do not parse.
template <typename T>
T Decode(std::string_view hex) {
  T message;
  EXPECT_TRUE(message.ParseFromString(vc::test::FromHex(hex))) << hex;
  return message;
}

// The message encodes to exactly these bytes; the bytes decode, as its type and (when they carry a
// registered template id and the type is not the header rti.Base) through the template table, to
// an equal message that encodes to the same bytes again, so every presence came back too.
inline void ExpectGolden(const google::protobuf::Message& message, std::string_view hex) {
  const std::string bytes = vc::test::FromHex(hex);
  EXPECT_EQ(Encode(message), vc::test::ToHex(bytes));

  std::unique_ptr<google::protobuf::Message> decoded(message.New());
  ASSERT_TRUE(decoded->ParseFromString(bytes));
  EXPECT_TRUE(Equals(*decoded, message)) << ToString(*decoded);
  EXPECT_EQ(Encode(*decoded), vc::test::ToHex(bytes));

  if (message.GetDescriptor()->full_name() == "rti.Base") return;
  int template_id = -1;
  std::shared_ptr<const google::protobuf::Message> parsed;
  if (RithmicTemplates::TryParse(bytes, template_id, parsed)) {
    EXPECT_EQ(parsed->GetDescriptor(), message.GetDescriptor());
    EXPECT_TRUE(Equals(*parsed, message));
  }
}

}  // namespace vc::rithmic::test
