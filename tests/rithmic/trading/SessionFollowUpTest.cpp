/*
 * Checks how an armed session adjusts its own exit orders when the position changes: targets
 * follow its size, protective stops are cut to it, and both are cancelled once it stays flat. Each
 * test fills the fake book, arms the session, pushes a position or fills an order, and then reads
 * the requests the order plant received: template 314 modifies, 316 cancels, 320 asks for the
 * order list again. Orders of other platforms and own entries must stay untouched.
 */
#include <thread>

#include "SessionFixture.h"
#include "rithmic/proto/request_cancel_order.pb.h"
#include "rithmic/proto/request_modify_order.pb.h"

namespace vc::rithmic::test {
namespace {

constexpr int kStopMarket = 4;

// Writes a cancel as its basket id and a modify as "id/quantity", in the order received, so one
// comparison checks which orders were touched, how and in what sequence. Other messages are
// skipped.
std::vector<std::string> Baskets(const std::vector<FakeRithmicReceived>& requests) {
  std::vector<std::string> baskets;
  for (const FakeRithmicReceived& request : requests) {
    if (const auto* cancel = dynamic_cast<const rti::RequestCancelOrder*>(request.Message.get())) {
      baskets.push_back(cancel->basket_id());
    }
    if (const auto* modify = dynamic_cast<const rti::RequestModifyOrder*>(request.Message.get())) {
      baskets.push_back(modify->basket_id() + "/" + std::to_string(modify->quantity()));
    }
  }
  return baskets;
}

// An own target, an own protective stop and another platform's exit of a long position.
void ExitsOfALong(FakeRithmicBook& book, int quantity) {
  // Added first on purpose: it leads the published list, where the tests read the target as
  // front().
  book.AddOrder(
      {.BasketId = "T", .Tag = "KVX~1-1", .Sell = true, .Price = 5010, .Quantity = quantity});
  book.AddOrder({.BasketId = "P",
                 .Tag = "KVX-BE~1-2",
                 .Sell = true,
                 .PriceType = kStopMarket,
                 .TriggerPrice = 4990,
                 .Quantity = quantity});
  // Without a tag the order is external, so no follow-up may resize or cancel it, although it
  // closes the same position.
  book.AddOrder({.BasketId = "X", .Sell = true, .Price = 5020, .Quantity = quantity});
}

TEST_F(SessionTest, TheOwnTargetFollowsAPositionThatGrowsOrShrinks) {
  book_.SetPosition({.Net = 1, .Average = 5000, .Buys = 1});
  ExitsOfALong(book_, 1);
  Armed();
  const auto target_shows = [&](int32_t quantity) {
    return BookShows([&](const core::TradingSnapshot& latest) {
      return latest.Orders->front().Quantity == quantity;
    });
  };

  book_.PushPosition({.Net = 2, .Average = 5000, .Buys = 2});
  // Each change is awaited before the next push, so that every step gives a modify request of its
  // own.
  ASSERT_TRUE(target_shows(2));
  book_.PushPosition({.Net = 3, .Average = 5000, .Buys = 3});
  ASSERT_TRUE(target_shows(3));
  book_.PushPosition({.Net = 1, .Average = 5000, .Buys = 3, .Sells = 2});
  ASSERT_TRUE(target_shows(1));
  // Only T is resized. The protective stop has 1 contract, never more than the position of 2, 3
  // and 1, so there is nothing to cut and it is not raised either.
  EXPECT_EQ(Baskets(Sent(314)), (std::vector<std::string>{"T/2", "T/3", "T/1"}));
  EXPECT_TRUE(Sent(316).empty());
  const auto& resize = As<rti::RequestModifyOrder>(Sent(314).front());
  EXPECT_DOUBLE_EQ(resize.price(), 5010);
  EXPECT_EQ(resize.price_type(), rti::RequestModifyOrder::LIMIT);
  EXPECT_EQ(LogLinesWith("Salida real KVX~1-1: de 3 a 1 contratos para cubrir la posición"), 1);
}

// Two entries of one contract each got a protective stop, the second one sized for the whole
// position: the stop still working once the first one filled must not reverse the position.
TEST_F(SessionTest, AProtectiveStopLargerThanAPositionThatShrankIsCutToIt) {
  book_.SetPosition({.Net = 2, .Average = 5000, .Buys = 2});
  const auto protective = [&](const std::string& basket, double trigger, int quantity) {
    book_.AddOrder({.BasketId = basket,
                    .Tag = "KVX-BE~1-" + basket,
                    .Sell = true,
                    .PriceType = kStopMarket,
                    .TriggerPrice = trigger,
                    .Quantity = quantity});
  };
  protective("S1", 4990, 1);
  protective("S2", 4988, 2);
  RithmicTradingSession& session = Armed();
  ASSERT_EQ(session.Latest()->Orders->size(), 2U);

  // The position goes from 2 to 1 while S2 still sells 2, which would end at -1. S2 must be cut to
  // 1 at the broker, so the fake's resting orders are checked and not the session's book.
  book_.FillOrder("S1");
  EXPECT_TRUE(Eventually([&] {
    const std::vector<FakeBookOrder> resting = book_.Orders();
    return resting.size() == 1 && resting.front().Quantity == 1;
  }));
  book_.FillOrder("S2");
  // Waits for "no longer 1" instead of 0, so that a reversed position would end the wait too and
  // show its number in the next check.
  ASSERT_TRUE(BookShows([](const core::TradingSnapshot& latest) {
    return latest.PositionQuantity != 1 && latest.Orders->empty();
  }));
  EXPECT_EQ(session.CurrentQuantity(), 0);
  ASSERT_EQ(Baskets(Sent(314)), (std::vector<std::string>{"S2/1"}));
  const auto& resize = As<rti::RequestModifyOrder>(Sent(314).front());
  // The cut changes the quantity only; the trigger stays where it was.
  EXPECT_DOUBLE_EQ(resize.trigger_price(), 4988);
  EXPECT_EQ(resize.price_type(), rti::RequestModifyOrder::STOP_MARKET);
  EXPECT_EQ(LogLinesWith("Salida real KVX-BE~1-S2: de 2 a 1 contratos para cubrir la posición"), 1);
}

TEST_F(SessionTest, APositionStillFlatAfterTheWaitLosesItsOwnExits) {
  book_.SetPosition({.Net = 2, .Average = 5000, .Buys = 2});
  ExitsOfALong(book_, 2);
  book_.AddOrder({.BasketId = "E", .Tag = "KVX~1-3", .Price = 4950});  // an own buy entry
  RithmicTradingSession& session = Armed();
  ASSERT_EQ(session.Latest()->Orders->size(), 4U);

  book_.PushPosition({.Net = 0, .Buys = 2, .Sells = 2});
  // Of the four orders, T and P are cancelled. X belongs to another platform and E buys, so it is
  // no exit of a long.
  ASSERT_TRUE(OrderCountShows(2));
  EXPECT_EQ(Baskets(Sent(316)), (std::vector<std::string>{"T", "P"}));
  EXPECT_TRUE(Sent(314).empty());
  EXPECT_EQ(LogLinesWith("Posición cerrada: se cancela la orden de salida sobrante KVX~1-1"), 1);
}

TEST_F(SessionTest, AFlatPositionThatIsLongAgainAfterTheWaitKeepsItsExits) {
  RithmicSessionTiming timing = FastTiming();
  // Long enough for the second push to arrive while the session still waits to confirm that it is
  // flat.
  timing.FlattenConfirm = 1s;
  book_.SetPosition({.Net = 2, .Average = 5000, .Buys = 2});
  ExitsOfALong(book_, 2);
  RithmicTradingSession& session = Armed(5, timing);
  const size_t rereads = Sent(320).size();

  book_.PushPosition({.Net = 0, .Buys = 2, .Sells = 2});
  book_.PushPosition({.Net = 2, .Average = 5001, .Buys = 4, .Sells = 2});
  // Each follow-up ends by asking for a reread, the one of the flat position after its wait.
  ASSERT_TRUE(Eventually([&] { return Sent(320).size() >= rereads + 2; }));
  // The position is 2 again, 4 buys less 2 sells, just what the exits already cover, so there is
  // nothing to cancel or resize.
  EXPECT_TRUE(Sent(316).empty());
  EXPECT_TRUE(Sent(314).empty());
  EXPECT_EQ(session.CurrentQuantity(), 2);
}

TEST_F(SessionTest, AFollowUpTheBrokerRefusesIsLoggedAndRaisedAsAFault) {
  book_.SetPosition({.Net = 1, .Average = 5000, .Buys = 1});
  ExitsOfALong(book_, 1);
  Armed();
  book_.Remove("T");  // gone at the broker, still in the session's book
  // The growth to 2 makes the session resize T, which the fake no longer knows and refuses.
  book_.PushPosition({.Net = 2, .Average = 5000, .Buys = 2});
  ASSERT_TRUE(faults_.WaitForCount(1));
  EXPECT_EQ(faults_.Values().front(), "Rithmic devolvio un error: 5 | refused by the fake");
  EXPECT_TRUE(Eventually([&] {
    return LogLinesWith("No se pudieron ajustar las salidas tras el cambio de posición") == 1;
  }));
}

TEST_F(SessionTest, ADisarmedSessionFollowsNoPositionChange) {
  book_.SetPosition({.Net = 1, .Average = 5000, .Buys = 1});
  ExitsOfALong(book_, 1);
  RithmicSessionTiming timing = FastTiming();
  // So short that a follow-up of the flat position would fall well within the sleep below.
  timing.FlattenConfirm = 1ms;
  Start(5, timing);

  book_.PushPosition({.Net = 2, .Average = 5000, .Buys = 2});
  // The position still reaches the book while disarmed; only the orders are left alone.
  ASSERT_TRUE(PositionShows(2));
  book_.PushPosition({.Net = 0, .Buys = 2, .Sells = 2});
  ASSERT_TRUE(PositionShows(0));
  // Room for a follow-up, were there one.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(Sent(314).empty());
  EXPECT_TRUE(Sent(316).empty());
}

}  // namespace
}  // namespace vc::rithmic::test
