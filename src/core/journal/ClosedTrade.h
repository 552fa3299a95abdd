#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// One closed round trip of the trade journal: what was filled, the position's average entry and
// the closing fill. A value record; two numbers are equal when both are not-a-number. The derived
// members are computed on every call and never stored.
struct ClosedTrade {
  std::string Symbol;        // the chart window's instrument the fill was recorded under
  std::string TradedSymbol;  // the contract the orders went to; may differ from Symbol
  bool IsBuy = false;        // a long round trip (bought to open, sold to close)
  int32_t Quantity = 0;      // contracts closed, positive
  double EntryTime = 0;      // Unix seconds of the fill that opened or reversed the position
  double EntryPrice = 0;     // the position's average price when it was closed
  double ExitTime = 0;       // Unix seconds of the closing fill
  double ExitPrice = 0;
  double TickSize = 0;    // of the traded instrument
  double PointValue = 0;  // money of one point of one contract of the traded instrument
  bool IsReal = false;    // filled on a real (not simulated) session
  std::string Account;    // the trading panel's account label; empty when there is none

  // Account, or "Real" / "Simulado" when it is empty.
  std::string AccountName() const;
  // The result in price points, positive for a win.
  double Points() const;
  // Points in whole ticks, halves to even and saturating; 0 without a positive tick size.
  int32_t Ticks() const;
  // Gross money result of all contracts.
  double Dollars() const;
  // "+8 ticks · +$100.00", "-1 tick · -$12.50"; the money part is masked while amounts are
  // hidden.
  std::string ResultText() const;

  bool operator==(const ClosedTrade& other) const;
};

// "ClosedTrade { Symbol = ES, ... }": the stored members, then the derived ones.
std::string ToString(const ClosedTrade& trade);

}  // namespace vc::core
