#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/options/OptionContractText.h"
#include "core/options/OptionGreeks.h"
#include "core/options/OptionRight.h"
#include "core/util/DayStamp.h"

namespace vc::core {

// One option contract held by one account.
struct OptionPosition {
  std::string Account;
  int32_t ConId = 0;
  std::string Underlying;   // empty when the broker gave none
  std::string Description;  // the contract's own text, trimmed; may be empty
  OptionRight Right = OptionRight::Call;
  double Strike = 0;
  CalendarDate Expiry = OptionContractText::EarliestDate;  // EarliestDate when unreadable
  int32_t Quantity = 0;                                    // negative when short
  double Multiplier = 100;                                 // shares per contract, above 0
  std::optional<OptionGreeks> Greeks;                      // none until the model has computed them

  OptionPosition WithGreeks(const OptionGreeks& greeks) const;

  bool operator==(const OptionPosition& other) const;
};

std::string ToString(const OptionPosition& position);

}  // namespace vc::core
