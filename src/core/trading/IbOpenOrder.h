#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

// One working order as IB's gateway reports it.
struct IbOpenOrder {
  int32_t OrderId = 0;
  // IB's permanent id. 64 bits: IB hands out permanent ids beyond the 32-bit range, and two
  // orders cut to one id would be taken for each other.
  int64_t PermId = 0;
  int32_t ConId = 0;
  std::string Action;     // "BUY" or "SELL"
  std::string OrderType;  // "LMT", "STP", "MKT" or any other
  int32_t TotalQuantity = 0;
  double LmtPrice = 0;
  double AuxPrice = 0;
  std::string OrderRef;  // empty when none
  std::string OcaGroup;  // empty when none
  double Filled = 0;     // 0 in reports built from open-order callbacks
  std::string Status;    // "Submitted" when the report carries none
  int32_t ClientId = 0;  // API client id of the connection that placed it
  std::string Account;   // empty when not reported

  // NaN equals NaN.
  bool operator==(const IbOpenOrder& other) const;
};

// "IbOpenOrder { OrderId = 7, ... }" with numbers in the current locale.
std::string ToString(const IbOpenOrder& order);

}  // namespace vc::core
