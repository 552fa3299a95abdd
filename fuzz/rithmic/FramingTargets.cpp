// What the Rithmic gateway sends: one length-prefixed protobuf message per WebSocket message.
#include "FuzzTarget.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/protocol/RithmicFraming.h"

namespace vc::rithmic {
namespace {

VC_FUZZ_TARGET(RithmicFrame) {
  const RithmicMessage message = RithmicFraming::Decode(bytes);
  if (!message) return;
  RithmicFields::TemplateId(*message);
  RithmicFields::UserMessage(*message);
  RithmicFields::ResponseCodes(*message);
}

}  // namespace
}  // namespace vc::rithmic
