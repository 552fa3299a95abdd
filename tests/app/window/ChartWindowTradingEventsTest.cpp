/*
 * Follows trading events from a session or a fill to what the user gets from them: notices, alert
 * log entries, pushes, journalled trades, sounds and the exposure text. Tests call the window's
 * methods directly with hand-made fills and snapshots, then read the recorders inherited from the
 * harness. Paper sessions run the real simulator, while broker sessions are fakes that hold
 * whatever the test publishes. The split matters because paper activity is pushed only on request
 * and does not count as exposure.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

#include "WindowNoticesHarness.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/CapturedLog.h"
#include "support/FakeTradingSession.h"
#include "support/FutureWait.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;

class ChartWindowTradingEventsTest : public WindowNoticesHarness {
 protected:
  static std::shared_ptr<core::SimulatedTradingSession> Paper() {
    return std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 50);
  }
  static std::shared_ptr<test::FakeTradingSession> Broker(const std::string& account) {
    return std::make_shared<test::FakeTradingSession>(account, core::Instruments::Get("MES"));
  }
  // Builds a fill of one contract. The time is in seconds since the epoch, loses any fraction in
  // the cast, and is taken as UTC.
  static core::ExecutionReport Fill(core::Side side, double price, double time, std::string id) {
    return {side,          1,
            price,         QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time), Qt::UTC),
            std::move(id), std::nullopt};
  }
  // An open position carries a price of 5000, a flat one 0. The orders are shared as an immutable
  // list.
  static core::TradingSnapshot Holding(int32_t position, std::vector<core::Order> orders = {}) {
    return {position, position != 0 ? 5000.0 : 0.0, 0,
            std::make_shared<const std::vector<core::Order>>(std::move(orders))};
  }
};

TEST_F(ChartWindowTradingEventsTest, AnOlderNoticeNeverClearsANewerOne) {
  ChartWindow& window = Open();
  window.ShowNotice(QStringLiteral("primero"), 1ms);
  window.Announce(QStringLiteral("segundo"));
  // Waits well past the 1 ms of the first notice, so that its expiry has come while the second is
  // on display.
  QTest::qWait(100);
  EXPECT_EQ(window.NoticeText(), QStringLiteral("segundo"));
}

TEST_F(ChartWindowTradingEventsTest, ARejectionIsShownLoggedAndPushedUnlessOnPaper) {
  ChartWindow& window = Open();
  Prefer(PushOrders);
  // With no trading panel attached the rejection counts as real, so one call must reach the
  // notice, the alert log and the push.
  window.ShowRejection(QStringLiteral("Margen insuficiente"));
  EXPECT_EQ(window.NoticeText(), QStringLiteral("Margen insuficiente"));
  const std::vector<core::AlertEntry> entries = alerts_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Symbol, "ES");
  EXPECT_EQ(entries[0].Message, "Rechazo: Margen insuficiente");
  EXPECT_EQ(entries[0].Time.toSecsSinceEpoch(), static_cast<qint64>(kNow));
  // The push puts the symbol in the message and omits the "Rechazo: " prefix that the log entry
  // has.
  EXPECT_EQ(pushes_, (std::vector<SentPush>{{"alertas", "https://ntfy.example",
                                             "VelmorinCharts: orden rechazada",
                                             "ES · Margen insuficiente"}}));

  window.AttachTradingPanel(Panel(Paper()));
  window.ShowRejection(QStringLiteral("Fuera de horario"));
  EXPECT_EQ(pushes_.size(), 1u) << "a paper rejection is not pushed without simulated orders";
  Prefer([](core::Preferences& p) { p.NtfySimulatedOrders = true; });
  window.ShowRejection(QStringLiteral("Fuera de horario"));
  EXPECT_EQ(pushes_.size(), 2u);
}

TEST_F(ChartWindowTradingEventsTest, APaperFillIsJournalledMarkedAndPushedOnlyWhenAsked) {
  ChartWindow& window = Open();
  Prefer(PushOrders);
  TradingPanel* panel = Panel(Paper());  // an ES panel: cross trading sends MES orders
  // The buy opens and the sell closes, so two fills make one trade. It is filed under the chart's
  // symbol ES but records MES as what was traded.
  window.RecordTradeFill(panel, Fill(core::Side::Buy, 5000, kNow - 60, "SIM-1"));
  window.RecordTradeFill(panel, Fill(core::Side::Sell, 5002.5, kNow - 30, "SIM-2"));
  const std::vector<core::ClosedTrade> trades = window.Journal().TradesFor("ES");
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_FALSE(trades[0].IsReal);
  EXPECT_EQ(trades[0].TradedSymbol, "MES");
  for (ChartControl* chart : window.AllCharts()) EXPECT_EQ(chart->Trades(), trades);
  EXPECT_TRUE(pushes_.empty());

  Prefer([](core::Preferences& p) { p.NtfySimulatedOrders = true; });
  window.RecordTradeFill(panel, Fill(core::Side::Buy, 5001, kNow, "SIM-3"));
  ASSERT_EQ(pushes_.size(), 1u);
  EXPECT_EQ(pushes_[0].Title, "VelmorinCharts: orden ejecutada");
  EXPECT_EQ(pushes_[0].Message, "Compra 1 MES @ 5001.00 · " + panel->AccountLabel());

  // A topic made only of spaces counts as no topic, even with simulated orders still enabled.
  Prefer([](core::Preferences& p) { p.NtfyTopic = " "; });
  window.RecordTradeFill(panel, Fill(core::Side::Sell, 5001, kNow, "SIM-4"));
  EXPECT_EQ(pushes_.size(), 1u) << "a blank topic sends nothing";
}

TEST_F(ChartWindowTradingEventsTest, AStaleRealPositionIsForgottenWithAWarning) {
  test::CapturedLog log;
  ChartWindow& window = Open();
  const auto session = Broker("U1");
  TradingPanel* panel = Panel(session);
  // The journal now remembers a long of one contract, while the snapshot published next says the
  // broker is flat.
  window.RecordTradeFill(panel, Fill(core::Side::Buy, 5000, kNow - 600, "E1"));
  session->Publish(Holding(0));
  window.ForgetPositionTheBrokerDoesNotHave(panel);  // the flat state starts counting
  // One second beyond the grace period. The first call merely noted the flat state, so this second
  // call is the one that drops the position and warns.
  now_ += core::TradeJournal::BrokerFlatGraceSeconds + 1;
  window.ForgetPositionTheBrokerDoesNotHave(panel);
  EXPECT_EQ(log.Count("El diario recordaba una posición abierta en ES que el broker no tiene: "
                      "se olvida"),
            1);
  // The position is already forgotten, so another check must not repeat the warning.
  now_ += 60;
  window.ForgetPositionTheBrokerDoesNotHave(panel);
  EXPECT_EQ(log.Count("que el broker no tiene"), 1);
}

TEST_F(ChartWindowTradingEventsTest, TheExposureCountsRealSessionsOnceAndOwnOrdersOnly) {
  ChartWindow& window = Open();
  const auto paper = Paper();
  window.AttachTradingPanel(Panel(paper));
  test::WaitFinished(
      paper->PlaceAsync(core::Side::Buy, core::OrderKind::Limit, 4000, 1, false, {}));
  EXPECT_EQ(window.RealExposureText(), QString()) << "paper orders are no exposure";

  // Of these two orders just one may be counted, and it counts as one order whatever its quantity.
  const std::vector<core::Order> orders{
      core::Order(7, core::Side::Buy, core::OrderKind::Stop, 5010, 2, true),
      core::Order(8, core::Side::Sell, core::OrderKind::Limit, 5050, 1, false, true)};
  for (SidePane* pane : window.Panes()) {
    // The panes get separate session objects for the same account, each at -2. The text must
    // report -2 once and not add them up to -4.
    const auto session = Broker("U1");
    session->Publish(Holding(-2, orders));
    pane->AttachTrading(Panel(session), {});
  }
  EXPECT_EQ(window.AllTradingPanels().size(), 3u);
  EXPECT_EQ(window.RealExposureText(),
            QStringLiteral("posición abierta de -2 en U1 y 1 órdenes vivas en U1"));
}

TEST_F(ChartWindowTradingEventsTest, APlacedOrderSoundsOnceItsSnapshotArrives) {
  ChartWindow& window = Open();
  const auto paper = Paper();
  TradingPanel* panel = Panel(paper);
  // Waits for the placement to finish, so the order is in the session before the next announcement
  // looks.
  const auto place = [&](double price) {
    test::WaitFinished(
        paper->PlaceAsync(core::Side::Buy, core::OrderKind::Limit, price, 1, false, {}));
  };
  window.AnnounceTradingEvents(panel);  // nothing published yet
  place(4000);
  window.AnnounceTradingEvents(panel);  // the first snapshot only teaches the monitor
  // This order is the one thing that differs from the snapshot already learnt, so the next call
  // sounds. The call after it sees no change and stays silent, which gives one sound in total.
  place(3990);
  window.AnnounceTradingEvents(panel);
  window.AnnounceTradingEvents(panel);
  EXPECT_EQ(sounds_, std::vector<std::string>{"builtin:Pulso"});
}

TEST_F(ChartWindowTradingEventsTest, TheCrossTradingChipSwitchesAndLogsWhatIsTraded) {
  test::CapturedLog log;
  ChartWindow& window = Open("ES");
  QPushButton* chip = window.Legend()->CrossTradingChip();
  EXPECT_EQ(chip->text(), QStringLiteral("ES → MES"));
  EXPECT_FALSE(chip->isHidden());
  ASSERT_TRUE(window.Preferences().CrossTrading);

  // Switches off through the legend's signal and back on through the window's method, so both
  // routes must flip the same preference and log the instrument now traded.
  emit window.Legend()->CrossTradingToggleRequested();
  EXPECT_FALSE(window.Preferences().CrossTrading);
  EXPECT_EQ(log.Count("Cross-trading desactivado: se opera ES"), 1);
  window.ToggleCrossTrading();
  EXPECT_TRUE(window.Preferences().CrossTrading);
  EXPECT_EQ(log.Count("Cross-trading activado: se opera MES"), 1);
}

TEST_F(ChartWindowTradingEventsTest, AnInstrumentThatTradesItselfShowsNoChip) {
  // MES orders go to MES itself, so there is no second instrument for the chip to name.
  ChartWindow& window = Open("MES");
  EXPECT_TRUE(window.Legend()->CrossTradingChip()->isHidden());
}

}  // namespace
}  // namespace vc::app
