#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// One row of the left panel's accounts table.
struct AccountRow {
  std::string ConnectionName;
  std::string Account;
  std::optional<double> Balance;  // in Currency
  std::string Currency;
  std::optional<double> ClosedPnlDollars;
  std::optional<double> OpenPnlDollars;
  std::optional<bool> IsPaper;  // none when the broker does not say
  bool IsMarketDataProvider = false;
  std::optional<std::string> PnlCurrency;  // set when the two P&L figures are not in dollars

  bool operator==(const AccountRow& other) const;
};

std::string ToString(const AccountRow& row);

// One row of the positions table.
struct PositionRow {
  std::string Symbol;
  int32_t Quantity = 0;  // signed
  std::optional<double> AveragePrice;
  std::optional<double> OpenPnlDollars;
  bool CanClose = false;  // the row offers a close button

  bool operator==(const PositionRow& other) const;
};

std::string ToString(const PositionRow& row);

// One row of the working orders table.
struct OrderRow {
  std::string Symbol;
  core::Side Side = core::Side::Buy;
  OrderKind Kind = OrderKind::Limit;
  int32_t Quantity = 0;
  double Price = 0;
  bool IsProtective = false;
  int32_t OrderId = 0;
  bool IsExternal = false;

  bool operator==(const OrderRow& other) const;
};

std::string ToString(const OrderRow& row);

// The part of a session's snapshot that a position row needs.
struct TradingSnapshotView {
  int32_t Quantity = 0;  // signed
  double AveragePrice = 0;

  bool operator==(const TradingSnapshotView& other) const;
};

std::string ToString(const TradingSnapshotView& view);

// A P&L figure and the currency it is shown in.
struct DisplayPnl {
  std::string Currency;
  std::optional<double> Amount;

  bool operator==(const DisplayPnl& other) const;
};

std::string ToString(const DisplayPnl& pnl);

}  // namespace vc::core
