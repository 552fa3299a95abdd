#pragma once

#include <stdexcept>
#include <string>

namespace vc::core {

// A session's refusal of an order action before anything reached a broker. Its text is Spanish
// and is shown to the user unchanged.
class OrderRefusedException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vc::core
