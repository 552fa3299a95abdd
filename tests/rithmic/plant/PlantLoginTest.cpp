/*
 * Covers what happens between asking a plant to connect and its being logged in: the contents of
 * the login request, the heartbeat that follows, and the ways a connect can fail. The fake gateway
 * is scripted to refuse, stay silent or turn connections away, and each test looks at the error
 * type that reaches the connect future, since callers can tell these cases apart by it. A failed
 * connect leaves the plant logged out, and where the gateway had accepted it, the connection is
 * closed again.
 */
#include <QFuture>
#include <QRegularExpression>
#include <atomic>
#include <stdexcept>

#include "PlantFixture.h"
#include "core/util/Errors.h"
#include "rithmic/proto/reject.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/protocol/RithmicException.h"
#include "rithmic/transport/WebSocketError.h"

namespace vc::rithmic::test {
namespace {

// The first code decides the outcome: "7" still logs in, while "13" makes the connect fail with
// all the codes in its text.
std::shared_ptr<rti::ResponseLogin> LoginAnswer(std::vector<std::string> codes) {
  auto answer = std::make_shared<rti::ResponseLogin>();
  answer->set_template_id(11);
  for (const std::string& code : codes) answer->add_rp_code(code);
  return answer;
}

TEST_F(PlantTest, LoginCarriesTheCredentialsAndThePlantKindThenAHeartbeat) {
  auto plant = Connected(RithmicPlantKind::History);
  EXPECT_TRUE(plant->LoggedIn());

  // The heartbeat follows the login on its own, so it must have arrived before the second received
  // message can be read.
  ASSERT_TRUE(fake_.WaitForReceived(18));
  const auto received = fake_.Received();
  EXPECT_EQ(received[0].TemplateId, 10);
  EXPECT_EQ(received[1].TemplateId, 18);
  const auto& login = dynamic_cast<const rti::RequestLogin&>(*received[0].Message);
  EXPECT_EQ(login.template_version(), "3.9");
  EXPECT_EQ(login.user(), "trader1");
  EXPECT_EQ(login.password(), "s3creto");
  EXPECT_EQ(login.system_name(), "Rithmic Test");
  EXPECT_EQ(login.app_name(), "VelmorinCharts");
  EXPECT_EQ(login.app_version(), "1.0");
  EXPECT_EQ(login.infra_type(), 3);
  // The login carries one user message, a lower-case GUID without braces.
  ASSERT_EQ(login.user_msg_size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                                "[0-9a-f]{12}$"))
                  .match(QString::fromStdString(login.user_msg(0)))
                  .hasMatch())
      << login.user_msg(0);
  // These optional fields must be left unset, not sent empty.
  EXPECT_EQ(login.mac_addr_size(), 0);
  EXPECT_FALSE(login.has_os_version());
  EXPECT_FALSE(login.has_os_platform());
  EXPECT_FALSE(login.has_aggregated_quotes());
  // The heartbeat carries nothing but its template id.
  EXPECT_EQ(received[1].Frame, QByteArray("\x00\x00\x00\x04\x98\xb6\x4b\x12", 8));
}

TEST_F(PlantTest, RefusedLoginsFailTheConnect) {
  struct Case {
    std::vector<FakeRithmic::Reply> answer;
    std::string failure;
  };
  auto reject = std::make_shared<rti::Reject>();
  reject->set_template_id(75);
  reject->add_rp_code("3");
  reject->add_rp_code("xyz");
  // A refusal comes either as a login answer with error codes, joined with " | ", or as a general
  // reject, joined with ", " under another text.
  const std::vector<Case> cases = {
      {{LoginAnswer({"13", "permission denied"})},
       "Rithmic devolvio un error: 13 | permission denied"},
      {{reject}, "Rithmic rechazo la peticion: 3, xyz"},
  };
  for (const Case& c : cases) {
    // Replaces the handler of the round before; the captured case lives in the vector above, which
    // outlasts the loop.
    fake_.OnRequest(10, [&](const FakeRithmicReceived&) { return c.answer; });
    auto plant = Plant();
    QFuture<void> connected = plant->ConnectAsync();
    EXPECT_EQ(FailureOf(connected), c.failure);
    EXPECT_THROW(connected.waitForFinished(), RithmicException);
    EXPECT_FALSE(plant->LoggedIn());
    EXPECT_TRUE(fake_.WaitForOpenConnections(0)) << c.failure;
  }
}

TEST_F(PlantTest, ALoginWithoutDataStillLogsIn) {
  fake_.OnRequest(10, [](const FakeRithmicReceived&) {
    // Code "7" means that there is no data, which is not an error for a login.
    return std::vector<FakeRithmic::Reply>{LoginAnswer({"7"})};
  });
  auto plant = Connected();
  EXPECT_TRUE(plant->LoggedIn());
}

TEST_F(PlantTest, TheServersHeartbeatIntervalIsAdopted) {
  // With the default kept, the second heartbeat would come an hour after the first.
  RithmicTiming timing = TestTiming();
  timing.DefaultHeartbeat = std::chrono::hours(1);
  // With an interval of 1.5 seconds the second heartbeat, index 1, comes well within the test's
  // wait.
  fake_.SetLoginHeartbeat(1.5);
  auto plant = Connected(RithmicPlantKind::Ticker, timing);
  EXPECT_TRUE(fake_.WaitForReceived(18, 1));
}

TEST_F(PlantTest, ALoginThatIsNeverAnsweredEndsAsACancellation) {
  RithmicTiming timing = TestTiming();
  // Only the login wait is shortened; opening the connection keeps its 20 seconds, so the login
  // step is what runs out.
  timing.LoginTimeout = 100ms;
  fake_.Silence(10);
  auto plant = Plant(RithmicPlantKind::Ticker, timing);
  QFuture<void> connected = plant->ConnectAsync();
  ASSERT_TRUE(WaitFinished(connected));
  // Unlike an unanswered request or opening, which end in a RithmicException, a login timeout
  // surfaces as a cancellation.
  EXPECT_THROW(connected.waitForFinished(), core::OperationCanceledError);
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
}

TEST_F(PlantTest, AGatewayThatNeverAnswersTheConnectionFailsTheConnect) {
  RithmicTiming timing = TestTiming();
  timing.OpenTimeout = 100ms;
  fake_.SetSilentAccept(true);
  auto plant = Plant(RithmicPlantKind::Ticker, timing);
  QFuture<void> connected = plant->ConnectAsync();
  EXPECT_EQ(FailureOf(connected), "Rithmic no respondio a tiempo al abrir la conexion");
  EXPECT_THROW(connected.waitForFinished(), RithmicException);
  EXPECT_FALSE(plant->LoggedIn());
}

TEST_F(PlantTest, AGatewayThatCannotBeReachedFailsTheConnect) {
  fake_.SetRefuseConnections(true);
  auto plant = Plant();
  QFuture<void> connected = plant->ConnectAsync();
  ASSERT_TRUE(WaitFinished(connected));
  // The transport's own error reaches the caller without being wrapped in a RithmicException.
  EXPECT_THROW(connected.waitForFinished(), WebSocketError);
  EXPECT_FALSE(plant->LoggedIn());
}

TEST_F(PlantTest, AfterLoginRunsOnEveryLoginAndItsFailureFailsTheConnect) {
  auto plant = Plant();
  std::atomic<int> calls = 0;
  // The return type must be spelled out: the body only throws, so it would otherwise be deduced as
  // void. The callback throws before there is any future, and its text still arrives unchanged in
  // the connect future.
  plant->SetAfterLogin([&](RithmicPlant&) -> QFuture<void> {
    ++calls;
    throw std::runtime_error("sin suscripciones");
  });
  EXPECT_EQ(FailureOf(plant->ConnectAsync()), "sin suscripciones");
  // One call shows that a failing callback ends the connect instead of starting another login
  // attempt.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(plant->LoggedIn());
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
}

}  // namespace
}  // namespace vc::rithmic::test
