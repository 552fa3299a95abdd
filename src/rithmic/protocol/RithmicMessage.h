#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <vector>

namespace vc::rithmic {

// One decoded rti message. Immutable once decoded, so it crosses threads as it is.
using RithmicMessage = std::shared_ptr<const google::protobuf::Message>;

// The messages that answered one request, in arrival order.
using RithmicMessages = std::vector<RithmicMessage>;

}  // namespace vc::rithmic
