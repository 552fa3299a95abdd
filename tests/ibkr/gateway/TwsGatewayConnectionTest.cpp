/*
 * Exercises the life of a gateway connection: connecting, a close from either side, reconnecting,
 * a refused socket, and handlers that throw or disconnect on the reader thread. Connect blocks its
 * caller through the handshake, while messages are then handled on a reader thread, so the tests
 * wait for logged events before they look at results. The event log keeps lines from earlier
 * connections, which is why a reconnection is awaited as the second "state Connected". Before
 * reconnecting, the fake gets a new welcome.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "GatewayHarness.h"
#include "core/util/Errors.h"
#include "support/LogFileReader.h"
#include "support/RefusingPort.h"
#include "support/TwsMessages.h"

using vc::ibkr::TwsConnectionState;
using vc::ibkr::TwsGateway;
using vc::test::CountLinesWith;
using vc::test::GatewayHarness;
using vc::test::RefusingPort;
using vc::test::TwsMessages;
using Lines = std::vector<std::string>;

namespace {

TEST(TwsGatewayConnection, StatesFollowConnectCloseAndReconnect) {
  GatewayHarness h;
  EXPECT_EQ(h.Gateway->State(), TwsConnectionState::Disconnected);
  // Order ids come from the broker's welcome, so there is none to hand out before the first
  // connection.
  EXPECT_THROW(h.Gateway->NextOrderId(), vc::core::InvalidOperationError);

  ASSERT_TRUE(h.ConnectAndWait());
  EXPECT_EQ(h.Gateway->State(), TwsConnectionState::Connected);
  EXPECT_EQ(h.Gateway->NextOrderId(), 1);  // the welcome's nextValidId
  EXPECT_EQ(h.Gateway->NextOrderId(), 2);

  h.Gateway->Connect();                  // connected: nothing happens
  ASSERT_TRUE(h.Tws.WaitForRequest(6));  // the last request of the handshake
  h.Tws.CloseClient();
  ASSERT_TRUE(h.Events.WaitFor("state Disconnected"));
  EXPECT_EQ(h.Events.Lines(), (Lines{"state Connecting", "state Connected", "state Disconnected"}));
  // A single request 71 shows that the repeated Connect did not run a second handshake.
  EXPECT_EQ(h.Tws.RequestsWithId(71).size(), 1u);
  EXPECT_EQ(CountLinesWith(h.LogLines(), "Gateway: conexion cerrada"), 1);
  // Caught by hand instead of with EXPECT_THROW, so that the message text can be checked too.
  try {
    h.Gateway->NextOrderId();
    ADD_FAILURE() << "no refusal while disconnected";
  } catch (const vc::core::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Sin conexión con el IB Gateway");
  }

  // A new connection gets a new client and reader; the order ids go on.
  h.Tws.SetWelcome({TwsMessages::NextValidId(40)});
  // The fake has to let go of the old client first, or the new connection could overlap with it.
  ASSERT_TRUE(h.Tws.WaitForNoClient());
  h.Gateway->Connect();
  ASSERT_TRUE(h.Events.WaitForPrefix("state Connected", 2));
  // Ids 1 and 2 were used, so the count stood at 3; the new welcome moves it on to 40.
  EXPECT_EQ(h.Gateway->NextOrderId(), 40);
  // Request ids have their own counter, which starts at 700000000 and does not depend on the order
  // ids.
  EXPECT_EQ(h.Gateway->NextRequestId(), 700000000);
  EXPECT_EQ(h.Gateway->NextRequestId(), 700000001);

  h.Gateway->Disconnect();
  EXPECT_EQ(h.Gateway->State(), TwsConnectionState::Disconnected);
  EXPECT_EQ(h.Events.LinesStartingWith("state").back(), "state Disconnected");
}

TEST(TwsGatewayConnection, ASecondConnectWhileConnectingDoesNothing) {
  GatewayHarness h;
  h.Tws.SetHandshakeSilent(true);
  // With a silent handshake Connect does not return, so it needs a thread of its own.
  std::thread first([&] { h.Gateway->Connect(); });
  ASSERT_TRUE(h.Events.WaitFor("state Connecting"));
  // Waits until the socket is open, so that the calls below meet a handshake in progress.
  ASSERT_TRUE(h.Tws.WaitForClients(1));

  h.Gateway->Connect();
  EXPECT_EQ(h.Gateway->State(), TwsConnectionState::Connecting);
  EXPECT_EQ(h.Events.Lines(), Lines{"state Connecting"});

  // Disconnecting ends the pending handshake at once.
  h.Gateway->Disconnect();
  // Can only return because Disconnect made the blocked Connect give up.
  first.join();
  EXPECT_EQ(h.Gateway->State(), TwsConnectionState::Disconnected);
  EXPECT_EQ(h.Events.LinesStartingWith("state"), (Lines{"state Connecting", "state Disconnected"}));
}

TEST(TwsGatewayConnection, ARefusedSocketIsMessage502AndDisconnected) {
  // Builds the gateway by hand, because the harness would point it at a listening fake.
  auto settings = vc::ibkr::TwsConnectionSettings::Default(17, "");
  settings.Port = RefusingPort();
  TwsGateway gateway(settings, std::nullopt, false);
  vc::test::LineLog events;
  QObject::connect(
      &gateway, &TwsGateway::MessageReceived, &gateway,
      [&](const vc::ibkr::TwsMessage& m) {
        events.Add("message " + std::to_string(m.Id) + " " + std::to_string(m.Code));
      },
      Qt::DirectConnection);
  QObject::connect(
      &gateway, &TwsGateway::StateChanged, &gateway,
      [&](TwsConnectionState s) { events.Add("state " + std::to_string(static_cast<int>(s))); },
      Qt::DirectConnection);

  gateway.Connect();

  // No wait is needed: a refused socket is dealt with inside Connect, and the direct handlers have
  // run when it returns.
  EXPECT_EQ(gateway.State(), TwsConnectionState::Disconnected);
  EXPECT_EQ(events.LinesStartingWith("message"), Lines{"message -1 502"});
  // The states are logged as enum numbers, here 1 for Connecting and then 0 for Disconnected.
  EXPECT_EQ(events.LinesStartingWith("state"), (Lines{"state 1", "state 0"}));
}

TEST(TwsGatewayConnection, AThrowingSubscriberLeavesTheReaderRunning) {
  GatewayHarness h;
  QObject::connect(
      h.Gateway.get(), &TwsGateway::TradeReceived, h.Gateway.get(),
      [](int, const vc::ibkr::TwsTrade& trade) {
        // Fails for the first trade alone, so the second one, priced at 2, shows whether reading
        // went on.
        if (trade.Price == 1) throw std::runtime_error("fallo del suscriptor");
      },
      Qt::DirectConnection);
  ASSERT_TRUE(h.ConnectAndWait());

  h.Tws.Send({TwsMessages::TickByTickAllLast(7, 1700000000, 1, 1),
              TwsMessages::TickByTickAllLast(7, 1700000001, 2, 1)});

  ASSERT_TRUE(h.Events.WaitForPrefix("trade 7 TwsTrade { Time = 1700000001"));
  // The subscriber's exception reaches the listeners as a message with id -1 and code 0, and the
  // connection stays up.
  EXPECT_TRUE(h.Events.WaitFor("message -1 0 Error leyendo del Gateway: fallo del suscriptor"));
  EXPECT_EQ(h.Gateway->State(), TwsConnectionState::Connected);
}

TEST(TwsGatewayConnection, AHandlerOnTheReaderThreadMayDisconnect) {
  GatewayHarness h;
  TwsGateway* gateway = h.Gateway.get();
  // The direct handler makes Disconnect run on the reader thread, which cannot join itself; the
  // join is left to the next Connect.
  QObject::connect(
      gateway, &TwsGateway::TradeReceived, gateway,
      [gateway](int, const vc::ibkr::TwsTrade&) { gateway->Disconnect(); }, Qt::DirectConnection);
  ASSERT_TRUE(h.ConnectAndWait());

  h.Tws.Send(TwsMessages::TickByTickAllLast(7, 1700000000, 5012.25, 1));

  ASSERT_TRUE(h.Events.WaitFor("state Disconnected"));
  EXPECT_TRUE(h.Tws.WaitForNoClient());
  // Reconnecting from the test thread joins the finished reader first.
  h.Tws.SetWelcome({TwsMessages::NextValidId(5)});
  h.Gateway->Connect();
  EXPECT_TRUE(h.Events.WaitForPrefix("state Connected", 2));
}

}  // namespace
