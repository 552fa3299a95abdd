#pragma once

#include <span>
#include <string>

#include "core/trading/TradingSnapshot.h"

namespace vc::core {

// What one real trading session holds at the broker: its account and latest snapshot.
struct ExposureSource {
  std::string Account;
  TradingSnapshot Snapshot;
};

// The words that warn before something stops the program while real money is at stake.
struct RealExposure {
  // "posición abierta de -2 en U1 y 3 órdenes vivas en U1" per session that holds anything,
  // other clients' orders left out; equal texts once, joined by " · "; empty when nothing is
  // exposed. Only real sessions belong in the list.
  static std::string Text(std::span<const ExposureSource> sessions);
};

}  // namespace vc::core
