/*
 * Moves a chart window's main trading panel to a session at an IBKR Gateway, played by a fake TWS
 * server. The fixture scripts the contract answer; the test connects over localhost, gives the
 * connection's ports to the window, picks IBKR in the panel's destination list and waits for the
 * new session. The connection must outlive the window, which works with pointers to its ports.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/settings/ConnectionStore.h"
#include "core/trading/NoCopyGroups.h"
#include "core/trading/TradingDestinations.h"
#include "core/trading/TradingSession.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TempDataFolder.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

constexpr int kReqContractData = 9;
// Milliseconds for QTest::qWaitFor, which returns as soon as its condition holds, so the full time
// is spent only on a failure.
constexpr int kWindowBound = 20000;

// An ES window on the simulated feed whose panels reach a connected IBKR Gateway (a FakeTws on a
// paper port) through the broker ports every window is given.
class ChartWindowIbkrTradingTest : public testing::Test {
 protected:
  void SetUp() override {
    // The acceptance is shared by the whole process, so TearDown sets it back to null for the
    // tests that follow.
    LegalGate::SetAcceptance(
        std::make_shared<core::LegalAcceptance>(folder_.DataFolder() + "/legal_acceptance.json"));
    tws_.OnRequest(kReqContractData, [](const test::TwsRequest& request) {
      // Field 1 is the request id. Both replies carry it back, the contract and the end message
      // that closes the answer.
      const int id = std::stoi(request.Fields[1]);
      const test::TwsMessages::ContractFields mes{
          .ConId = 495512563,
          .Symbol = "MES",
          .SecType = "FUT",
          .LastTradeDateOrContractMonth =
              QDate::currentDate().addMonths(2).toString(u"yyyyMMdd"_s).toStdString(),
          .Exchange = "CME",
          .Currency = "USD",
          .LocalSymbol = "MESZ6"};
      return std::vector<test::TwsFields>{test::TwsMessages::ContractData(id, {.Contract = mes}),
                                          test::TwsMessages::ContractDataEnd(id)};
    });
  }
  void TearDown() override {
    // The window goes first, and the flush finishes deferred deletions while the connection they
    // may still use is alive.
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    connection_.reset();
    LegalGate::SetAcceptance(nullptr);
  }

  // Members are built in this order: connections_ takes its path from folder_, and destinations_
  // is made from connections_ and groups_, so each must stay below what it uses.
  test::TempDataFolder folder_;
  test::FakeTws tws_;
  std::unique_ptr<IbkrConnection> connection_;
  core::ConnectionStore connections_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{connections_, groups_};
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowIbkrTradingTest, ChoosingIbkrInTheMainPanelOpensASessionAtTheGateway) {
  connection_ = std::make_unique<IbkrConnection>(std::nullopt);
  const QFuture<std::optional<std::string>> outcome =
      connection_->ConnectAsync({"127.0.0.1", tws_.Port(), 1230, "", "CME"});
  ASSERT_TRUE(test::WaitFinished(outcome));
  ASSERT_EQ(outcome.result(), std::nullopt);

  ChartWindowInputs inputs;
  inputs.Symbol = "ES";
  inputs.SimulatedSeed = 5;
  inputs.Destinations = &destinations_;
  inputs.Brokers = {.Ibkr = &connection_->TradingPort(),
                    .IbkrSessions = &connection_->SessionOpener(),
                    .Rithmic = nullptr};
  inputs.PlaySound = [](std::string_view) {};
  window_ = new ChartWindow(std::move(inputs));
  TradingPanel* panel = window_->MainTradingPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Session() != nullptr; }, kWindowBound));

  QComboBox* list = panel->Controls().Destinations;
  // findText gives -1 for a missing entry, so 0 is already a valid position.
  const int ibkr = list->findText(u"IBKR"_s);
  ASSERT_GE(ibkr, 0);
  list->setCurrentIndex(ibkr);
  const auto session = [panel] {
    // The cast gives null for a session of any other class, so the wait below ends only once a
    // core::TradingSession is in the panel.
    return std::dynamic_pointer_cast<core::TradingSession>(panel->Session());
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return session() != nullptr; }, kWindowBound));
  EXPECT_EQ(session()->Account(), "DU123456");
  EXPECT_EQ(session()->MaxQuantity(), 5);
  EXPECT_EQ(connection_->OrderFanOut().Count(), 1u);
}

}  // namespace
}  // namespace vc::app
