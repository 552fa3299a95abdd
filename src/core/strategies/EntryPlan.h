#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// One limit entry an automatic strategy may place: the zone it trades, its side and prices on the
// tick grid, the candle that confirmed it and, for the ranges strategy, a short description.
struct EntryPlan {
  double ZoneKey = 0;  // one zone is traded at most once a day
  core::Side Side = core::Side::Buy;
  double Entry = 0;
  double Stop = 0;
  double Target = 0;
  int32_t ConfirmedIndex = 0;  // index of the confirming candle in the planner's candle list
  std::optional<std::string> Note;

  bool operator==(const EntryPlan& other) const;
};

std::string ToString(const EntryPlan& plan);

}  // namespace vc::core
