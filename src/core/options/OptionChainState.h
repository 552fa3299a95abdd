#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/options/ChainExpiry.h"
#include "core/options/ChainRow.h"
#include "core/options/OptionFamily.h"

namespace vc::core {

// One publication of the option chain of an underlying, as its window draws it.
struct OptionChainState {
  std::optional<Instrument> Underlying;
  std::vector<OptionFamily> Families;  // as the broker reported them
  std::optional<OptionFamily> Family;  // of the shown expiration
  std::vector<ChainExpiry> Expiries;   // those that can be chosen
  std::optional<ChainExpiry> Expiry;   // the shown one
  std::optional<double> UnderlyingPrice;
  std::optional<double> AtTheMoney;  // the shown strike nearest to the underlying's price
  std::vector<ChainRow> Rows;        // one per shown strike, ascending
  std::string Message;               // for the window's status line; may be empty

  // Nothing chosen, nothing known, and the message.
  static OptionChainState Empty(std::string message);

  bool operator==(const OptionChainState& other) const;
};

std::string ToString(const OptionChainState& state);

}  // namespace vc::core
