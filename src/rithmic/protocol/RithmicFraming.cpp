/*
 * Converts between messages and the length-prefixed frames on the wire, leaving the choice of
 * message type on receipt to RithmicTemplates.
 */
#include "rithmic/protocol/RithmicFraming.h"

#include <cstdint>

#include "rithmic/protocol/RithmicTemplates.h"

namespace vc::rithmic {

namespace {
constexpr size_t kPrefixSize = 4;
}

QByteArray RithmicFraming::Encode(const google::protobuf::Message& message) {
  // This call also caches the sizes that the serialising call below relies on, so the message must
  // not change in between.
  const size_t body_size = message.ByteSizeLong();
  QByteArray frame(static_cast<qsizetype>(body_size + kPrefixSize), Qt::Uninitialized);
  auto* bytes = reinterpret_cast<uint8_t*>(frame.data());
  const auto length = static_cast<uint32_t>(body_size);
  // Most significant byte first: a body of 300 bytes gives 0, 0, 1, 44.
  bytes[0] = static_cast<uint8_t>(length >> 24);
  bytes[1] = static_cast<uint8_t>(length >> 16);
  bytes[2] = static_cast<uint8_t>(length >> 8);
  bytes[3] = static_cast<uint8_t>(length);
  message.SerializeWithCachedSizesToArray(bytes + kPrefixSize);
  return frame;
}

RithmicMessage RithmicFraming::Decode(std::string_view frame) {
  if (frame.size() < kPrefixSize) return nullptr;
  int template_id = 0;
  RithmicMessage message;
  if (!RithmicTemplates::TryParse(frame.substr(kPrefixSize), template_id, message)) return nullptr;
  return message;
}

}  // namespace vc::rithmic
