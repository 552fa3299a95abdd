/*
 * Feeds a trading session from a fake gateway and checks what it publishes: snapshots of position
 * and working orders, execution reports and rejection texts. The fake book is filled before
 * Start(), so the session's first load finds it; later changes are pushed on the order or PnL
 * plant, or fetched by RequestRefresh(), where a request with template 320 marks a reread. Events
 * arrive on other threads, so a test first waits for a count or a book state and only then reads
 * the values. That something did not happen is shown by a later event behind it or by a short
 * sleep.
 */
#include <QDateTime>
#include <QTimeZone>
#include <stdexcept>
#include <thread>

#include "SessionFixture.h"
#include "rithmic/proto/forced_logout.pb.h"

namespace vc::rithmic::test {
namespace {

constexpr int kLimit = 1;
constexpr int kMarket = 2;
constexpr int kStopLimit = 3;
constexpr int kStopMarket = 4;

TEST_F(SessionTest, StartPublishesAfterThePositionLoadAndAgainAfterTheFirstReread) {
  book_.SetPosition({.Net = 2, .Average = 5000.5, .Buys = 2, .DayClosedPnl = 125});
  book_.AddOrder({.Tag = "KVX:abc~1-2", .Sell = true, .Price = 5010, .Quantity = 2});
  RithmicTradingSession& session = Start();

  const std::vector<core::TradingSnapshot> published = snapshots_.Values();
  ASSERT_GE(published.size(), 2U);
  // Counted from the end, so publications before these two would not matter. The order already
  // rests in the fake book here, but the position is published before the orders are read, hence
  // the empty list.
  const core::TradingSnapshot& loaded = published[published.size() - 2];
  EXPECT_EQ(loaded.PositionQuantity, 2);
  EXPECT_TRUE(loaded.Orders->empty());
  const core::TradingSnapshot& reread = published.back();
  EXPECT_EQ(reread.Orders->size(), 1U);
  EXPECT_DOUBLE_EQ(reread.AveragePrice, 5000.5);
  // 125 of money on a point value of 50.
  EXPECT_DOUBLE_EQ(reread.RealizedPoints, 2.5);
  EXPECT_EQ(session.Latest(), reread);
  EXPECT_EQ(session.Kind(), core::SessionKind::Rithmic);
  EXPECT_EQ(session.Account(), "ACC-1");
  EXPECT_FALSE(session.IsSimulated());
  EXPECT_FALSE(session.Armed());
}

TEST_F(SessionTest, TheBookMarksOwnExternalAndProtectiveOrdersAndKeepsEachBasketsId) {
  // The text between the colon and the tilde of an own tag is the strategy key, here "abc". Fields
  // left out mean a buy limit of one contract without a tag, as the table below expects.
  book_.AddOrder({.BasketId = "B1", .Tag = "KVX:abc~1-2", .Sell = true, .Price = 5010});
  book_.AddOrder({.BasketId = "B2", .PriceType = kStopMarket, .TriggerPrice = 4990});
  // The two prices differ on purpose: a stop limit is published as a Stop at its trigger, 4980,
  // and not at its limit, 4979.
  book_.AddOrder({.BasketId = "B3",
                  .Tag = "KVX-BE~5-6",
                  .Sell = true,
                  .PriceType = kStopLimit,
                  .Price = 4979,
                  .TriggerPrice = 4980,
                  .Quantity = 2});
  // A tag with another prefix counts as external just like no tag at all, and its "xyz" is not
  // taken for a strategy key.
  book_.AddOrder({.BasketId = "B4", .Tag = "ABC:xyz", .Price = 4970});
  RithmicTradingSession& session = Start();

  const core::OrderList orders = session.Latest()->Orders;
  ASSERT_EQ(orders->size(), 4U);
  const struct {
    int32_t Id;
    core::Side Side;
    core::OrderKind Kind;
    double Price;
    int32_t Quantity;
    bool Protective;
    bool External;
    std::optional<std::string> Key;
  } expected[] = {
      {1, core::Side::Sell, core::OrderKind::Limit, 5010, 1, false, false, "abc"},
      {2, core::Side::Buy, core::OrderKind::Stop, 4990, 1, false, true, std::nullopt},
      {3, core::Side::Sell, core::OrderKind::Stop, 4980, 2, true, false, std::nullopt},
      {4, core::Side::Buy, core::OrderKind::Limit, 4970, 1, false, true, std::nullopt},
  };
  for (size_t i = 0; i < orders->size(); ++i) {
    const core::Order& order = (*orders)[i];
    EXPECT_EQ(order.OrderId, expected[i].Id);
    EXPECT_EQ(order.Side, expected[i].Side);
    EXPECT_EQ(order.Kind, expected[i].Kind);
    EXPECT_DOUBLE_EQ(order.Price, expected[i].Price);
    EXPECT_EQ(order.Quantity, expected[i].Quantity);
    EXPECT_EQ(order.IsProtective, expected[i].Protective);
    EXPECT_EQ(order.External, expected[i].External);
    EXPECT_EQ(order.StrategyKey, expected[i].Key);
  }

  // The first basket ends and a new one comes: the others keep their ids, the new one gets the
  // next.
  book_.Remove("B1");
  // One basket leaves and one comes, so the count is 4 before and after. The wait below therefore
  // also looks at the last price, or it would accept the old book.
  book_.AddOrder({.BasketId = "B5", .Price = 4960});
  session.RequestRefresh();
  ASSERT_TRUE(BookShows([](const core::TradingSnapshot& latest) {
    return latest.Orders->size() == 4 && latest.Orders->back().Price == 4960;
  }));
  std::vector<int32_t> ids;
  for (const core::Order& order : *session.Latest()->Orders) ids.push_back(order.OrderId);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5}));
}

TEST_F(SessionTest, TheOrderListDecidesWhatIsWorkingBasketByBasket) {
  // Builds one entry of the order list. The basket id also ends the tag, and a basket described
  // twice stands for an order that changed while the list was being sent.
  const auto described = [this](const std::string& basket, const std::string& status,
                                int price_type, double price, int quantity, int unfilled) {
    auto notification = book_.OrderNotification();
    notification->set_basket_id(basket);
    notification->set_user_tag("KVX~1-" + basket);
    notification->set_status(status);
    notification->set_price_type(price_type);
    notification->set_price(price);
    // One point below the price, so that the published price tells which of the two fields was
    // used: W3 has 5003 and 5002 and must show 5002.
    notification->set_trigger_price(price - 1);
    notification->set_quantity(quantity);
    notification->set_total_unfilled_size(unfilled);
    notification->set_transaction_type(rti::RithmicOrderNotification::SELL);
    return notification;
  };
  // The S rows have ended, whatever the case or blanks of their status. M1 is open but a market
  // order, which is not kept as working. D1 and D2 come twice and the later row wins: D1 becomes 2
  // contracts at 5007, D2 drops out although its first row was open.
  book_.AppendToOrderList({
      described("S1", " Filled ", kLimit, 5000, 1, 0),
      described("S2", "CANCELLED", kLimit, 5000, 1, 0),
      described("S3", "rejected", kLimit, 5000, 1, 0),
      described("S4", "Complete", kLimit, 5000, 1, 0),
      described("S5", "expired", kLimit, 5000, 1, 0),
      described("W1", "open", kLimit, 5001, 3, 0),
      described("W2", "Partially filled", kLimit, 5002, 3, 2),
      described("W3", "trigger pending", kStopMarket, 5003, 1, 0),
      described("M1", "open", kMarket, 5004, 1, 0),
      described("D1", "open", kLimit, 5005, 1, 0),
      described("D2", "open", kLimit, 5006, 1, 0),
      described("D1", "open", kLimit, 5007, 2, 0),
      described("D2", "cancelled", kLimit, 5006, 1, 0),
  });
  RithmicTradingSession& session = Start();

  std::vector<std::string> baskets;
  for (const auto& order : session.WorkingOrders()) baskets.push_back(order.BasketId);
  // The W and D1 baskets keep the sequence of the list, and the published orders checked by index
  // below follow the same sequence.
  EXPECT_EQ(baskets, (std::vector<std::string>{"W1", "W2", "W3", "D1"}));
  const core::OrderList orders = session.Latest()->Orders;
  ASSERT_EQ(orders->size(), 4U);
  EXPECT_EQ((*orders)[0].Quantity, 3);  // nothing unfilled reported: the order's quantity
  EXPECT_EQ((*orders)[1].Quantity, 2);
  EXPECT_EQ((*orders)[2].Kind, core::OrderKind::Stop);
  EXPECT_DOUBLE_EQ((*orders)[2].Price, 5002);  // the trigger price
  EXPECT_DOUBLE_EQ((*orders)[3].Price, 5007);  // the later description
  EXPECT_EQ((*orders)[3].Quantity, 2);
}

TEST_F(SessionTest, AFillIsReportedOnceWithItsExecutionIdAndTheBrokersTime) {
  Start();
  // Builds a fill of 2 contracts at 5000.25 for basket 77. An empty tag is left unset, so the
  // notification looks like one from an order without any tag.
  const auto fill = [this](const std::string& fill_id, const std::string& symbol,
                           int transaction_type, const std::string& tag) {
    auto notification = book_.ExchangeNotification(rti::ExchangeOrderNotification::FILL);
    notification->set_fill_id(fill_id);
    notification->set_symbol(symbol);
    notification->set_basket_id("77");
    notification->set_ssboe(120);
    notification->set_usecs(250);
    notification->set_transaction_type(transaction_type);
    notification->set_fill_size(2);
    notification->set_fill_price(5000.25);
    if (!tag.empty()) notification->set_user_tag(tag);
    return notification;
  };
  // With an empty fill id the session makes its own from basket, seconds and microseconds: 77, 120
  // and 250 give "77-120-250". The same notification pushed again gives the same id and is
  // dropped.
  const auto buy = fill("", "ESZ6", rti::ExchangeOrderNotification::BUY, "KVX:abc~1-2");
  fake_.Push(*buy, kSessionOrderPlant);
  fake_.Push(*buy, kSessionOrderPlant);
  fake_.Push(*fill("", "NQZ6", rti::ExchangeOrderNotification::BUY, ""), kSessionOrderPlant);
  // Pushed last on the same plant, so it can only be the second report if the repeated fill and
  // the one of the other contract were left out.
  fake_.Push(*fill("X2", "ESZ6", rti::ExchangeOrderNotification::SELL, ""), kSessionOrderPlant);
  ASSERT_TRUE(executions_.WaitForCount(2));

  const std::vector<core::ExecutionReport> reports = executions_.Values();
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_EQ(reports[0].ExecId, "77-120-250");
  // The broker's seconds and microseconds, to the millisecond.
  EXPECT_EQ(reports[0].Time, QDateTime::fromMSecsSinceEpoch(120'000, QTimeZone::utc()));
  EXPECT_EQ(reports[0].Side, core::Side::Buy);
  EXPECT_EQ(reports[0].Quantity, 2);
  EXPECT_DOUBLE_EQ(reports[0].Price, 5000.25);
  EXPECT_EQ(reports[0].StrategyKey, "abc");
  EXPECT_EQ(reports[1].ExecId, "X2");
  EXPECT_EQ(reports[1].Side, core::Side::Sell);
  EXPECT_EQ(reports[1].StrategyKey, std::nullopt);
  EXPECT_EQ(LogLinesWith("Ejecución real en Rithmic: Buy 2 a 5000.25"), 1);
}

TEST_F(SessionTest, PositionUpdatesAreSignedByTheDaysFillsAndOthersAreIgnored) {
  Start();
  // Taken after Start(), which publishes snapshots of its own.
  const size_t before = snapshots_.Count();
  // The sign comes from buys minus sells and the size from Net: 1 - 3 turns a Net of 2 into -2,
  // and 3 - 1 turns -2 into 2. When both are equal, Net keeps its own sign. A Net of 0 is flat
  // whatever the fills say, and its average is published as 0 instead of 5004.
  const struct {
    FakeBookPosition Update;
    int32_t Position;
    double Average;
  } cases[] = {
      {{.Net = 2, .Average = 5001, .Buys = 1, .Sells = 3}, -2, 5001},
      {{.Net = -2, .Average = 5002, .Buys = 3, .Sells = 1}, 2, 5002},
      {{.Net = 2, .Average = 5003, .Buys = 2, .Sells = 2}, 2, 5003},
      {{.Net = 0, .Average = 5004, .Buys = 1, .Sells = 3}, 0, 0},
  };
  size_t published = before;
  for (const auto& row : cases) {
    // Another account and another contract first: neither publishes anything.
    auto other_account = book_.PositionUpdate({.Net = 9, .Buys = 9});
    other_account->set_account_id("ACC-2");
    auto other_symbol = book_.PositionUpdate({.Net = 9, .Buys = 9});
    other_symbol->set_symbol("ESH7");
    fake_.Push(*other_account, kSessionPnlPlant);
    fake_.Push(*other_symbol, kSessionPnlPlant);
    fake_.Push(*book_.PositionUpdate(row.Update), kSessionPnlPlant);
    // Exactly one more snapshot per row. Had one of the two foreign updates been published, the
    // wait would end early or the total after the loop would be too high.
    ASSERT_TRUE(snapshots_.WaitForCount(++published));
    const core::TradingSnapshot latest = snapshots_.Values().back();
    EXPECT_EQ(latest.PositionQuantity, row.Position) << row.Update.Net;
    EXPECT_DOUBLE_EQ(latest.AveragePrice, row.Average) << row.Update.Net;
  }
  EXPECT_EQ(snapshots_.Count(), before + std::size(cases));
  EXPECT_EQ(LogLinesWith("Posición en Rithmic de ESZ6: 0 -> -2 (media 5001)"), 1);
}

TEST_F(SessionTest, ARejectionTextIsRaisedOnceWithinTwoSecondsOfItsReport) {
  Start();
  const auto reject = [this](const std::string& text) {
    auto notification = book_.ExchangeNotification(rti::ExchangeOrderNotification::REJECT);
    notification->set_text(text);
    fake_.Push(*notification, kSessionOrderPlant);
  };
  // Each text names the contract, then the session's reading of the reason, then the broker's own
  // words unchanged.
  const std::string closed =
      "Rithmic rechazó la orden en ESZ6: mercado cerrado. Rithmic dice: "
      "Market closed";
  const std::string margin =
      "Rithmic rechazó la orden en ESZ6: saldo o margen insuficiente. "
      "Rithmic dice: Insufficient margin";
  const std::string tick =
      "Rithmic rechazó la orden en ESZ6: precio que no es multiplo del "
      "tick. Rithmic dice: Bad tick";
  // The same text twice at one clock time is raised once, while a different text right behind it
  // is not held back.
  reject("Market closed");
  reject("Market closed");
  reject("Insufficient margin");
  // The clock may only move once both reports are handled, since the session reads it through the
  // test's atomic and would otherwise see the later time.
  ASSERT_TRUE(rejections_.WaitForCount(2));
  // 1999 ms after the first margin text: still inside the two seconds, so this repeat is
  // swallowed.
  now_ms_ += 1999;
  reject("Insufficient margin");
  // A fill behind it shows when the plant has handled it.
  auto fill = book_.ExchangeNotification(rti::ExchangeOrderNotification::FILL);
  fill->set_fill_id("sync");
  fake_.Push(*fill, kSessionOrderPlant);
  ASSERT_TRUE(executions_.WaitForCount(1));
  // Now 2000 ms have passed since the text was last raised, and it is raised again. The repeat
  // swallowed one millisecond ago did not start the two seconds anew.
  now_ms_ += 1;
  reject("Insufficient margin");
  reject("Bad tick");
  ASSERT_TRUE(rejections_.WaitForCount(4));
  EXPECT_EQ(rejections_.Values(), (std::vector<std::string>{closed, margin, margin, tick}));
  EXPECT_EQ(LogLinesWith(closed), 1);
}

TEST_F(SessionTest, AForcedLogoutIsReportedAsARejection) {
  Start();
  rti::ForcedLogout logout;
  // Only the template id is set: the text raised is the session's own constant, with nothing taken
  // from the message.
  logout.set_template_id(77);
  fake_.Push(logout, kSessionOrderPlant);
  ASSERT_TRUE(rejections_.WaitForCount(1));
  EXPECT_EQ(rejections_.Values().front(), RithmicTradingSession::ForcedLogoutText);
}

TEST_F(SessionTest, RequestsDuringOneRereadAddOneMoreRereadAtMost) {
  RithmicSessionTiming timing = FastTiming();
  // Ten times the fixture's delay, so that the three requests below come close together compared
  // with the time one reread takes.
  timing.RefreshDelay = 50ms;
  RithmicTradingSession& session = Start(5, timing);
  const size_t before = Sent(320).size();
  session.RequestRefresh();
  session.RequestRefresh();
  session.RequestRefresh();
  ASSERT_TRUE(Eventually([&] { return Sent(320).size() > before; }));
  // Room for a third reread, were there one.
  std::this_thread::sleep_for(300ms);
  // One reread for the first request and at most one for those that came meanwhile. Whether it is
  // one or two depends on timing, hence the upper bound.
  EXPECT_LE(Sent(320).size(), before + 2);
}

TEST_F(SessionTest, AFailedRereadKeepsTheBookAndStopsNoLaterOne) {
  RithmicTradingSession& session = Start();
  // Only the next order list fails; the one after it is answered again.
  book_.FailOrderLists(1);
  book_.AddOrder({.Tag = "KVX~1-1", .Price = 4990});
  session.RequestRefresh();
  ASSERT_TRUE(Eventually(
      [&] { return LogLinesWith("No se pudieron pedir a Rithmic las órdenes de ESZ6") == 1; }));
  // The new order rests at the broker, but a failed reread leaves the published book as it was,
  // here empty.
  EXPECT_TRUE(session.Latest()->Orders->empty());
  session.RequestRefresh();
  EXPECT_TRUE(OrderCountShows(1));
  // A refused order list is only logged. Faults are for failures nobody foresaw, as in the next
  // test.
  EXPECT_EQ(faults_.Count(), 0U);
}

TEST_F(SessionTest, AnUnexpectedRereadFailureIsReportedAndTheNextRequestRereadsAgain) {
  RithmicTradingSession& session = Start();
  // Shared with the receiver, because a late publication on another thread may still call it while
  // the test ends.
  auto broken = std::make_shared<std::atomic<bool>>(true);
  QObject::connect(&session, &core::ITradingSession::SnapshotChanged, [broken] {
    // exchange makes only the first call throw. Connected without a receiver object, the lambda
    // runs directly in the emitting thread, so its exception lands in the session's reread.
    if (broken->exchange(false)) throw std::runtime_error("receptor roto");
  });
  session.RequestRefresh();
  ASSERT_TRUE(faults_.WaitForCount(1));
  EXPECT_EQ(faults_.Values().front(), "receptor roto");
  EXPECT_TRUE(Eventually(
      [&] { return LogLinesWith("No se pudo releer el libro de órdenes de ESZ6") == 1; }));
  // Exactly one more list request shows that the reread that threw did not leave the session stuck
  // as if it were still rereading.
  const size_t before = Sent(320).size();
  session.RequestRefresh();
  EXPECT_TRUE(Eventually([&] { return Sent(320).size() == before + 1; }));
}

}  // namespace
}  // namespace vc::rithmic::test
