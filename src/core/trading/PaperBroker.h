#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/trading/BreakEvenResult.h"
#include "core/trading/Order.h"
#include "core/trading/PositionBook.h"
#include "core/trading/SideAndKind.h"

namespace vc::core {

// The simulated broker of one instrument: working orders filled whole at the quotes it is fed,
// the position they build, break-even and close-all. No clock, no threads, no events, no lock:
// its owner serializes every call.
class PaperBroker {
 public:
  explicit PaperBroker(double tick_size);

  double TickSize() const { return tick_size_; }
  // The working orders in placement order; the broker changes them in place.
  const std::vector<Order>& Orders() const { return orders_; }
  int32_t Position() const { return book_.Position; }
  double AveragePrice() const { return book_.AveragePrice; }
  double RealizedPoints() const { return book_.RealizedPoints; }
  bool IsFlat() const { return book_.IsFlat(); }

  // Appends an order with the next id and its price on the tick grid; a quantity below 1 or a
  // limit or stop price that is not a number throws ArgumentOutOfRangeError. The reference stays
  // valid until the book next changes, so the caller can mark it protective or give it a strategy
  // key.
  Order& PlaceOrder(Side side, OrderKind kind, double price, int32_t quantity);
  // False when no order with that id is working.
  bool CancelOrder(int32_t order_id);
  // Moves the working order to the price on the tick grid; false when it is not working. A limit
  // or stop price that is not a number throws ArgumentOutOfRangeError.
  bool ModifyOrder(int32_t order_id, double price);

  // Fills, in placement order, every working order the quote reaches, then keeps protective
  // stops and exits in line with the position. Exits fill only what is left of the position on
  // this quote, so several exits triggered at once close it and never reverse it. Nothing fills
  // without both bid and ask.
  std::vector<Fill> OnQuote(std::optional<double> bid, std::optional<double> ask);
  // A sell tests and fills at the bid, a buy at the ask; limits fill at the better quote, stops at
  // the worse one (on the tick grid). None when the quote does not reach the order.
  std::optional<double> FillPrice(const Order& order, double bid, double ask) const;
  void ApplyFill(Side side, int32_t quantity, double price) { book_.Apply(side, quantity, price); }

  // Protective stops on the exit side take the whole position; any other protective order goes.
  void SyncProtectiveStop();
  // Non-protective exits follow a position that grew or shrank on the same side.
  void ResizeExitOrders(int32_t before);
  // Removes every order on the exit side of a position that has closed.
  void CancelLeftoverExits(int32_t before);

  // Moves the own protective stops to break-even, or places one for the whole position.
  BreakEvenResult BreakEven(std::optional<double> bid, std::optional<double> ask,
                            int32_t offset_ticks);
  // Removes every working order and closes the position at the quote with a market order of its
  // own. None (nothing changed) with an open position and no full quote; otherwise the closing
  // fill, if there was a position.
  std::optional<std::vector<Fill>> CloseAll(std::optional<double> bid, std::optional<double> ask);
  // The open result in points times contracts; none when flat or without a full quote.
  std::optional<double> OpenPoints(std::optional<double> bid, std::optional<double> ask) const;

 private:
  Order* Find(int32_t order_id);
  double Snap(double price) const;

  double tick_size_;
  std::vector<Order> orders_;
  PositionBook book_;
  int32_t next_order_id_ = 1;
};

}  // namespace vc::core
