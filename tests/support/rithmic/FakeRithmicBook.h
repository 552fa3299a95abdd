#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rithmic/proto/exchange_order_notification.pb.h"
#include "rithmic/proto/instrument_pnl_position_update.pb.h"
#include "rithmic/proto/rithmic_order_notification.pb.h"
#include "support/rithmic/FakeRithmic.h"

namespace vc::test {

// One order resting in a FakeRithmicBook. Price types as the broker numbers them: LIMIT 1,
// MARKET 2, STOP_LIMIT 3, STOP_MARKET 4.
struct FakeBookOrder {
  std::string BasketId;  // given by the book when empty
  std::string Tag;       // empty for an order of another platform
  bool Sell = false;
  int PriceType = 1;
  double Price = 0;
  double TriggerPrice = 0;
  int Quantity = 1;
  std::string Status = "open";
};

// The account's position as the PnL plant reports it.
struct FakeBookPosition {
  int Net = 0;
  double Average = 0;
  int Buys = 0;   // contracts bought today
  int Sells = 0;  // contracts sold today
  double DayClosedPnl = 0;
};

// A small order book and position of one account and contract behind the fake gateway: new
// orders (312), changes (314), cancellations (316), the open-order list (320, one 351 per order
// before the answer) and the position snapshot (402, one 450 before the answer). A market order
// fills at once at the market price: an exchange FILL (352) follows its answer on the order
// plant and a position update (450) goes to the PnL plant. Limit and stop orders rest until
// changed, cancelled or filled by the test. The scripts keep the book's state alive on their own,
// so the book may go before the fake.
class FakeRithmicBook {
 public:
  explicit FakeRithmicBook(FakeRithmic& fake, std::string account_id = "ACC-1",
                           std::string symbol = "ESZ6", double point_value = 50);

  // The price market orders fill at.
  void SetMarketPrice(double price);
  // Puts an order in the book; returns its basket id.
  std::string AddOrder(FakeBookOrder order);
  // Takes an order out of the book as if it had ended.
  void Remove(const std::string& basket_id);
  // Fills a resting order whole at its price (a stop at its trigger), as the exchange would once
  // the market reached it: it leaves the book, an exchange FILL goes to the order plant and the
  // new position to the PnL plant. Nothing happens for an order no longer in the book.
  void FillOrder(const std::string& basket_id);
  std::vector<FakeBookOrder> Orders() const;
  // The next open-order lists are answered with an error instead.
  void FailOrderLists(int count);
  // Notifications sent with every open-order list, after the book's own.
  void AppendToOrderList(std::vector<std::shared_ptr<rti::RithmicOrderNotification>> extra);
  // The position from now on (snapshot and later fills); nothing is sent.
  void SetPosition(FakeBookPosition position);
  // Sets the position and sends it to the PnL plant now.
  void PushPosition(FakeBookPosition position);

  // Messages of the book's account and contract, for tests to complete and push.
  std::shared_ptr<rti::RithmicOrderNotification> OrderNotification() const;
  std::shared_ptr<rti::ExchangeOrderNotification> ExchangeNotification(int notify_type) const;
  std::shared_ptr<rti::InstrumentPnLPositionUpdate> PositionUpdate(
      const FakeBookPosition& position) const;

 private:
  struct State;
  FakeRithmic& fake_;
  std::shared_ptr<State> state_;
};

}  // namespace vc::test
