/*
 * Exercises a hub's subscription book against the fake gateway: how many holders a symbol and
 * exchange pair has, and which market data requests (template 100) go out as holders come and go.
 * The first holder subscribes and the last one to leave unsubscribes, while acquires pass in order
 * through a gate that stays taken until the gateway answers. The tests compare the book's counts
 * with the requests received, and hold back or script answers to stop the book at a chosen step.
 * After a reconnect the held pairs are requested again.
 */
#include <stop_token>

#include "HubFixture.h"
#include "core/util/Errors.h"

namespace vc::rithmic::test {
namespace {

using Requests = std::vector<std::tuple<std::string, std::string, int>>;
constexpr int kSubscribe = rti::RequestMarketDataUpdate::SUBSCRIBE;
constexpr int kUnsubscribe = rti::RequestMarketDataUpdate::UNSUBSCRIBE;

TEST_F(HubTest, FeedsOfOneContractShareOneSubscription) {
  auto hub = Opened();
  auto book = hub->Subscriptions();
  auto first = hub->CreateMarketData(Es(), {}, {}, nullptr, 0, {}, {}, nullptr);
  auto second = hub->CreateMarketData(Es(), {}, {}, nullptr, 0, {}, {}, nullptr);

  ASSERT_EQ(FailureOf(first->StartAsync()), "");
  ASSERT_EQ(FailureOf(second->StartAsync()), "");
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 2);
  // Two holders but one request: the second feed only raises the count from 1 to 2.
  EXPECT_EQ(MarketDataRequests(fake_), (Requests{{"ESZ6", "CME", kSubscribe}}));

  ASSERT_EQ(FailureOf(first->DisposeAsync()), "");
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 1);
  ASSERT_EQ(FailureOf(second->DisposeAsync()), "");
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 0);

  // The index counts from zero, so this waits for the second request of template 100, the
  // unsubscribe; its arrival at the gateway is waited for separately from the dispose.
  const auto unsubscribe = fake_.WaitForReceived(100, 1);
  ASSERT_TRUE(unsubscribe);
  EXPECT_EQ(MarketDataRequests(fake_),
            (Requests{{"ESZ6", "CME", kSubscribe}, {"ESZ6", "CME", kUnsubscribe}}));
  const auto& request = dynamic_cast<const rti::RequestMarketDataUpdate&>(*unsubscribe->Message);
  EXPECT_EQ(request.user_msg_size(), 0);
  EXPECT_EQ(request.update_bits(), 3U);
}

TEST_F(HubTest, ABookDroppedByItsOwnersIsGoneWhenItsLastStepFinishes) {
  for (int round = 0; round < 5; ++round) {
    auto hub = Opened();
    std::shared_ptr<RithmicSubscriptionBook> book = hub->Subscriptions();
    ASSERT_EQ(FailureOf(book->AcquireAsync("ESZ6", "CME")), "");
    ASSERT_TRUE(WaitFinished(hub->DisposeAsync()));
    const std::weak_ptr<RithmicSubscriptionBook> watched = book;
    // The exchange empties the local pointer, so once this statement ends only the running release
    // can keep the book alive.
    QFuture<void> released = std::exchange(book, nullptr)->ReleaseAsync("ESZ6", "CME");
    ASSERT_TRUE(WaitFinished(released));
    // Checked without polling: the release has to let go of the book before its future finishes,
    // not shortly after.
    EXPECT_TRUE(watched.expired());
  }
}

TEST_F(HubTest, PairsInOtherLetterCaseAreSeparateAndAPairNeverHeldIsStillUnsubscribed) {
  auto hub = Opened();
  auto book = hub->Subscriptions();
  ASSERT_EQ(FailureOf(book->AcquireAsync("ESZ6", "CME")), "");
  ASSERT_EQ(FailureOf(book->AcquireAsync("esz6", "CME")), "");
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 1);
  EXPECT_EQ(book->HoldersOf("esz6", "CME"), 1);

  // Nobody holds NQZ6, yet the unsubscribe still goes out, and the count stays at 0 instead of
  // going to -1.
  ASSERT_EQ(FailureOf(book->ReleaseAsync("NQZ6", "CME")), "");
  ASSERT_TRUE(fake_.WaitForReceived(100, 2));
  EXPECT_EQ(MarketDataRequests(fake_), (Requests{{"ESZ6", "CME", kSubscribe},
                                                 {"esz6", "CME", kSubscribe},
                                                 {"NQZ6", "CME", kUnsubscribe}}));
  EXPECT_EQ(book->HoldersOf("NQZ6", "CME"), 0);
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 1);
}

TEST_F(HubTest, AnAcquireCancelledAtTheGateSendsNothing) {
  auto hub = Opened();
  auto book = hub->Subscriptions();
  // With its answer held back, the first acquire stays inside the gate and the next one has to
  // queue behind it.
  fake_.Hold(100);
  QFuture<void> first = book->AcquireAsync("ESZ6", "CME");
  ASSERT_TRUE(fake_.WaitForReceived(100));

  std::stop_source stop;
  QFuture<void> cancelled = book->AcquireAsync("NQZ6", "CME", stop.get_token());
  stop.request_stop();
  // The cancelled acquire finishes while the first is still held, so giving up does not depend on
  // the gate becoming free.
  EXPECT_EQ(FailureOf(cancelled), core::OperationCanceledError().what());
  EXPECT_THROW(cancelled.waitForFinished(), core::OperationCanceledError);

  fake_.ReleaseHeld(100);
  ASSERT_EQ(FailureOf(first), "");
  // The gate passes on in order: once this one is through, the cancelled one would have been.
  ASSERT_EQ(FailureOf(book->AcquireAsync("CLZ6", "NYMEX")), "");
  EXPECT_EQ(MarketDataRequests(fake_),
            (Requests{{"ESZ6", "CME", kSubscribe}, {"CLZ6", "NYMEX", kSubscribe}}));
  EXPECT_EQ(book->HoldersOf("NQZ6", "CME"), 0);
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 1);
}

TEST_F(HubTest, ARefusedSubscriptionLeavesTheCountAsItWas) {
  auto hub = Opened();
  auto book = hub->Subscriptions();
  fake_.OnRequest(100, [](const FakeRithmicReceived&) {
    auto answer = std::make_shared<rti::ResponseMarketDataUpdate>();
    answer->set_template_id(101);
    // A first code other than 0 or 7 refuses the request; the codes are joined with " | " to form
    // the failure text.
    answer->add_rp_code("3");
    answer->add_rp_code("no permission");
    return std::vector<FakeRithmic::Reply>{answer};
  });
  const std::string refused = "Rithmic devolvio un error: 3 | no permission";
  EXPECT_EQ(FailureOf(book->AcquireAsync("ESZ6", "CME")), refused);
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 0);
  // The gate was left, and the next acquire of the pair asks again.
  EXPECT_EQ(FailureOf(book->AcquireAsync("ESZ6", "CME")), refused);
  EXPECT_EQ(fake_.ReceivedWithTemplate(100).size(), 2U);
}

TEST_F(HubTest, AReconnectedTickerPlantReplaysEveryPairOneAfterAnother) {
  auto hub = Opened();
  auto book = hub->Subscriptions();
  Gathered<std::string> texts;
  hub->ConnectionMessage.Subscribe([&texts](const std::string& text) { texts.Add(text); });
  for (const char* symbol : {"ESZ6", "NQZ6", "ESZ6", "YMZ6"}) {
    ASSERT_EQ(FailureOf(book->AcquireAsync(symbol, "CME")), "");
  }
  // Four acquires but three requests, as the second ESZ6 only adds a holder.
  ASSERT_EQ(fake_.ReceivedWithTemplate(100).size(), 3U);

  // Held before the drop, so that the replay after the reconnect can be let through one answer at
  // a time.
  fake_.Hold(100);
  fake_.DropConnections(kTickerPlant);
  for (size_t replayed = 0; replayed < 3; ++replayed) {
    // Three requests came before the drop, so the replayed ones have indexes 3, 4 and 5. In the
    // first round this waits for index 3 and the total must then be exactly 4.
    ASSERT_TRUE(fake_.WaitForReceived(100, 3 + replayed));
    // Each subscribe waits for the answer to the one before it.
    EXPECT_EQ(fake_.ReceivedWithTemplate(100).size(), 4 + replayed);
    // Only the notice of the loss has been shown; the reconnected text comes after the last
    // replayed pair is answered.
    EXPECT_EQ(texts.Count(), 1U);
    ASSERT_TRUE(fake_.ReleaseOneHeld(100));
  }
  ASSERT_TRUE(texts.WaitForCount(2));

  EXPECT_EQ(texts.Values(),
            (std::vector<std::string>{"Aviso datos Demo: conexión perdida, reintentando…",
                                      "Datos Demo reconectados"}));
  const Requests requests = MarketDataRequests(fake_);
  // Skips the three original subscribes. ESZ6 is replayed once although it has two holders, and
  // the replay leaves the counts below unchanged.
  EXPECT_EQ(
      Requests(requests.begin() + 3, requests.end()),
      (Requests{
          {"ESZ6", "CME", kSubscribe}, {"NQZ6", "CME", kSubscribe}, {"YMZ6", "CME", kSubscribe}}));
  EXPECT_EQ(book->HoldersOf("ESZ6", "CME"), 2);
  EXPECT_EQ(book->HoldersOf("NQZ6", "CME"), 1);
  EXPECT_EQ(book->HoldersOf("YMZ6", "CME"), 1);
}

}  // namespace
}  // namespace vc::rithmic::test
