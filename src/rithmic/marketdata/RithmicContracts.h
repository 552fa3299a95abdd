#pragma once

#include <QFuture>
#include <optional>
#include <stop_token>
#include <string>

#include "core/marketdata/Instrument.h"

namespace vc::rithmic {

class RithmicPlant;

// Which futures contract is the front month of an instrument.
class RithmicContracts {
 public:
  RithmicContracts() = delete;

  // Asks the ticker plant for the instrument's front month: the first non-empty trading symbol
  // of the answers, none when there is none. Failures of the request fail the future.
  static QFuture<std::optional<std::string>> FrontMonthAsync(RithmicPlant& plant,
                                                             const core::Instrument& instrument,
                                                             std::stop_token cancellation = {});
};

}  // namespace vc::rithmic
