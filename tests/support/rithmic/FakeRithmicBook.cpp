/*
 * Plays the broker's order and PnL plants for one account and contract. The constructor registers
 * a handler for each of five request templates, and these handlers share one State with the public
 * methods, so a test and the client it drives see the same orders and position. Market orders and
 * FillOrder both execute through State::Fill, which keeps position, fill ids and notices in step.
 * Orders and position are touched under the state's Mutex, which is released before anything is
 * pushed to the gateway. Resting orders leave by cancellation, Remove or FillOrder; a new market
 * price alone fills none.
 */
#include "support/rithmic/FakeRithmicBook.h"

#include <algorithm>
#include <mutex>
#include <tuple>

#include "core/trading/PositionBook.h"
#include "rithmic/proto/request_cancel_order.pb.h"
#include "rithmic/proto/request_modify_order.pb.h"
#include "rithmic/proto/request_new_order.pb.h"
#include "rithmic/proto/response_cancel_order.pb.h"
#include "rithmic/proto/response_modify_order.pb.h"
#include "rithmic/proto/response_new_order.pb.h"
#include "rithmic/proto/response_pnl_position_snapshot.pb.h"
#include "rithmic/proto/response_show_orders.pb.h"

namespace vc::test {

namespace {

// The first two constants are plant numbers for OnRequest and Push, the last two are price types
// of an order, so the values 2 and 4 mean different things depending on where they are used.
constexpr int kOrderPlant = 2;
constexpr int kPnlPlant = 4;
constexpr int kMarket = 2;
constexpr int kStopMarket = 4;

// Builds the answer that ends a request. The code is turned into a std::string because comparing
// two const char pointers would compare addresses, not text. Any code other than "0" gets a second
// rp_code entry with a readable reason.
template <typename Message>
std::shared_ptr<Message> Closing(int template_id, const char* code = "0") {
  auto closing = std::make_shared<Message>();
  closing->set_template_id(template_id);
  closing->add_rp_code(code);
  if (std::string(code) != "0") closing->add_rp_code("refused by the fake");
  return closing;
}

}  // namespace

// Held by shared pointer so that the request handlers can own it together with the book.
struct FakeRithmicBook::State {
  std::string AccountId;
  std::string Symbol;
  double PointValue = 0;

  // Guards the members below it. The three above are set in the constructor before any handler is
  // registered and don't change afterwards, so they are read without the lock. The mutex isn't
  // recursive: the methods of State expect the caller to hold it where needed and never take it
  // themselves.
  mutable std::mutex Mutex;
  std::vector<FakeBookOrder> Orders;
  std::vector<std::shared_ptr<rti::RithmicOrderNotification>> Extra;
  FakeBookPosition Position;
  double MarketPrice = 5000;
  int LastBasket = 0;
  int LastFill = 0;
  int FailingLists = 0;

  std::string NextBasket() { return "B" + std::to_string(++LastBasket); }

  // Reports the position passed in, not the stored one, and reads only the account and symbol from
  // the state. That is why PositionUpdate may call it without the lock.
  std::shared_ptr<rti::InstrumentPnLPositionUpdate> Update(const FakeBookPosition& position) const {
    auto update = std::make_shared<rti::InstrumentPnLPositionUpdate>();
    update->set_template_id(450);
    update->set_account_id(AccountId);
    update->set_symbol(Symbol);
    update->set_net_quantity(position.Net);
    update->set_fill_buy_qty(position.Buys);
    update->set_fill_sell_qty(position.Sells);
    update->set_avg_open_fill_price(position.Average);
    update->set_day_closed_pnl(position.DayClosedPnl);
    return update;
  }

  std::shared_ptr<rti::RithmicOrderNotification> Describe(const FakeBookOrder& order) const {
    auto notification = std::make_shared<rti::RithmicOrderNotification>();
    notification->set_template_id(351);
    notification->set_account_id(AccountId);
    notification->set_symbol(Symbol);
    notification->set_notify_type(rti::RithmicOrderNotification::OPEN);
    notification->set_is_snapshot(true);
    notification->set_basket_id(order.BasketId);
    // An order without a tag leaves the field unset, so a client can tell a missing tag from a
    // present one.
    if (!order.Tag.empty()) notification->set_user_tag(order.Tag);
    notification->set_status(order.Status);
    notification->set_transaction_type(order.Sell ? rti::RithmicOrderNotification::SELL
                                                  : rti::RithmicOrderNotification::BUY);
    notification->set_price_type(order.PriceType);
    notification->set_price(order.Price);
    notification->set_trigger_price(order.TriggerPrice);
    notification->set_quantity(order.Quantity);
    // Orders are filled whole or not at all, so the unfilled size of a resting order is its full
    // quantity.
    notification->set_total_unfilled_size(order.Quantity);
    return notification;
  }

  // A fill at that price: the exchange's notice and the new position. Under Mutex.
  std::pair<std::shared_ptr<rti::ExchangeOrderNotification>,
            std::shared_ptr<rti::InstrumentPnLPositionUpdate>>
  Fill(bool sell, int quantity, double price, const std::string& basket, const std::string& tag) {
    // The temporary book starts with no realized points, so after Apply it holds just what this
    // fill realized and can be added to the day's total. With a PointValue of 50, a fill that
    // realizes 10 points raises DayClosedPnl by 500.
    core::PositionBook book{Position.Net, Position.Average, 0};
    book.Apply(sell ? core::Side::Sell : core::Side::Buy, quantity, price);
    Position.Net = book.Position;
    Position.Average = book.AveragePrice;
    Position.DayClosedPnl += book.RealizedPoints * PointValue;
    (sell ? Position.Sells : Position.Buys) += quantity;

    auto fill = std::make_shared<rti::ExchangeOrderNotification>();
    fill->set_template_id(352);
    fill->set_account_id(AccountId);
    fill->set_symbol(Symbol);
    fill->set_notify_type(rti::ExchangeOrderNotification::FILL);
    fill->set_basket_id(basket);
    fill->set_user_tag(tag);
    // The counter is raised here and read again for the timestamp below, so this must stay first.
    // The first fill is "F1" at second 1700000001, the next "F2" one second later, which keeps ids
    // unique and times increasing.
    fill->set_fill_id("F" + std::to_string(++LastFill));
    fill->set_transaction_type(sell ? rti::ExchangeOrderNotification::SELL
                                    : rti::ExchangeOrderNotification::BUY);
    fill->set_fill_size(quantity);
    fill->set_fill_price(price);
    fill->set_ssboe(1700000000 + LastFill);
    fill->set_usecs(0);
    fill->set_status("complete");
    return {fill, Update(Position)};
  }
};

FakeRithmicBook::FakeRithmicBook(FakeRithmic& fake, std::string account_id, std::string symbol,
                                 double point_value)
    : fake_(fake), state_(std::make_shared<State>()) {
  state_->AccountId = std::move(account_id);
  state_->Symbol = std::move(symbol);
  state_->PointValue = point_value;
  const std::shared_ptr<State> state = state_;
  // The handler captures this pointer rather than the book, which may already be destroyed when a
  // request arrives.
  FakeRithmic* const gateway = &fake;

  fake.OnRequest(
      312,
      [state, gateway](const FakeRithmicReceived& received) {
        const auto& request = dynamic_cast<const rti::RequestNewOrder&>(*received.Message);
        auto answer = Closing<rti::ResponseNewOrder>(313);
        answer->set_user_tag(request.user_tag());
        // The answer enters the list before its basket id is known. Setting the id later still
        // reaches the client only because the reply shares the message instead of copying it.
        std::vector<FakeRithmic::Reply> replies{answer};
        // Stays null for an order that rests, so only a market order leads to a push after the
        // lock is released.
        std::shared_ptr<rti::InstrumentPnLPositionUpdate> position;
        {
          std::lock_guard lock(state->Mutex);
          const std::string basket = state->NextBasket();
          answer->set_basket_id(basket);
          if (request.price_type() == kMarket) {
            auto [fill, update] =
                state->Fill(request.transaction_type() == rti::RequestNewOrder::SELL,
                            request.quantity(), state->MarketPrice, basket, request.user_tag());
            replies.push_back(fill);
            position = update;
          } else {
            state->Orders.push_back({basket, request.user_tag(),
                                     request.transaction_type() == rti::RequestNewOrder::SELL,
                                     request.price_type(), request.price(), request.trigger_price(),
                                     request.quantity(), "open"});
          }
        }
        if (position) gateway->Push(*position, kPnlPlant);
        return replies;
      },
      kOrderPlant);
  fake.OnRequest(
      314,
      [state](const FakeRithmicReceived& received) {
        const auto& request = dynamic_cast<const rti::RequestModifyOrder&>(*received.Message);
        std::lock_guard lock(state->Mutex);
        for (FakeBookOrder& order : state->Orders) {
          if (order.BasketId != request.basket_id()) continue;
          // Quantity and price type are taken from every request, so a change has to repeat them
          // even when they stay the same. The two prices are replaced only if sent: a request with
          // just a trigger price keeps the old limit price.
          order.Quantity = request.quantity();
          order.PriceType = request.price_type();
          if (request.has_price()) order.Price = request.price();
          if (request.has_trigger_price()) order.TriggerPrice = request.trigger_price();
          return std::vector<FakeRithmic::Reply>{Closing<rti::ResponseModifyOrder>(315)};
        }
        // Reached when no resting order has that basket id, which includes market orders, since
        // they fill at once and never enter Orders.
        return std::vector<FakeRithmic::Reply>{Closing<rti::ResponseModifyOrder>(315, "5")};
      },
      kOrderPlant);
  fake.OnRequest(
      316,
      [state](const FakeRithmicReceived& received) {
        const auto& request = dynamic_cast<const rti::RequestCancelOrder&>(*received.Message);
        std::lock_guard lock(state->Mutex);
        // The number of erased orders decides the answer: a first cancel gets "0", a second one
        // for the same basket finds nothing and gets "5".
        const size_t removed = std::erase_if(state->Orders, [&](const FakeBookOrder& order) {
          return order.BasketId == request.basket_id();
        });
        return std::vector<FakeRithmic::Reply>{
            Closing<rti::ResponseCancelOrder>(317, removed > 0 ? "0" : "5")};
      },
      kOrderPlant);
  fake.OnRequest(
      320,
      [state](const FakeRithmicReceived&) {
        std::vector<FakeRithmic::Reply> replies;
        std::lock_guard lock(state->Mutex);
        // Each refused list uses up one failure and carries no order rows. After
        // FailOrderLists(2), two requests get code "3" and the third gets the full list.
        if (state->FailingLists > 0) {
          --state->FailingLists;
          return std::vector<FakeRithmic::Reply>{Closing<rti::ResponseShowOrders>(321, "3")};
        }
        for (const FakeBookOrder& order : state->Orders) replies.push_back(state->Describe(order));
        for (const auto& extra : state->Extra) replies.push_back(extra);
        replies.push_back(Closing<rti::ResponseShowOrders>(321));
        return replies;
      },
      kOrderPlant);
  fake.OnRequest(
      402,
      [state](const FakeRithmicReceived&) {
        // The snapshot has a position row even when the account is flat, with a net quantity of 0.
        std::lock_guard lock(state->Mutex);
        return std::vector<FakeRithmic::Reply>{state->Update(state->Position),
                                               Closing<rti::ResponsePnLPositionSnapshot>(403)};
      },
      kPnlPlant);
}

void FakeRithmicBook::SetMarketPrice(double price) {
  std::lock_guard lock(state_->Mutex);
  state_->MarketPrice = price;
}

std::string FakeRithmicBook::AddOrder(FakeBookOrder order) {
  std::lock_guard lock(state_->Mutex);
  // A given id is kept without a check and doesn't advance the counter, so tests choosing their
  // own ids should avoid the generated form "B1", "B2".
  if (order.BasketId.empty()) order.BasketId = state_->NextBasket();
  state_->Orders.push_back(order);
  return order.BasketId;
}

void FakeRithmicBook::Remove(const std::string& basket_id) {
  std::lock_guard lock(state_->Mutex);
  std::erase_if(state_->Orders,
                [&](const FakeBookOrder& order) { return order.BasketId == basket_id; });
}

void FakeRithmicBook::FillOrder(const std::string& basket_id) {
  std::shared_ptr<rti::ExchangeOrderNotification> fill;
  std::shared_ptr<rti::InstrumentPnLPositionUpdate> position;
  {
    std::lock_guard lock(state_->Mutex);
    const auto order =
        std::find_if(state_->Orders.begin(), state_->Orders.end(),
                     [&](const FakeBookOrder& resting) { return resting.BasketId == basket_id; });
    if (order == state_->Orders.end()) return;
    // A stop-limit order fills at its limit price; only a stop-market order uses the trigger. One
    // with trigger 4990 and price 0 fills at 4990.
    const double price = order->PriceType == kStopMarket ? order->TriggerPrice : order->Price;
    // Fill must run before the erase, because it receives references to the basket id and tag
    // stored inside the order.
    std::tie(fill, position) =
        state_->Fill(order->Sell, order->Quantity, price, order->BasketId, order->Tag);
    state_->Orders.erase(order);
  }
  fake_.Push(*fill, kOrderPlant);
  fake_.Push(*position, kPnlPlant);
}

void FakeRithmicBook::FailOrderLists(int count) {
  std::lock_guard lock(state_->Mutex);
  // Replaces the failures still pending rather than adding to them, so 0 ends them.
  state_->FailingLists = count;
}

std::vector<FakeBookOrder> FakeRithmicBook::Orders() const {
  std::lock_guard lock(state_->Mutex);
  return state_->Orders;
}

void FakeRithmicBook::AppendToOrderList(
    std::vector<std::shared_ptr<rti::RithmicOrderNotification>> extra) {
  std::lock_guard lock(state_->Mutex);
  // Replaces the notifications of an earlier call; an empty vector removes them.
  state_->Extra = std::move(extra);
}

void FakeRithmicBook::SetPosition(FakeBookPosition position) {
  std::lock_guard lock(state_->Mutex);
  state_->Position = position;
}

void FakeRithmicBook::PushPosition(FakeBookPosition position) {
  // SetPosition takes and releases the lock itself, so it must not be called with the lock held,
  // and the push that follows runs without it.
  SetPosition(position);
  fake_.Push(*PositionUpdate(position), kPnlPlant);
}

std::shared_ptr<rti::RithmicOrderNotification> FakeRithmicBook::OrderNotification() const {
  auto notification = std::make_shared<rti::RithmicOrderNotification>();
  notification->set_template_id(351);
  notification->set_account_id(state_->AccountId);
  notification->set_symbol(state_->Symbol);
  return notification;
}

// Sets no basket, size, price or fill id and leaves the book's orders and position unchanged, so
// the caller fills in what its case needs.
std::shared_ptr<rti::ExchangeOrderNotification> FakeRithmicBook::ExchangeNotification(
    int notify_type) const {
  auto notification = std::make_shared<rti::ExchangeOrderNotification>();
  notification->set_template_id(352);
  notification->set_account_id(state_->AccountId);
  notification->set_symbol(state_->Symbol);
  notification->set_notify_type(notify_type);
  return notification;
}

std::shared_ptr<rti::InstrumentPnLPositionUpdate> FakeRithmicBook::PositionUpdate(
    const FakeBookPosition& position) const {
  return state_->Update(position);
}

}  // namespace vc::test
