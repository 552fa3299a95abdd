#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/options/OptionExpiries.h"
#include "core/options/OptionFamily.h"
#include "core/util/DayStamp.h"

namespace vc::core {

// One expiration the option chain offers, with the family it belongs to.
struct ChainExpiry {
  ExpiryChoice Choice;
  OptionFamily Family;
  bool ShowFamily = false;  // more than one family is offered

  // The choice's label, followed by " · " and the trading class when families are shown; not
  // part of equality.
  std::string Label() const;

  bool operator==(const ChainExpiry& other) const = default;
};

std::string ToString(const ChainExpiry& expiry);

namespace ChainExpiries {

// The upcoming expirations of an underlying's families: those of the families on its preferred
// exchange ("SMART" for a stock, its own exchange otherwise; every family when none is there),
// by date, then the families whose trading class is the symbol first, then by trading class.
// Exchanges and trading classes compare ignoring case.
std::vector<ChainExpiry> Of(const Instrument& underlying, std::span<const OptionFamily> families,
                            CalendarDate today);

}  // namespace ChainExpiries

}  // namespace vc::core
