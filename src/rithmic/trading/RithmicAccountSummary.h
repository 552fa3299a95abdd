#pragma once

#include <optional>
#include <string>

namespace vc::rithmic {

// The account figures the left panel shows.
struct RithmicAccountSummary {
  double Balance = 0;
  double DayClosedPnl = 0;
  std::string Currency = "USD";
  // Absent until the broker has sent an open result.
  std::optional<double> OpenPnl;

  bool operator==(const RithmicAccountSummary&) const = default;
};

}  // namespace vc::rithmic
