#include "core/trading/PaperBroker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/marketdata/PriceMath.h"
#include "core/trading/BreakEvenPlanner.h"
#include "core/trading/TradingLogic.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

// A quote side that is not a number (a feed's unknown value) is as missing as an absent one:
// filling or closing against it would book the trade at a made-up price.
std::optional<double> Usable(std::optional<double> side) {
  return side && std::isfinite(*side) ? side : std::nullopt;
}

// A limit or stop at a price that is not a number would sit at 0 on the grid, where a buy stop
// fills at once and a sell stop never protects anything.
void CheckPrice(OrderKind kind, double price) {
  if (kind != OrderKind::Market && !std::isfinite(price)) {
    throw ArgumentOutOfRangeError("El precio de la orden no es válido");
  }
}

}  // namespace

PaperBroker::PaperBroker(double tick_size) : tick_size_(tick_size) {}

double PaperBroker::Snap(double price) const { return PriceMath::SnapToTick(price, tick_size_); }

Order* PaperBroker::Find(int32_t order_id) {
  auto it = std::find_if(orders_.begin(), orders_.end(),
                         [&](const Order& order) { return order.OrderId == order_id; });
  return it == orders_.end() ? nullptr : &*it;
}

Order& PaperBroker::PlaceOrder(Side side, OrderKind kind, double price, int32_t quantity) {
  if (quantity < 1) throw ArgumentOutOfRangeError("La cantidad debe ser positiva");
  CheckPrice(kind, price);
  return orders_.emplace_back(next_order_id_++, side, kind, Snap(price), quantity);
}

bool PaperBroker::CancelOrder(int32_t order_id) {
  auto it = std::find_if(orders_.begin(), orders_.end(),
                         [&](const Order& order) { return order.OrderId == order_id; });
  if (it == orders_.end()) return false;
  orders_.erase(it);
  return true;
}

bool PaperBroker::ModifyOrder(int32_t order_id, double price) {
  Order* order = Find(order_id);
  if (order == nullptr) return false;
  CheckPrice(order->Kind, price);
  order->Price = Snap(price);
  return true;
}

std::optional<double> PaperBroker::FillPrice(const Order& order, double bid, double ask) const {
  const bool sell = order.Side == Side::Sell;
  const double quote = sell ? bid : ask;
  if (order.Kind != OrderKind::Market) {
    const int32_t quote_ticks = PriceMath::PriceToTicks(quote, tick_size_);
    const int32_t order_ticks = PriceMath::PriceToTicks(order.Price, tick_size_);
    // A sell limit wants the bid at or above its price, a sell stop at or below; buys mirror it.
    const bool wants_above = sell == (order.Kind == OrderKind::Limit);
    if (wants_above ? quote_ticks < order_ticks : quote_ticks > order_ticks) return std::nullopt;
  }
  return Snap(quote);
}

std::vector<Fill> PaperBroker::OnQuote(std::optional<double> bid, std::optional<double> ask) {
  std::vector<Fill> fills;
  bid = Usable(bid);
  ask = Usable(ask);
  if (!bid || !ask) return fills;
  const int32_t before = book_.Position;
  // The position this quote last held open. Once one order has exited it on this quote, later
  // exit-side orders only close what is left of it, the way the exits of one position cancel
  // each other at a real broker: two stops hit by one gap close the position once. A single
  // order larger than the position still reverses it, as the trader asked.
  int32_t last_open = before;
  bool exited = false;
  size_t kept = 0;
  for (size_t i = 0; i < orders_.size(); ++i) {
    Order& order = orders_[i];
    const std::optional<double> price = FillPrice(order, *bid, *ask);
    int32_t quantity = order.Quantity;
    const bool exit_side = last_open != 0 && order.Side == ExitSideOf(last_open);
    if (price && exit_side && exited) quantity = std::min(quantity, std::abs(book_.Position));
    if (!price || quantity == 0) {
      if (kept != i) orders_[kept] = std::move(order);
      ++kept;
      continue;
    }
    book_.Apply(order.Side, quantity, *price);
    if (exit_side) exited = true;
    if (book_.Position != 0) last_open = book_.Position;
    Order filled = std::move(order);
    filled.Quantity = quantity;
    fills.push_back({std::move(filled), *price});
  }
  orders_.erase(orders_.begin() + static_cast<std::ptrdiff_t>(kept), orders_.end());
  if (!fills.empty()) {
    SyncProtectiveStop();
    ResizeExitOrders(before);
    // A position opened and closed on this one quote leaves exits of its own behind (those the
    // position ran out for): they go like the exits of a position held before the quote.
    const int32_t closed = before != 0 ? before : (exited ? last_open : 0);
    if (closed != 0 && book_.Position == 0) CancelLeftoverExits(closed);
  }
  return fills;
}

void PaperBroker::SyncProtectiveStop() {
  const int32_t position = book_.Position;
  std::erase_if(orders_, [&](const Order& order) {
    return order.IsProtective && (position == 0 || order.Side != ExitSideOf(position));
  });
  for (Order& order : orders_) {
    if (order.IsProtective) order.Quantity = std::abs(position);
  }
}

void PaperBroker::ResizeExitOrders(int32_t before) {
  for (const ExitQuantityUpdate& update :
       TradingLogic::ExitQuantityUpdates(before, book_.Position, orders_)) {
    if (Order* order = Find(update.Order.OrderId)) order->Quantity = update.Quantity;
  }
}

void PaperBroker::CancelLeftoverExits(int32_t before) {
  if (before == 0) return;
  const Side exit_side = ExitSideOf(before);
  std::erase_if(orders_, [&](const Order& order) { return order.Side == exit_side; });
}

BreakEvenResult PaperBroker::BreakEven(std::optional<double> bid, std::optional<double> ask,
                                       int32_t offset_ticks) {
  const BreakEvenPlan plan =
      BreakEvenPlanner::PlanBreakEven(book_.Position, book_.AveragePrice, orders_, Usable(bid),
                                      Usable(ask), tick_size_, offset_ticks);
  if (plan.Result != BreakEvenResult::Applied) return plan.Result;
  const int32_t size = std::abs(book_.Position);
  if (plan.StopsToMoveOrEmpty().empty()) {
    PlaceOrder(ExitSideOf(book_.Position), OrderKind::Stop, plan.StopPrice, size).IsProtective =
        true;
    return BreakEvenResult::Applied;
  }
  for (const Order& stop : plan.StopsToMoveOrEmpty()) {
    if (Order* order = Find(stop.OrderId)) {
      order->Price = Snap(plan.StopPrice);
      order->Quantity = size;
    }
  }
  return BreakEvenResult::Applied;
}

std::optional<std::vector<Fill>> PaperBroker::CloseAll(std::optional<double> bid,
                                                       std::optional<double> ask) {
  bid = Usable(bid);
  ask = Usable(ask);
  if (!IsFlat() && (!bid || !ask)) return std::nullopt;
  orders_.clear();
  std::vector<Fill> fills;
  if (IsFlat()) return fills;
  // The close is a market order of the broker's own, so it is reported like any other fill.
  const Side side = ExitSideOf(book_.Position);
  Order closing(next_order_id_++, side, OrderKind::Market, 0, std::abs(book_.Position));
  const double price = Snap(side == Side::Sell ? *bid : *ask);
  book_.Apply(side, closing.Quantity, price);
  fills.push_back({std::move(closing), price});
  return fills;
}

std::optional<double> PaperBroker::OpenPoints(std::optional<double> bid,
                                              std::optional<double> ask) const {
  bid = Usable(bid);
  ask = Usable(ask);
  if (IsFlat() || !bid || !ask) return std::nullopt;
  const int32_t size = std::abs(book_.Position);
  return book_.Position > 0 ? (*bid - book_.AveragePrice) * size
                            : (book_.AveragePrice - *ask) * size;
}

}  // namespace vc::core
