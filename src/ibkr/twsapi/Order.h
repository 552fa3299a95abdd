#pragma once

#include <cstdint>
#include <string>

#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// An order as placeOrder sends it and openOrder reports it. Only the attributes the program
// uses are kept; every other attribute of the wire format travels with the API's default.
struct Order {
  int OrderId = 0;
  int ClientId = 0;
  int64_t PermId = 0;
  std::string Action;  // "BUY" or "SELL"
  Decimal TotalQuantity = kUnsetDecimal;
  std::string OrderType;  // "LMT", "STP", "MKT", ...
  double LmtPrice = kUnsetDouble;
  double AuxPrice = kUnsetDouble;
  std::string Tif;
  std::string OcaGroup;
  int OcaType = 0;
  std::string Account;
  std::string OpenClose;
  int Origin = 0;
  std::string OrderRef;
  bool Transmit = true;
  int ParentId = 0;
  bool OutsideRth = false;
  bool Hidden = false;
  std::string GoodAfterTime;
  std::string GoodTillDate;
  std::string ModelCode;
  double TrailStopPrice = kUnsetDouble;
  double TrailingPercent = kUnsetDouble;
  bool WhatIf = false;
  bool ImbalanceOnly = false;
  std::string Submitter;

  bool operator==(const Order&) const = default;
};

// The state openOrder reports with an order; for a what-if order it carries the commission
// and margin figures the order would cause.
struct OrderState {
  std::string Status;
  std::string InitMarginBefore;
  std::string MaintMarginBefore;
  std::string EquityWithLoanBefore;
  std::string InitMarginChange;
  std::string MaintMarginChange;
  std::string EquityWithLoanChange;
  std::string InitMarginAfter;
  std::string MaintMarginAfter;
  std::string EquityWithLoanAfter;
  double CommissionAndFees = kUnsetDouble;
  double MinCommissionAndFees = kUnsetDouble;
  double MaxCommissionAndFees = kUnsetDouble;
  std::string CommissionAndFeesCurrency;
  std::string MarginCurrency;
  Decimal SuggestedSize = kUnsetDecimal;
  std::string RejectReason;
  std::string WarningText;

  bool operator==(const OrderState&) const = default;
};

// The optional attributes of a cancellation; the program always sends the empty one.
struct OrderCancel {
  std::string ManualOrderCancelTime;
  std::string ExtOperator;
  int ManualOrderIndicator = kUnsetInteger;

  bool operator==(const OrderCancel&) const = default;
};

}  // namespace vc::ibkr
