#pragma once

#include <stdexcept>

namespace vc::rithmic {

// A received body that is not valid protobuf (truncated field, over-long varint, length beyond
// the end, unmatched end-group key). The reader logs it and drops the body.
class MessageParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vc::rithmic
