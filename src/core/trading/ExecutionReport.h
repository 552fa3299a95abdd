#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// One fill of an own order as a session reports it.
struct ExecutionReport {
  core::Side Side = core::Side::Buy;
  int32_t Quantity = 0;  // filled contracts, positive
  double Price = 0;
  QDateTime Time;      // with its UTC offset; equal when it names the same instant
  std::string ExecId;  // unique per fill within the session ("SIM-1", ... for paper fills)
  std::optional<std::string> StrategyKey;  // none for manual orders

  bool operator==(const ExecutionReport& other) const;
};

std::string ToString(const ExecutionReport& report);

}  // namespace vc::core
