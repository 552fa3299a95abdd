#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

#include "core/util/ThrowSite.h"

namespace vc::rithmic {

// A failure of the WebSocket connection itself (unreachable gateway, refused certificate,
// handshake or send error), as opposed to a refusal by Rithmic.
class WebSocketError : public std::runtime_error, public core::ThrowSite {
 public:
  explicit WebSocketError(const std::string& message,
                          std::source_location where = std::source_location::current())
      : std::runtime_error(message), core::ThrowSite(where) {}
};

}  // namespace vc::rithmic
