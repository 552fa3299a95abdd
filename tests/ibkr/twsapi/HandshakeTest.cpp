/*
 * Checks how a client connection to TWS begins, fails and restarts, against a fake server
 * listening on a local port. A connect sends the greeting, reads the server's version and, if that
 * is accepted, sends startApi, after which pumping the client delivers the welcome callbacks. Each
 * failure must make Connect return false and leave a single error 502 line in the recording
 * wrapper. Tests that need the server to misbehave configure it before connecting.
 */
#include <gtest/gtest.h>

#include <string>

#include "TwsTestClient.h"
#include "support/FakeTws.h"
#include "support/RefusingPort.h"

using namespace std::string_literals;
using vc::test::FakeTws;
using vc::test::TwsTestClient;

namespace {

class AcceptedVersion : public testing::TestWithParam<int> {};

TEST_P(AcceptedVersion, HandshakeStartsTheApiAndDeliversTheWelcome) {
  FakeTws tws(GetParam());
  tws.SetConnectionTime("20240102 15:30:00 CET");
  TwsTestClient client;

  ASSERT_TRUE(client.Connect(tws.Port(), 42));
  EXPECT_TRUE(client.Client.IsConnected());
  EXPECT_EQ(client.Client.ServerVersion(), GetParam());
  EXPECT_EQ(client.Client.TwsConnectionTime(), "20240102 15:30:00 CET");

  auto start_api = tws.WaitForRequest(71);
  ASSERT_TRUE(start_api);
  // "API\0", length 9, "v100..200"; then startApi: id 71, version 2, client id 42, no
  // optional capabilities.
  EXPECT_EQ(tws.Greeting(), "API\0\0\0\0\x09v100..200"s);
  // The length prefix counts the terminating nulls but not its own four bytes: 3 for "71", 2 for
  // "2", 3 for "42" and 1 for the empty field make 9.
  EXPECT_EQ(start_api->Frame,
            "\0\0\0\x09"
            "71\0"
            "2\0"
            "42\0"
            "\0"s);

  ASSERT_TRUE(client.PumpUntilLines(2));
  EXPECT_EQ(client.Wrapper.Lines(),
            (std::vector<std::string>{"managedAccounts DU123456", "nextValidId 1"}));
}

INSTANTIATE_TEST_SUITE_P(Versions, AcceptedVersion, testing::Values(197, 200));

class RefusedVersion : public testing::TestWithParam<int> {};

TEST_P(RefusedVersion, EndsTheConnectLikeARefusedSocket) {
  FakeTws tws(GetParam());
  TwsTestClient client;

  EXPECT_FALSE(client.Connect(tws.Port()));
  EXPECT_FALSE(client.Client.IsConnected());
  // The recorded line holds request id, time, code and text, so -1 and 0 mean no request and no
  // time.
  EXPECT_EQ(client.Wrapper.Lines(),
            (std::vector<std::string>{"error -1 0 502 Versión de TWS no compatible: " +
                                      std::to_string(GetParam())}));
  EXPECT_TRUE(tws.WaitForNoClient());
  EXPECT_TRUE(tws.RequestsWithId(71).empty());
}

// 196 and 201 sit just outside the accepted range of 197 to 200, so an off-by-one at either end
// shows.
INSTANTIATE_TEST_SUITE_P(Versions, RefusedVersion, testing::Values(196, 201, 176));

TEST(Handshake, RefusedPortReportsError502AndStaysDisconnected) {
  int port = vc::test::RefusingPort();
  TwsTestClient client;

  EXPECT_FALSE(client.Connect(port));
  EXPECT_FALSE(client.Client.IsConnected());
  EXPECT_EQ(client.Wrapper.Lines(),
            (std::vector<std::string>{"error -1 0 502 No se pudo conectar con TWS en 127.0.0.1:" +
                                      std::to_string(port) + ": conexión rechazada"}));
  // Disconnecting after a failed connect must stay silent, since no connection was ever open.
  client.Client.eDisconnect();
  EXPECT_TRUE(client.Wrapper.LinesOf("connectionClosed").empty());
}

TEST(Handshake, ServerThatNeverAnswersEndsTheConnectAtTheTimeout) {
  FakeTws tws;
  tws.SetHandshakeSilent(true);
  TwsTestClient client;
  client.Client.SetConnectTimeout(std::chrono::milliseconds(200));

  EXPECT_FALSE(client.Connect(tws.Port()));
  EXPECT_EQ(client.Wrapper.Lines(),
            (std::vector<std::string>{"error -1 0 502 TWS no respondió al saludo en 127.0.0.1:" +
                                      std::to_string(tws.Port())}));
  EXPECT_TRUE(tws.WaitForNoClient());
}

TEST(Handshake, ServerClosingDuringTheHandshakeIsAFailedConnect) {
  FakeTws tws;
  tws.SetHandshakeSilent(true);
  TwsTestClient client;
  // Connect blocks this thread, so the close has to come from another. Declared last, the jthread
  // joins before the objects it captures by reference are destroyed.
  std::jthread closer([&] {
    if (tws.WaitForClients(1)) tws.CloseClient();
  });

  EXPECT_FALSE(client.Connect(tws.Port()));
  // Stops the test before indexing an empty list; rfind from position 0 then matches only a
  // prefix.
  ASSERT_EQ(client.Wrapper.Count(), 1u);
  EXPECT_EQ(client.Wrapper.Lines()[0].rfind("error -1 0 502 TWS cerró la conexión", 0), 0u);
}

TEST(Handshake, AClientMayConnectAgainAfterADisconnect) {
  FakeTws tws(199);
  TwsTestClient client;
  ASSERT_TRUE(client.Connect(tws.Port()));
  ASSERT_TRUE(client.PumpUntilLines(2));
  client.Reader.reset();
  client.Client.eDisconnect();
  EXPECT_TRUE(tws.WaitForNoClient());

  ASSERT_TRUE(client.Connect(tws.Port()));
  // The wrapper keeps its lines across connections: 2 from the first welcome, 1 connectionClosed
  // and 2 from the second make 5.
  ASSERT_TRUE(client.PumpUntilLines(5));
  EXPECT_EQ(
      client.Wrapper.Lines(),
      (std::vector<std::string>{"managedAccounts DU123456", "nextValidId 1", "connectionClosed",
                                "managedAccounts DU123456", "nextValidId 1"}));
  EXPECT_EQ(tws.RequestsWithId(71).size(), 2u);
}

}  // namespace
