#pragma once

#include <stdexcept>
#include <string>

namespace vc::ibkr {

// IB refused a historical-ticks request for pacing (too many requests too fast); the message is
// the gateway's text.
class TwsPacingException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vc::ibkr
