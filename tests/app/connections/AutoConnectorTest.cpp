/*
 * Runs the auto-connect step against local fake gateways and judges it by the captured log, the
 * states of the two connections and the store's last used name. A test first fills the store
 * through Open or OpenFile, then calls Start, then pumps events until the result shows, because
 * the connects finish later than the call. The environment switch is process-wide state, so the
 * test class holds it unset for the length of a test and nested objects change it for a block.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ConnectionsFixture.h"
#include "VelmorinCharts.App/connections/AutoConnector.h"

namespace vc::app::test {
namespace {

using ibkr::TwsConnectionState;
using vc::test::RunEventsUntil;

constexpr auto kOff = "Conexion automatica desactivada por KVX_NO_AUTOCONNECT=1";

// Sets the switch for the life of the object (unset for none) and restores what was there.
class SwitchValue {
 public:
  // Both members read the environment in the initialiser list, before the body overwrites the
  // variable.
  explicit SwitchValue(const std::optional<QByteArray>& value)
      : had_(qEnvironmentVariableIsSet(AutoConnector::SwitchVariable)),
        previous_(qgetenv(AutoConnector::SwitchVariable)) {
    if (value) {
      qputenv(AutoConnector::SwitchVariable, *value);
    } else {
      qunsetenv(AutoConnector::SwitchVariable);
    }
  }
  // Nested objects must end in reverse order, as scopes do: the inner one puts back what the outer
  // one had set.
  ~SwitchValue() {
    if (had_) {
      qputenv(AutoConnector::SwitchVariable, previous_);
    } else {
      qunsetenv(AutoConnector::SwitchVariable);
    }
  }

 private:
  // Kept apart from previous_ because qgetenv gives an empty array both for an unset variable and
  // for an empty one.
  bool had_;
  QByteArray previous_;
};

class AutoConnectorTest : public ConnectionsFixture {
 protected:
  void Start() { AutoConnector::Start(*store_, *ibkr_, *rithmic_); }
  // Index of the first log line holding the text; -1 when none does.
  long LineOf(const std::string& text) const {
    const std::vector<std::string> lines = log_.Lines();
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
    return found == lines.end() ? -1 : found - lines.begin();
  }

  // Keeps a value set on the machine running the tests from turning the attempts off.
  SwitchValue switch_{std::nullopt};
};

TEST_F(AutoConnectorTest, OnlyTheSwitchSetToExactlyOneTurnsItOff) {
  Open({IbkrEntry("A", "127.0.0.1", tws_.Port(), true)});
  {
    SwitchValue off(QByteArray("1"));
    Start();
    EXPECT_EQ(log_.Count(kOff), 1);
    EXPECT_EQ(log_.Count("Conexion automatica al arrancar"), 0);
    EXPECT_EQ(ibkr_->State(), TwsConnectionState::Disconnected);
  }
  int attempts = 0;
  // The comparison is exact: a leading space, another word for true or an empty value leaves
  // auto-connect on.
  for (const char* value : {"true", "0", " 1", ""}) {
    SwitchValue on{QByteArray(value)};
    // Without this the name recorded in the round before would satisfy the wait below at once.
    store_->MarkUsed("");
    Start();
    // The log is never emptied, so the expected count grows by one per round, from 1 to 4.
    EXPECT_EQ(log_.Count("Conexion automatica al arrancar: A"), ++attempts) << value;
    ASSERT_TRUE(RunEventsUntil([&] { return store_->LastUsed() == "A"; })) << value;
    ibkr_->Disconnect();
  }
  // Still the one line from the first block; the four other values added none.
  EXPECT_EQ(log_.Count(kOff), 1);
}

TEST_F(AutoConnectorTest, TheFirstFlaggedEntryOfEachKindConnectsInListOrder) {
  // A second gateway just for B, so that a wrong connect to B would show up as a client here.
  vc::test::FakeTws other;
  Open({IbkrEntry("A", "127.0.0.1", tws_.Port(), true),
        RithmicEntry("R", rithmic_fake_.Url(), true),
        IbkrEntry("B", "127.0.0.1", other.Port(), true)});
  Start();
  // The two connects finish independently, so the wait asks for both states, both log lines and a
  // recorded name together.
  ASSERT_TRUE(RunEventsUntil([&] {
    return ibkr_->State() == TwsConnectionState::Connected &&
           rithmic_->State() == RithmicConnectionState::Connected &&
           log_.Count("Conexion automatica") == 2 && !store_->LastUsed().empty();
  }));
  EXPECT_EQ(ibkr_->Settings().Port, tws_.Port());
  EXPECT_EQ(rithmic_->ConnectionName(), "R");
  EXPECT_LT(LineOf("Conexion automatica al arrancar: A"),
            LineOf("Conexion automatica al arrancar: R"));
  EXPECT_EQ(LineOf("Conexion automatica al arrancar: B"), -1);
  EXPECT_EQ(other.ClientsSeen(), 0);
}

TEST_F(AutoConnectorTest, TheGatewaysClientIdAndAccountAreKeptAndTheExchangeIsCme) {
  Open({IbkrEntry("A", "127.0.0.1", tws_.Port(), true)});
  // The only entry is the last used one already: cleared, the wait below lasts until the attempt
  // has ended.
  store_->MarkUsed("");
  // Taken before Start: the client id and account must come through unchanged, while host and port
  // come from the entry.
  const ibkr::TwsConnectionSettings before = ibkr_->Settings();
  Start();
  ASSERT_TRUE(RunEventsUntil([&] { return store_->LastUsed() == "A"; }));
  EXPECT_EQ(ibkr_->Settings(),
            (ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), before.ClientId, before.Account,
                                         "CME"}));
}

TEST_F(AutoConnectorTest, NothingFlaggedOrOnlySimulatedMeansNoAttemptAndNoLogLine) {
  Open({IbkrEntry("A", "127.0.0.1", tws_.Port()), RithmicEntry("R", rithmic_fake_.Url())});
  Start();
  EXPECT_EQ(log_.Count("Conexion automatica"), 0);
  EXPECT_EQ(ibkr_->State(), TwsConnectionState::Disconnected);
  EXPECT_EQ(rithmic_->State(), RithmicConnectionState::Disconnected);

  // Only a hand-edited file holds a simulated entry; it takes its kind's place and is skipped.
  const std::string port = std::to_string(tws_.Port());
  OpenFile(R"({"connections": [
    {"name": "S", "kind": "simulated", "auto_connect": true},
    {"name": "S2", "kind": "simulated", "auto_connect": true},
    {"name": "A", "kind": "ibkr", "host": "127.0.0.1", "port": )" +
           port + R"(, "auto_connect": true}]})");
  // Three entries are flagged: S stands for its kind and is dropped, S2 comes second in that kind,
  // and A remains, which gives 1.
  EXPECT_EQ(AutoConnector::Chosen(store_->Connections()).size(), 1u);
  Start();
  ASSERT_TRUE(RunEventsUntil([&] { return store_->LastUsed() == "A"; }));
  EXPECT_EQ(log_.Count("Conexion automatica al arrancar: S"), 0);
}

TEST_F(AutoConnectorTest, AGatewayThatIsDownGivesOneWarningAndLeavesLastUsed) {
  int closed_port = 0;
  {
    // The fake takes a port and gives it up at the end of the block, leaving a number where
    // nothing listens.
    vc::test::FakeTws gone;
    closed_port = gone.Port();
  }
  Open({IbkrEntry("Antes", "127.0.0.1", 4002), IbkrEntry("A", "127.0.0.1", closed_port, true)});
  store_->MarkUsed("Antes");
  Start();
  ASSERT_TRUE(
      RunEventsUntil([&] { return log_.Count("La conexion automatica con A fallo: ") == 1; }));
  // The same single warning must end with the connection's own error text.
  EXPECT_EQ(log_.Count("La conexion automatica con A fallo: " + ibkr_->LastError()), 1);
  EXPECT_EQ(store_->LastUsed(), "Antes");
}

TEST_F(AutoConnectorTest, WhenBothSucceedTheOneThatFinishedLastIsLastUsed) {
  // Keeps the Rithmic connect pending until ReleaseHeld, so A is certain to finish first although
  // R stands first in the list.
  rithmic_fake_.Hold(10);
  Open({RithmicEntry("R", rithmic_fake_.Url(), true),
        IbkrEntry("A", "127.0.0.1", tws_.Port(), true)});
  Start();
  ASSERT_TRUE(RunEventsUntil([&] { return store_->LastUsed() == "A"; }));
  EXPECT_EQ(rithmic_->State(), RithmicConnectionState::Connecting);
  rithmic_fake_.ReleaseHeld(10);
  ASSERT_TRUE(RunEventsUntil([&] { return store_->LastUsed() == "R"; }));
  // Attempts are logged in list order, whatever order they finish in.
  EXPECT_LT(LineOf("Conexion automatica al arrancar: R"),
            LineOf("Conexion automatica al arrancar: A"));
}

}  // namespace
}  // namespace vc::app::test
