#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FakeBrokerPorts.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"

namespace vc::app {

// A trading panel on MES (tick 0.25) with the chart's quote in the test's hands, over a paper
// session or a broker session played by the test.
class PanelTradingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LegalGate::SetAcceptance(std::make_shared<core::LegalAcceptance>(
        dir_.filePath(QStringLiteral("legal_acceptance.json")).toStdString()));
    panel_ = std::make_unique<TradingPanel>(core::BrokerPorts{&ibkr_, nullptr, nullptr},
                                            [this] { return chart_; });
    panel_->show();
  }
  void TearDown() override {
    panel_.reset();
    LegalGate::SetAcceptance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::shared_ptr<core::SimulatedTradingSession> InstallPaper() {
    auto session =
        std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 50);
    panel_->InstallSession(session, {.ContractLabel = "MES", .Symbol = "MES"});
    return session;
  }

  std::shared_ptr<test::FakeTradingSession> InstallBroker(bool armed) {
    auto session =
        std::make_shared<test::FakeTradingSession>("U1234567", core::Instruments::Get("MES"));
    panel_->InstallSession(session, {.ContractLabel = "MESZ5"});
    session->SetArmedAsync(armed);
    panel_->Refresh();
    return session;
  }

  void SetQuote(std::optional<double> bid, std::optional<double> ask) {
    auto chart = std::make_shared<core::ChartSnapshot>();
    chart->LastPrice = bid;
    chart->Bid = bid;
    chart->Ask = ask;
    chart_ = chart;
  }

  // The quote reaches the chart and, from a feed thread as a replay's would, the paper session;
  // returns once the panel has taken in what the session published.
  void Trade(core::SimulatedTradingSession& session, double bid, double ask) {
    SetQuote(bid, ask);
    std::thread([&session, bid, ask] {
      session.SetLastQuote(bid, ask);
      session.OnQuote(bid, ask);
    }).join();
    QCoreApplication::processEvents();
  }

  // Waits until the panel has seen the session's latest snapshot and what it set off.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  static core::TradingSnapshot Snapshot(int32_t position, double average,
                                        std::vector<core::Order> orders = {}) {
    return {position, average, 0,
            std::make_shared<const std::vector<core::Order>>(std::move(orders))};
  }

  static std::vector<core::Order> OrdersOf(const core::ITradingSession& session) {
    const std::optional<core::TradingSnapshot> latest = session.Latest();
    return latest ? *latest->Orders : std::vector<core::Order>{};
  }

  void SetBoxes(int stop, int target, int trigger, int offset) {
    Controls().StopTicks->setValue(stop);
    Controls().TargetTicks->setValue(target);
    Controls().BreakEvenTrigger->setValue(trigger);
    Controls().BreakEvenOffset->setValue(offset);
  }

  static ConfirmDialog* OpenConfirmDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<ConfirmDialog*>(widget); dialog && dialog->isVisible()) {
        return dialog;
      }
    }
    return nullptr;
  }

  // Answers the open question and returns its text; empty when none was open.
  static QString AnswerQuestion(bool confirm) {
    ConfirmDialog* dialog = OpenConfirmDialog();
    if (dialog == nullptr) return {};
    const QString text = dialog->findChild<QLabel*>(QStringLiteral("ConfirmMessage"))->text();
    QTest::mouseClick(confirm ? dialog->ConfirmButton() : dialog->CancelButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
  }

  const TradingPanelControls& Controls() const { return panel_->Controls(); }
  QString Message() const { return Controls().MessageLine->text(); }
  QPushButton* Button(int index) const { return panel_->TradeButtons()[index]; }

  QTemporaryDir dir_;
  test::FakeIbkrConnection ibkr_;
  core::ChartSnapshotPtr chart_;
  std::unique_ptr<TradingPanel> panel_;
};

// The trade buttons in grid order.
inline constexpr int BuyBid = 0, SellAsk = 1, BuyAsk = 2, SellBid = 3, BuyMarket = 4,
                     SellMarket = 5;

}  // namespace vc::app
