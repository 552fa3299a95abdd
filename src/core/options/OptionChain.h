#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/util/DayStamp.h"

namespace vc::core {

// One option of a CBOE chain.
struct OptionContract {
  std::string Root;              // the option symbol's root ("SPXW", "SPX", "SPY")
  CalendarDate Expiry{};         // the expiration day
  bool IsCall = true;            // false for a put
  double Strike = 0;             // in the underlying's points
  double OpenInterest = 0;       // contracts
  double ImpliedVolatility = 0;  // a fraction (0.18)

  // The monthly SPX and NDX options settled at the morning open, which the levels may leave out.
  bool IsAmSettledMonthly() const { return Root == "SPX" || Root == "NDX"; }

  bool operator==(const OptionContract& other) const;
};

std::string ToString(const OptionContract& contract);

// One parsed CBOE chain. Instants are Unix seconds (UTC).
struct OptionChain {
  double Spot = 0;                        // the underlying's price
  double LoadedUtc = 0;                   // when the answer was received
  std::vector<OptionContract> Contracts;  // in document order
  std::optional<double> LastTradeUtc;     // CBOE's last trade time of the underlying

  bool operator==(const OptionChain& other) const;
};

std::string ToString(const OptionChain& chain);

}  // namespace vc::core
