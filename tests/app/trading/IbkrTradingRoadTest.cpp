/*
 * Takes a trading panel from choosing a destination to placing an order, against a fake TWS server
 * on the local machine. The fixture connects an IbkrConnection to the server, gives its ports to
 * the panel and picks entries in the panel's destination list. The tests then run events until the
 * panel shows the expected state, and compare it with the requests the server received.
 * AnswerContracts and SetWelcome decide what the server replies, so they are called before the
 * step that needs the reply.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/trading/TradingSession.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TempDataFolder.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::TwsMessages;

constexpr int kPlaceOrder = 3;
constexpr int kReqContractData = 9;
constexpr int kReqPositions = 61;

// A trading panel on MES in a temporary data folder, trading at IBKR through the program's own
// connection, session opener and TradingSession over a FakeTws on 127.0.0.1 (a paper port).
class IbkrTradingRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The acceptance is global to the program, so each test gets one stored in its own temporary
    // folder and TearDown removes it again.
    LegalGate::SetAcceptance(
        std::make_shared<core::LegalAcceptance>(data_.DataFolder() + "/legal_acceptance.json"));
  }
  void TearDown() override {
    if (panel_) {
      // The panel shuts down asynchronously, so events must run until it is done, while the
      // connection it trades through still exists.
      EXPECT_TRUE(Finished(panel_->ShutDownAsync()));
    }
    // The panel holds pointers to the connection's trading port and session opener, so it has to
    // be destroyed first.
    panel_.reset();
    connection_.reset();
    LegalGate::SetAcceptance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static bool Finished(const QFuture<void>& future) {
    return test::RunEventsUntil([&] { return future.isFinished(); });
  }

  // Lists one MES future expiring two months from today.
  void AnswerContracts() {
    tws_.OnRequest(kReqContractData, [](const test::TwsRequest& request) {
      // The replies repeat the id of the request, which is how they are matched to it.
      const int id = std::stoi(request.Fields[1]);
      const TwsMessages::ContractFields mes{
          .ConId = 495512563,
          .Symbol = "MES",
          .SecType = "FUT",
          .LastTradeDateOrContractMonth =
              QDate::currentDate().addMonths(2).toString(u"yyyyMMdd"_s).toStdString(),
          .Exchange = "CME",
          .Currency = "USD",
          .LocalSymbol = "MESZ6"};
      return std::vector<test::TwsFields>{TwsMessages::ContractData(id, {.Contract = mes}),
                                          TwsMessages::ContractDataEnd(id)};
    });
  }

  // The ASSERTs here only leave this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well.
  void Connect(IbkrConnectionTimings timings = {}) {
    connection_ = std::make_unique<IbkrConnection>(std::nullopt, timings);
    const QFuture<std::optional<std::string>> outcome =
        connection_->ConnectAsync({"127.0.0.1", tws_.Port(), 1230, "", "CME"});
    ASSERT_TRUE(test::WaitFinished(outcome));
    // The outcome is an error text; nullopt means connected.
    ASSERT_EQ(outcome.result(), std::nullopt);
  }

  TradingPanel& NewPanel() {
    panel_ = std::make_unique<TradingPanel>(
        core::BrokerPorts{&connection_->TradingPort(), &connection_->SessionOpener(), nullptr},
        [this] { return chart_; });
    panel_->show();
    panel_->SetInstrument(core::Instruments::Get("MES"));
    return *panel_;
  }

  void Choose(const QString& label) {
    QComboBox* list = panel_->Controls().Destinations;
    const int index = list->findText(label);
    // findText gives -1 for a label that is not in the list.
    ASSERT_GE(index, 0) << label.toStdString();
    list->setCurrentIndex(index);
  }

  // Null both when no session is open and when the open one is of another type, such as the
  // simulated one.
  std::shared_ptr<core::TradingSession> IbkrSession() const {
    return std::dynamic_pointer_cast<core::TradingSession>(panel_->Session());
  }
  QString Message() const { return panel_->Controls().MessageLine->text(); }
  QString Badge() const { return panel_->Controls().Badge->Text(); }
  QStringList OrderRows() const {
    QStringList texts;
    for (QLabel* label : panel_->Controls().Orders->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
  // Counts what is registered for order events at the connection, which shows whether a session is
  // still attached to it.
  size_t Actors() { return connection_->OrderFanOut().Count(); }

  test::TempDataFolder data_;
  test::FakeTws tws_;
  std::unique_ptr<IbkrConnection> connection_;
  core::ChartSnapshotPtr chart_;
  std::unique_ptr<TradingPanel> panel_;
};

TEST_F(IbkrTradingRoadTest, ChoosingIbkrTradesAtTheGatewayUntilPaperIsChosen) {
  AnswerContracts();
  ASSERT_NO_FATAL_FAILURE(Connect());
  LegalGate::Acceptance().AcceptOrderRisk();  // so the new session is armed as it opens
  NewPanel();
  // Counted before IBKR is chosen, so that an earlier request for positions does not satisfy the
  // wait below.
  const size_t position_requests = tws_.RequestsWithId(kReqPositions).size();
  ASSERT_NO_FATAL_FAILURE(Choose(u"IBKR"_s));
  ASSERT_TRUE(test::RunEventsUntil([&] { return IbkrSession() && IbkrSession()->Armed(); }))
      << Message().toStdString();
  // Keeps the session alive after the panel drops it, so its closed state can be checked at the
  // end.
  const std::shared_ptr<core::TradingSession> session = IbkrSession();
  EXPECT_EQ(Badge(), u"PAPER · DU123456 · MESZ6");
  EXPECT_EQ(session->Account(), "DU123456");
  EXPECT_EQ(session->MaxQuantity(), 5);
  EXPECT_EQ(Actors(), 1u);
  EXPECT_TRUE(tws_.WaitForRequest(kReqPositions, position_requests));  // positions asked again

  auto chart = std::make_shared<core::ChartSnapshot>();
  chart->LastPrice = 5000.25;
  chart->Bid = 5000.0;
  chart->Ask = 5000.25;
  chart_ = chart;
  QPushButton* buy_bid = panel_->TradeButtons()[0];
  // The panel takes in the new chart on Refresh, so it is refreshed on each round until the button
  // can be clicked; a click on a disabled button would do nothing.
  ASSERT_TRUE(test::RunEventsUntil([&] {
    panel_->Refresh();
    return buy_bid->isEnabled();
  }));
  QTest::mouseClick(buy_bid, Qt::LeftButton);
  const std::optional<test::TwsRequest> sent = tws_.WaitForRequest(kPlaceOrder);
  ASSERT_TRUE(sent);
  EXPECT_NE(std::find(sent->Fields.begin(), sent->Fields.end(), "KVX"), sent->Fields.end());
  // The row appears only after events have run, so it is waited for. With a bid of 5000.0 it
  // begins "Buy limit 1 @ 5000".
  ASSERT_TRUE(test::RunEventsUntil([&] {
    return OrderRows().size() == 1 && OrderRows()[0].startsWith(u"Buy limit 1 @ 5000"_s);
  })) << OrderRows().join(u" | "_s).toStdString();
  // One click must send exactly one order.
  EXPECT_EQ(tws_.RequestsWithId(kPlaceOrder).size(), 1u);

  ASSERT_NO_FATAL_FAILURE(Choose(u"Simulado"_s));
  ASSERT_TRUE(test::RunEventsUntil([&] {
    return std::dynamic_pointer_cast<core::SimulatedTradingSession>(panel_->Session()) != nullptr;
  }));
  // Switching to the simulator detaches the IBKR session and disarms it. The session object still
  // exists, but a cancel through it now fails as closed.
  EXPECT_EQ(Actors(), 0u);
  EXPECT_FALSE(session->Armed());
  EXPECT_EQ(test::FailureOf(session->CancelAsync(1)),
            "No se puede usar un objeto cerrado: IbTradingActor");
}

TEST_F(IbkrTradingRoadTest, AContractAnswerThatNeverComesOpensNothing) {
  IbkrConnectionTimings timings;
  // No contract answer is set up in this test, so the wait has to run out. One second keeps the
  // test short and is also the figure in the expected message.
  timings.ContractWait = 1s;
  ASSERT_NO_FATAL_FAILURE(Connect(timings));
  NewPanel();
  ASSERT_NO_FATAL_FAILURE(Choose(u"IBKR"_s));
  ASSERT_TRUE(test::RunEventsUntil([&] {
    return Message() == u"IBKR no respondió con los contratos de MES en 1 s"_s;
  })) << Message().toStdString();
  // A failed opening leaves no session at all; the panel does not fall back to the simulated one.
  EXPECT_EQ(panel_->Session(), nullptr);
  EXPECT_EQ(Actors(), 0u);
}

TEST_F(IbkrTradingRoadTest, AGatewayWithoutAccountOpensNothing) {
  // Must come before Connect, because the welcome is what the server sends to a new connection.
  // This one gives the next order id but no account.
  tws_.SetWelcome({TwsMessages::NextValidId(1)});
  AnswerContracts();
  ASSERT_NO_FATAL_FAILURE(Connect());
  // Confirms the starting point: the connection succeeded, and only the account is missing.
  ASSERT_EQ(connection_->Account(), "");
  NewPanel();
  ASSERT_NO_FATAL_FAILURE(Choose(u"IBKR"_s));
  ASSERT_TRUE(test::RunEventsUntil([&] {
    return Message() == u"El Gateway no ha indicado la cuenta: indícala en Conexiones"_s;
  })) << Message().toStdString();
  EXPECT_EQ(panel_->Session(), nullptr);
  EXPECT_EQ(Actors(), 0u);
}

}  // namespace
}  // namespace vc::app
