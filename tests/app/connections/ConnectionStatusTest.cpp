/*
 * Checks the functions that turn a saved entry and a plain snapshot of both connections into a
 * connected flag, a connecting flag and a status text. The snapshots are built by hand from
 * GatewayUp and RithmicUp and then altered, so no gateway, store or window is needed. Each test
 * walks a table of cases and prints the entry or the expected text when one fails.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VelmorinCharts.App/connections/ConnectionStatus.h"

namespace vc::app {
namespace {

using core::Connection;
using core::ConnectionKind;
using ibkr::TwsConnectionState;

Connection Ibkr(std::string host, int port) {
  return {.Name = "IBKR", .Kind = ConnectionKind::Ibkr, .Host = std::move(host), .Port = port};
}

Connection Rithmic(std::string name) {
  return {.Name = std::move(name), .Kind = ConnectionKind::Rithmic};
}

// The mixed-case host lets the cases show that letter case is ignored when an entry is matched.
ConnectionFacades GatewayUp(bool link_up = true) {
  ConnectionFacades facades;
  facades.IbkrState = TwsConnectionState::Connected;
  facades.IbkrSettings = {"LocalHost", 4002, 55, "", "CME"};
  facades.IbkrAccount = "DU123";
  facades.IbkrLinkUp = link_up;
  return facades;
}

ConnectionFacades RithmicUp(bool paper) {
  ConnectionFacades facades;
  facades.RithmicState = RithmicConnectionState::Connected;
  facades.RithmicConnectionName = "Demo";
  facades.RithmicAccountId = "ACC-1";
  facades.RithmicPaper = paper;
  facades.RithmicSystem = "Rithmic Test";
  return facades;
}

TEST(ConnectionStatusTest, AnEntryIsConnectedOnlyThroughItsOwnConnection) {
  struct Case {
    Connection entry;
    ConnectionFacades facades;
    bool connected;
  };
  // Host and port still match the entry here, so only the state can make the answer false.
  ConnectionFacades connecting = GatewayUp();
  connecting.IbkrState = TwsConnectionState::Connecting;
  const Case cases[] = {
      {Ibkr("localhost", 4002), GatewayUp(), true},
      {Ibkr("LOCALHOST", 4002), GatewayUp(), true},
      {Ibkr("localhost", 4001), GatewayUp(), false},
      {Ibkr("127.0.0.1", 4002), GatewayUp(), false},
      {Ibkr("localhost", 4002), connecting, false},
      {Rithmic("Demo"), RithmicUp(true), true},
      {Rithmic("demo"), RithmicUp(true), false},
      {Rithmic("Demo"), GatewayUp(), false},
      {{.Name = "S", .Kind = ConnectionKind::Simulated}, GatewayUp(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsConnected(c.entry, c.facades), c.connected) << c.entry.ToString();
  }
  // Host x and port 1 match nothing in the snapshot, yet the entry counts as connecting: here only
  // the kind and the state matter.
  EXPECT_TRUE(IsConnecting(Ibkr("x", 1), connecting));
  EXPECT_FALSE(IsConnecting(Rithmic("Demo"), connecting));
}

TEST(ConnectionStatusTest, TheStateLineSaysWhatTheSelectedEntrysConnectionIsDoing) {
  // Both errors are set, so a row passes only if the text comes from the connection of its own
  // kind, and the row without an entry must show neither.
  ConnectionFacades failed;
  failed.IbkrLastError = "No se pudo conectar con localhost:4002.";
  failed.RithmicLastError = "No se pudo conectar con Rithmic: credenciales";
  // An empty account with the paper flag off reads as REAL and leaves two spaces after "cuenta".
  ConnectionFacades not_yet_identified = RithmicUp(true);
  not_yet_identified.RithmicAccountId.clear();
  not_yet_identified.RithmicPaper = false;
  struct Case {
    std::optional<Connection> entry;
    bool connected;
    bool busy;
    ConnectionFacades facades;
    std::string text;
  };
  // Busy wins over connected, as the second row has both set. After that comes the connected text,
  // then the last error, and "Desconectada" when there is no error.
  const Case cases[] = {
      {Ibkr("localhost", 4002), false, true, {}, "Conectando con el Gateway…"},
      {Rithmic("Demo"), true, true, RithmicUp(true), "Conectando con Rithmic…"},
      {Ibkr("localhost", 4002), true, false, GatewayUp(), "Conectada · cuenta DU123"},
      {Ibkr("localhost", 4002), true, false, GatewayUp(false),
       "Conectada al Gateway, pero sin conexión con IBKR (cuenta DU123)"},
      {Ibkr("localhost", 4002), false, false, failed, "No se pudo conectar con localhost:4002."},
      {Ibkr("localhost", 4002), false, false, {}, "Desconectada"},
      {Rithmic("Demo"), true, false, RithmicUp(true),
       "Conectada · cuenta ACC-1 (simulación) · system Rithmic Test"},
      {Rithmic("Demo"), true, false, RithmicUp(false),
       "Conectada · cuenta ACC-1 (REAL) · system Rithmic Test"},
      {Rithmic("Demo"), true, false, not_yet_identified,
       "Conectada · cuenta  (REAL) · system Rithmic Test"},
      {Rithmic("Demo"), false, false, failed, "No se pudo conectar con Rithmic: credenciales"},
      {Rithmic("Demo"), false, false, {}, "Desconectada"},
      {std::nullopt, false, false, failed, "Desconectada"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusOf(c.entry, c.connected, c.busy, c.facades), c.text) << c.text;
  }
}

}  // namespace
}  // namespace vc::app
