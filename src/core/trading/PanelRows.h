#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/trading/Order.h"
#include "core/trading/PanelRowRecords.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// The rows of the left panel's accounts, positions and orders tables and their texts. Money
// texts show the privacy mask while amounts are hidden.
namespace PanelRows {

// The text of a missing value.
inline constexpr std::string_view NoValue = "\u2014";

// "—" or the amount with its currency and 2 decimals ("-" only when negative).
std::string MoneyText(std::optional<double> amount, const std::optional<std::string>& currency);
// "—" or the amount with its sign, currency and 2 decimals.
std::string SignedMoney(std::optional<double> amount, const std::optional<std::string>& currency);
// The same in dollars.
std::string SignedMoney(std::optional<double> amount);

// The amount in dollars: itself in "USD" (any letter case), else divided by the rate (units of
// the currency per dollar) when the currency is named and the rate is above 0; none otherwise.
std::optional<double> ToDollars(std::optional<double> amount, std::string_view currency,
                                std::optional<double> rate);
// In dollars when it can be converted, else in its own currency; ("USD", none) without amount.
DisplayPnl PnlForDisplay(std::optional<double> amount, std::string_view currency,
                         std::optional<double> rate);

// "—", the account alone, or with " (paper)" / " (REAL)".
std::string AccountText(std::string_view account, std::optional<bool> is_paper);
// "Largo" above 0, else "Corto".
std::string_view PositionSide(int32_t quantity);
// "Compra" / "Venta".
std::string_view OrderSide(Side side);
// "Limite" / "Mercado" / "Stop".
std::string_view OrderKindText(OrderKind kind);

// Points times contracts times point value at the side of the quote the position would close
// into; none when flat or when any value is missing.
std::optional<double> OpenPnl(int32_t quantity, std::optional<double> average_price,
                              std::optional<double> point_value, std::optional<double> bid,
                              std::optional<double> ask);

// The position of a trading session; always closable.
PositionRow FromSession(std::string symbol, const TradingSnapshotView& view,
                        std::optional<double> point_value, std::optional<double> bid,
                        std::optional<double> ask);
// A position the broker reports, with the average cost of one contract.
PositionRow FromGatewayPosition(std::string symbol, int32_t quantity, double average_cost,
                                std::optional<double> multiplier, std::optional<double> bid,
                                std::optional<double> ask, bool can_close);
std::vector<OrderRow> FromOrders(const std::string& symbol, std::span<const Order> orders);

}  // namespace PanelRows

}  // namespace vc::core
