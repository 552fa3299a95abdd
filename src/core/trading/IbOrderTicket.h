#pragma once

#include <cstdint>
#include <string>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// One order as the program wants it at IB's gateway. A changed order is a copy with some fields
// changed.
struct IbOrderTicket {
  int32_t OrderId = 0;
  int32_t ConId = 0;
  std::string Action;         // "BUY" or "SELL"
  std::string OrderType;      // "LMT", "STP" or "MKT"
  int32_t TotalQuantity = 0;  // the whole order, what already filled included
  double LmtPrice = 0;        // 0 for other order types in the tickets the router builds
  double AuxPrice = 0;        // the stop trigger; 0 for other order types likewise
  std::string OrderRef;       // IbOrderRefs
  std::string Tif;            // the router always sends "DAY"
  bool OutsideRth = false;    // the router always sets it
  std::string OcaGroup;       // empty for none
  int32_t OcaType = 0;        // 2 with a group, 0 without
  std::string Exchange;       // empty: the gateway's configured exchange

  // Buy only for exactly "BUY".
  core::Side Side() const { return Action == "BUY" ? core::Side::Buy : core::Side::Sell; }
  bool IsLimit() const { return OrderType == "LMT"; }
  // The limit price of a limit order, the aux price of any other.
  double Price() const { return IsLimit() ? LmtPrice : AuxPrice; }

  // Over the stored fields only (NaN equals NaN).
  bool operator==(const IbOrderTicket& other) const;
};

// "IbOrderTicket { OrderId = 7, ..., Exchange = , Side = Buy, IsLimit = True, Price = 5012,25 }"
// with numbers in the current locale.
std::string ToString(const IbOrderTicket& ticket);

}  // namespace vc::core
