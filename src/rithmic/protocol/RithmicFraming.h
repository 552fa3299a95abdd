#pragma once

#include <google/protobuf/message.h>

#include <QByteArray>
#include <string_view>

#include "rithmic/protocol/RithmicMessage.h"

namespace vc::rithmic {

// One rti message per WebSocket message: a 4-byte big-endian body length, then the protobuf body.
class RithmicFraming {
 public:
  RithmicFraming() = delete;

  static QByteArray Encode(const google::protobuf::Message& message);

  // The message of one received frame. The length prefix is skipped unread: the body is
  // everything after it. Null for a frame shorter than the prefix or a template id without a
  // type. Throws MessageParseError when the body is not valid protobuf.
  static RithmicMessage Decode(std::string_view frame);
};

}  // namespace vc::rithmic
