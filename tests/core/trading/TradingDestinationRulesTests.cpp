/*
 * Checks the rules around choosing where orders go: the list of destinations, the key that
 * identifies a copy group's session, whether a saved connection is the one now open, and how a
 * failed opening is worded. These are separate functions without shared state, so each test builds
 * its own input. Fake broker connections stand in for real ones, and the connection and failure
 * rules run as named parameter tables.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/trading/DestinationChoice.h"
#include "core/trading/GroupSessionKey.h"
#include "core/trading/MemberConnection.h"
#include "core/trading/SessionOpeningTexts.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "support/FakeBrokerPorts.h"

namespace vc::core {
namespace {

// Puts the links behind a shared pointer to a const list, as a group holds them; without links the
// list is empty, not null.
CopyGroup Group(std::string name, std::string master, std::vector<CopyLink> slaves = {}) {
  return {std::move(name), std::move(master),
          std::make_shared<const std::vector<CopyLink>>(std::move(slaves))};
}

std::vector<std::string> Labels(const std::vector<DestinationChoice>& choices) {
  std::vector<std::string> labels;
  for (const DestinationChoice& choice : choices) labels.push_back(choice.Label);
  return labels;
}

TEST(DestinationChoicesTest, PaperAndBrokersComeFirstThenOneEntryPerGroup) {
  const CopyGroup a = Group("A", "IBKR Gateway");
  const std::vector<DestinationChoice> with = DestinationChoices::Build(true, {a});
  EXPECT_EQ(Labels(with), (std::vector<std::string>{"Simulado", "IBKR", "Rithmic", "Grupo: A"}));
  EXPECT_EQ(with[3], (DestinationChoice{ChartSource::Ibkr, a, "Grupo: A"}));
  EXPECT_EQ(ToString(with[3]), "DestinationChoice { Kind = Ibkr, Group = A, Label = Grupo: A }");
  // The flag controls the Rithmic entry alone: without it the list is one shorter and any groups
  // move up a place. Indexes are therefore valid only for the list they were looked up in.
  EXPECT_EQ(Labels(DestinationChoices::Build(false, {})),
            (std::vector<std::string>{"Simulado", "IBKR"}));

  EXPECT_EQ(DestinationChoices::IndexOfLabel(with, "Grupo: A"), 3);
  // An unknown or missing label falls back to index 0, the simulated entry, so a deleted group
  // never resolves to a real broker.
  EXPECT_EQ(DestinationChoices::IndexOfLabel(with, "Grupo: B"), 0);
  EXPECT_EQ(DestinationChoices::IndexOfLabel(with, std::nullopt), 0);
  // The group's entry has the IBKR kind too: the plain entry is the one chosen.
  EXPECT_EQ(DestinationChoices::FirstOfKind(with, ChartSource::Ibkr), 1);
  EXPECT_EQ(DestinationChoices::FirstOfKind(with, ChartSource::Rithmic), 2);
  EXPECT_EQ(
      DestinationChoices::FirstOfKind(DestinationChoices::Build(false, {}), ChartSource::Rithmic),
      0);
}

TEST(GroupSessionKeyTest, MembersReadAccountAndMultiplierInOrder) {
  // The master goes first with a multiplier of 1, then each link as account and multiplier: S1
  // with 2 reads "S12" and S2 with 1 reads "S21".
  const GroupSessionKey key =
      GroupSessionKey::For(Group("G", "Maestra", {{"S1", 2}, {"S2", 1}}), "MES");
  EXPECT_EQ(key, (GroupSessionKey{"G", "MES", "Maestra1|S12|S21"}));
  // Changing one multiplier from 2 to 3 has to give a different key, although group name, symbol
  // and accounts are the same.
  EXPECT_NE(key, GroupSessionKey::For(Group("G", "Maestra", {{"S1", 3}, {"S2", 1}}), "MES"));
}

// The name becomes part of the GoogleTest test name, so it has to be unique in the table and use
// just letters, digits and underscores.
struct MemberCase {
  const char* name;
  std::optional<Connection> saved;
  bool expected;
};

class MemberConnectionTest : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberConnectionTest, MatchesTheOpenBrokerConnection) {
  // Both brokers are open in every case, so the saved connection's kind has to select which one it
  // is compared with.
  test::FakeIbkrConnection ibkr;
  ibkr.Set(BrokerConnectionState::Connected, std::make_shared<test::NullIbGateway>(), "DU1",
           {"LocalHost", 4002, 17, false});
  test::FakeRithmicConnection rithmic;
  rithmic.Set(BrokerConnectionState::Connected, nullptr, nullptr, "Rithmic Apex");
  EXPECT_EQ(IsMemberConnected(GetParam().saved, &ibkr, &rithmic), GetParam().expected);
}

Connection Saved(std::string name, ConnectionKind kind, std::string host = {}, int32_t port = 0) {
  Connection connection;
  connection.Name = std::move(name);
  connection.Kind = kind;
  connection.Host = std::move(host);
  connection.Port = port;
  return connection;
}

// For IBKR the host matches whatever its case, while the port has to be equal. Rithmic goes by the
// connection name, where case does matter. A simulated or unsaved connection matches neither
// broker.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemberConnectionTest,
    ::testing::Values(
        MemberCase{"Unsaved", std::nullopt, false},
        MemberCase{"IbkrSameHostOtherCase", Saved("A", ConnectionKind::Ibkr, "localhost", 4002),
                   true},
        MemberCase{"IbkrOtherPort", Saved("A", ConnectionKind::Ibkr, "localhost", 4001), false},
        MemberCase{"IbkrOtherHost", Saved("A", ConnectionKind::Ibkr, "10.0.0.2", 4002), false},
        MemberCase{"RithmicSameName", Saved("Rithmic Apex", ConnectionKind::Rithmic), true},
        MemberCase{"RithmicNameOtherCase", Saved("rithmic apex", ConnectionKind::Rithmic), false},
        MemberCase{"Simulated", Saved("Sim", ConnectionKind::Simulated), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests are registered as Cases/MemberConnectionTest, so this plain test can use
// the same suite name.
TEST(MemberConnectionTest, AnIbkrConnectionWithoutGatewayOrNotConnectedIsNot) {
  const Connection saved = Saved("A", ConnectionKind::Ibkr, "localhost", 4002);
  test::FakeIbkrConnection ibkr;
  // Host and port match and the state is connected, but there is no gateway to send anything
  // through. The next case has the gateway and lacks the state, so both are required.
  ibkr.Set(BrokerConnectionState::Connected, nullptr, "DU1", {"localhost", 4002, 17, false});
  EXPECT_FALSE(IsMemberConnected(saved, &ibkr, nullptr));
  ibkr.Set(BrokerConnectionState::Connecting, std::make_shared<test::NullIbGateway>(), "DU1",
           {"localhost", 4002, 17, false});
  EXPECT_FALSE(IsMemberConnected(saved, &ibkr, nullptr));
  // Connections may be passed as null, which counts as not connected.
  EXPECT_FALSE(IsMemberConnected(saved, nullptr, nullptr));
}

// One error with the result expected from each of the two classifiers. A result pairs the text to
// show with a flag telling whether the failure was an expected one.
struct FailureCase {
  const char* name;
  std::exception_ptr error;
  OpeningFailure ibkr;
  OpeningFailure rithmic_or_group;
};

class OpeningFailuresTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpeningFailuresTest, KindsTheUserCanActOnShowTheirOwnMessage) {
  EXPECT_EQ(OpeningFailures::OfIbkr(GetParam().error), GetParam().ibkr);
  EXPECT_EQ(OpeningFailures::OfRithmicOrGroup(GetParam().error), GetParam().rithmic_or_group);
}

// Takes the error by its concrete type, because make_exception_ptr stores the static type: through
// a base class the classifiers could no longer tell the kinds apart.
template <class E>
std::exception_ptr Error(E error) {
  return std::make_exception_ptr(std::move(error));
}

// Expected failures show their bare message, the rest get "No se pudo: " in front. Timeouts and
// invalid operations are expected on both paths, Rithmic errors and cancellations just when
// opening Rithmic or a group, and a plain runtime error on neither.
INSTANTIATE_TEST_SUITE_P(Cases, OpeningFailuresTest,
                         ::testing::Values(FailureCase{"Timeout",
                                                       Error(TimeoutError("sin respuesta")),
                                                       {"sin respuesta", true},
                                                       {"sin respuesta", true}},
                                           FailureCase{"InvalidOperation",
                                                       Error(InvalidOperationError("sin cuenta")),
                                                       {"sin cuenta", true},
                                                       {"sin cuenta", true}},
                                           FailureCase{"Rithmic",
                                                       Error(RithmicClientError("rechazado")),
                                                       {"No se pudo: rechazado", false},
                                                       {"rechazado", true}},
                                           FailureCase{
                                               "Canceled",
                                               Error(OperationCanceledError()),
                                               {"No se pudo: La operación se canceló", false},
                                               {"La operación se canceló", true}},
                                           FailureCase{"Other",
                                                       Error(std::runtime_error("socket cerrado")),
                                                       {"No se pudo: socket cerrado", false},
                                                       {"No se pudo: socket cerrado", false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpeningFailuresTest, AFileFailureIsOneARithmicOpeningExpects) {
  const std::exception_ptr error = Error(FileError(5, "No se pudo leer el certificado"));
  // The same file error is expected on one path and not on the other, so the two classifiers
  // cannot be merged into one.
  EXPECT_TRUE(OpeningFailures::OfRithmicOrGroup(error).Expected);
  EXPECT_FALSE(OpeningFailures::OfIbkr(error).Expected);
}

}  // namespace
}  // namespace vc::core
