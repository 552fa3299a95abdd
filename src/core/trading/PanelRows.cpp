#include "core/trading/PanelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/marketdata/Money.h"

namespace vc::core {
namespace {

// Only the left side is raised to capitals, and only for ASCII letters, so Money::DollarCode must
// itself be in capitals. A code of another length does not match.
bool IsDollarCode(std::string_view currency) {
  return std::ranges::equal(currency, Money::DollarCode, [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b;
  });
}

}  // namespace

std::string PanelRows::MoneyText(std::optional<double> amount,
                                 const std::optional<std::string>& currency) {
  if (!amount) return std::string(NoValue);
  return Money::Plain(*amount, currency, 2);
}

std::string PanelRows::SignedMoney(std::optional<double> amount,
                                   const std::optional<std::string>& currency) {
  if (!amount) return std::string(NoValue);
  return Money::Signed(*amount, currency, 2);
}

std::string PanelRows::SignedMoney(std::optional<double> amount) {
  return SignedMoney(amount, std::string(Money::DollarCode));
}

std::optional<double> PanelRows::ToDollars(std::optional<double> amount, std::string_view currency,
                                           std::optional<double> rate) {
  if (!amount) return std::nullopt;
  if (IsDollarCode(currency)) return amount;
  // The test above 0 rules out a division by zero and also a NaN rate, which fails the comparison.
  // With a rate of 0.8, an amount of 100 becomes 125 dollars.
  if (!currency.empty() && rate && *rate > 0) return *amount / *rate;
  return std::nullopt;
}

DisplayPnl PanelRows::PnlForDisplay(std::optional<double> amount, std::string_view currency,
                                    std::optional<double> rate) {
  // This tests whether a value is present, not its size, so a result of 0 dollars still counts as
  // converted.
  if (const std::optional<double> dollars = ToDollars(amount, currency, rate)) {
    return {std::string(Money::DollarCode), dollars};
  }
  if (amount) return {std::string(currency), amount};
  return {std::string(Money::DollarCode), std::nullopt};
}

std::string PanelRows::AccountText(std::string_view account, std::optional<bool> is_paper) {
  if (account.empty()) return std::string(NoValue);
  std::string text(account);
  if (is_paper) text += *is_paper ? " (paper)" : " (REAL)";
  return text;
}

std::string_view PanelRows::PositionSide(int32_t quantity) {
  return quantity > 0 ? "Largo" : "Corto";
}

std::string_view PanelRows::OrderSide(Side side) { return side == Side::Buy ? "Compra" : "Venta"; }

std::string_view PanelRows::OrderKindText(OrderKind kind) {
  switch (kind) {
    case OrderKind::Limit:
      return "Limite";
    case OrderKind::Market:
      return "Mercado";
    case OrderKind::Stop:
      return "Stop";
  }
  // Reached only by a value outside the three enumerators; it keeps the function returning a text.
  return "Stop";
}

std::optional<double> PanelRows::OpenPnl(int32_t quantity, std::optional<double> average_price,
                                         std::optional<double> point_value,
                                         std::optional<double> bid, std::optional<double> ask) {
  if (quantity == 0 || !average_price || !point_value || !bid || !ask) return std::nullopt;
  // Converted before taking the absolute value, because the lowest int32_t has no positive
  // counterpart in that type.
  const double contracts = std::abs(static_cast<double>(quantity));
  // A long would sell at the bid and a short would buy at the ask. Short 2 from 100 with the ask
  // at 98.5 gives 1.5 points, and at a point value of 50 the result is 150.
  const double points = quantity > 0 ? *bid - *average_price : *average_price - *ask;
  return points * contracts * *point_value;
}

PositionRow PanelRows::FromSession(std::string symbol, const TradingSnapshotView& view,
                                   std::optional<double> point_value, std::optional<double> bid,
                                   std::optional<double> ask) {
  return {std::move(symbol), view.Quantity, view.AveragePrice,
          OpenPnl(view.Quantity, view.AveragePrice, point_value, bid, ask), true};
}

PositionRow PanelRows::FromGatewayPosition(std::string symbol, int32_t quantity,
                                           double average_cost, std::optional<double> multiplier,
                                           std::optional<double> bid, std::optional<double> ask,
                                           bool can_close) {
  // The broker reports the cost of one contract: the multiplier turns it back into a price.
  std::optional<double> average_price;
  // A cost of 250000 with a multiplier of 50 gives a price of 5000. Without a multiplier above 0
  // the price stays empty, and OpenPnl then returns none as well.
  if (multiplier && *multiplier > 0) average_price = average_cost / *multiplier;
  return {std::move(symbol), quantity, average_price,
          OpenPnl(quantity, average_price, multiplier, bid, ask), can_close};
}

std::vector<OrderRow> PanelRows::FromOrders(const std::string& symbol,
                                            std::span<const Order> orders) {
  std::vector<OrderRow> rows;
  rows.reserve(orders.size());
  for (const Order& order : orders) {
    // The values fill OrderRow by position, so their order must follow its field declarations.
    rows.push_back({symbol, order.Side, order.Kind, order.Quantity, order.Price, order.IsProtective,
                    order.OrderId, order.External});
  }
  return rows;
}

}  // namespace vc::core
