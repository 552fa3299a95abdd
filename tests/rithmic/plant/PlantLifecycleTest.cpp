/*
 * Follows a plant through losing its connection, logging in again and being closed, with the fake
 * gateway on the other side. A plant that subscribes after each login makes a new login visible as
 * another request of template 100, while an unanswered front month request shows what happens to
 * callers still waiting. The tests contrast a lost connection, which is reported and retried, with
 * a deliberate close, which is final and raises no loss.
 */
#include <QFuture>
#include <atomic>

#include "PlantFixture.h"
#include "rithmic/proto/request_market_data_update.pb.h"
#include "rithmic/proto/response_market_data_update.pb.h"

namespace vc::rithmic::test {
namespace {

rti::RequestMarketDataUpdate Subscribe() {
  rti::RequestMarketDataUpdate request;
  request.set_template_id(100);
  request.set_symbol("ESZ6");
  request.set_exchange("CME");
  request.set_request(rti::RequestMarketDataUpdate::SUBSCRIBE);
  request.set_update_bits(3);
  return request;
}

class PlantLifecycleTest : public PlantTest {
 protected:
  PlantLifecycleTest() {
    fake_.OnRequest(100, [](const FakeRithmicReceived&) {
      auto answer = std::make_shared<rti::ResponseMarketDataUpdate>();
      answer->set_template_id(101);
      answer->add_rp_code("0");
      return std::vector<FakeRithmic::Reply>{answer};
    });
    // Front month requests get no answer, so they are still waiting when a test drops or closes
    // the connection.
    fake_.Silence(113);
  }

  // A plant that subscribes again after every login, as the owners of plants do.
  std::unique_ptr<RithmicPlant> Resubscribing() {
    auto plant = Plant();
    // Set before connecting, so that the first login already runs it and the count is 1 once the
    // connect finishes.
    plant->SetAfterLogin([this](RithmicPlant& self) {
      ++after_logins_;
      return self.RequestAsync(Subscribe(), 101).then([](const RithmicMessages&) {});
    });
    plant->ConnectionLost.Subscribe([this] { ++losses_; });
    EXPECT_EQ(FailureOf(plant->ConnectAsync()), "");
    return plant;
  }

  // Atomic because the plant's callbacks change these counters while the test's own thread polls
  // them.
  std::atomic<int> after_logins_ = 0;
  std::atomic<int> losses_ = 0;
};

TEST_F(PlantLifecycleTest, ALostConnectionIsReportedAndLoggedInAgain) {
  auto plant = Resubscribing();
  EXPECT_EQ(after_logins_.load(), 1);
  QFuture<RithmicMessages> waiting = plant->RequestAsync(FrontMonthRequest(), 114);
  ASSERT_TRUE(fake_.WaitForReceived(113));

  // Refusing before dropping keeps the plant logged out; otherwise it could reconnect within
  // milliseconds, before the checks below have run.
  fake_.SetRefuseConnections(true);
  fake_.DropConnections();
  EXPECT_EQ(FailureOf(waiting), "Se perdio la conexion con Rithmic");
  ASSERT_TRUE(Eventually([&] { return losses_.load() == 1; }));
  EXPECT_FALSE(plant->LoggedIn());
  // A request made while logged out fails at once and is not queued for the next login.
  EXPECT_EQ(FailureOf(plant->RequestAsync(FrontMonthRequest(), 114)),
            "No hay conexion con Rithmic");
  ASSERT_TRUE(
      Eventually([&] { return LogLinesWith("] Reconexion 1 con Rithmic fallida: ") == 1; }));

  fake_.SetRefuseConnections(false);
  // The subscription of the second login reaches the gateway after the login itself.
  ASSERT_TRUE(fake_.WaitForReceived(100, 1));
  // The counter goes up before the subscription is sent and answered, so the login state has to be
  // polled as well.
  ASSERT_TRUE(Eventually([&] { return after_logins_.load() == 2 && plant->LoggedIn(); }));
  EXPECT_EQ(fake_.ReceivedWithTemplate(10).size(), 2U);
  EXPECT_EQ(fake_.ReceivedWithTemplate(100).size(), 2U);
  // The refused reconnect attempts do not count as further losses.
  EXPECT_EQ(losses_.load(), 1);
}

TEST_F(PlantLifecycleTest, DisconnectLogsOutOnceAndFailsWhatIsWaiting) {
  auto plant = Resubscribing();
  QFuture<RithmicMessages> waiting = plant->RequestAsync(FrontMonthRequest(), 114);
  ASSERT_TRUE(fake_.WaitForReceived(113));

  ASSERT_TRUE(WaitFinished(plant->DisconnectAsync()));
  EXPECT_EQ(FailureOf(waiting), "Conexion con Rithmic cerrada");
  EXPECT_FALSE(plant->LoggedIn());
  EXPECT_EQ(FailureOf(plant->RequestAsync(FrontMonthRequest(), 114)),
            "No hay conexion con Rithmic");
  // A disconnected plant cannot be connected again.
  EXPECT_EQ(FailureOf(plant->ConnectAsync()), "Conexion con Rithmic cerrada");
  ASSERT_TRUE(WaitFinished(plant->DisposeAsync()));
  plant.reset();

  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
  // Disconnect, dispose and destruction together send a single logout (template 12).
  EXPECT_EQ(fake_.ReceivedWithTemplate(12).size(), 1U);
  EXPECT_EQ(losses_.load(), 0);
}

TEST_F(PlantLifecycleTest, APlantThatNeverConnectedClosesWithoutLoggingOut) {
  auto plant = Plant();
  ASSERT_TRUE(WaitFinished(plant->DisconnectAsync()));
  plant.reset();
  EXPECT_EQ(fake_.Connections(), 0);
  EXPECT_TRUE(fake_.Received().empty());
}

TEST_F(PlantLifecycleTest, APlantWaitingToReconnectClosesAtOnce) {
  auto plant = Resubscribing();
  fake_.SetRefuseConnections(true);
  fake_.DropConnections();
  ASSERT_TRUE(Eventually([&] { return losses_.load() == 1; }));
  plant.reset();
  // No connection is open at this point, so there is nothing to send a logout on.
  EXPECT_EQ(fake_.ReceivedWithTemplate(12).size(), 0U);
}

}  // namespace
}  // namespace vc::rithmic::test
