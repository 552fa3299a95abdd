#pragma once

#include <source_location>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/util/ThrowSite.h"

namespace vc::rithmic {

// A protocol-level failure of the Rithmic client: a Spanish text the callers show or quote, and
// the rp_code entries of the answer it came from (empty when no answer caused it).
class RithmicException : public std::runtime_error, public core::ThrowSite {
 public:
  explicit RithmicException(const std::string& message, std::vector<std::string> codes = {},
                            std::source_location where = std::source_location::current())
      : std::runtime_error(message), core::ThrowSite(where), codes_(std::move(codes)) {}

  const std::vector<std::string>& Codes() const { return codes_; }

 private:
  std::vector<std::string> codes_;
};

}  // namespace vc::rithmic
