/*
 * Drives the left panel's accounts, positions and orders tables from both of their sources: an
 * IBKR connection fed by a local fake TWS, and the trading session that a test installs in the
 * trading panel. The fixture wires these together. A test then publishes a session state, calls
 * Refresh or Tick or lets events run, and reads the rows back through the tables' layouts. Row 0
 * is the header, or the hint of an empty table, so data starts at row 1. Refreshes replace row
 * widgets, which is why the helpers flush deferred deletions before they look at a table.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/panels/PanelTabs.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/panels/left/LeftPanelResizeGrip.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/app/AlertLog.h"
#include "core/marketdata/Money.h"
#include "core/trading/SimulatedTradingSession.h"
#include "ibkr/twsapi/MessageIds.h"
#include "support/FakeBrokerPorts.h"
#include "support/FakeTradingSession.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using test::RunEventsUntil;
using test::TwsMessages;

// The request id under which the IBKR connection asks for its account summary.
constexpr int kSummaryRequest = 900000002;

// The texts of the labels of one row (or of the hint) of a table, in column order.
QStringList RowTexts(QWidget* table, int row) {
  // Widgets waiting for deleteLater are still children and would still be found, so they are
  // destroyed before anything is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList texts;
  QWidget* widget = table->layout()->itemAt(row)->widget();
  // The hint is itself a QLabel sitting directly in the layout, so a search among its children
  // would miss its text.
  if (auto* hint = qobject_cast<QLabel*>(widget)) return {hint->text()};
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    // Labels inside a button are that button's caption, not a column, and are left out.
    if (!qobject_cast<QPushButton*>(label->parentWidget())) texts << label->text();
  }
  return texts;
}

// Delivers one left-button event straight to the grip, without an event loop. On release the set
// of held buttons is empty, because Qt reports the state after the event.
void GripMouse(QWidget* grip, QEvent::Type type) {
  const QPointF position(3, 3);
  QMouseEvent event(type, position, grip->mapToGlobal(position), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(grip, &event);
}

// Counts layout items, header included: a table with one data row gives 2.
int RowCount(QWidget* table) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return table->layout()->count();
}

// Returns the first button inside the row, or null when it has none. A hidden button is returned
// too; ShownButton below tells the two apart.
QPushButton* RowButton(QWidget* table, int row) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return table->layout()->itemAt(row)->widget()->findChild<QPushButton*>();
}

// A left panel beside the window's trading panel, whose session the test installs, over an IBKR
// connection to a local TWS stand-in.
class LeftPanelTradingTest : public testing::Test {
 protected:
  // The order matters: the left panel is built last because it takes plain pointers to the
  // services and the trading panel made before it.
  LeftPanelTradingTest() {
    LegalGate::SetAcceptance(std::make_shared<core::LegalAcceptance>(
        dir_.filePath(QStringLiteral("legal_acceptance.json")).toStdString()));
    // The calendar address points at the local server, which answers 404, so no test depends on
    // real calendar data.
    server_.Answer("/calendar.json", {.Status = 404});
    macro_ = std::make_unique<MacroCalendarService>(
        MacroCalendarSettings{.FeedUrl = server_.Url("/calendar.json")});
    // Favorites go to the temporary directory, so tests share no stored list with each other.
    quotes_ = std::make_unique<QuotesService>(
        ibkr_, core::FavoritesStore(dir_.filePath("favorites.json").toStdString()));
    // The trading panel gets the fake ports, while the left panel below reads the real
    // IbkrConnection that talks to the fake TWS. The lambda reads chart_ at each call, so a later
    // SetQuote is seen without rebuilding anything.
    trading_ = std::make_unique<TradingPanel>(core::BrokerPorts{&ports_ibkr_, nullptr, nullptr},
                                              [this] { return chart_; });
    panel_ =
        std::make_unique<LeftPanel>(LeftPanelInputs{.Ibkr = &ibkr_,
                                                    .Alerts = &alerts_,
                                                    .Quotes = quotes_.get(),
                                                    .Macro = macro_.get(),
                                                    .Trading = trading_.get(),
                                                    .ChartSnapshot = [this] { return chart_; }});
  }
  ~LeftPanelTradingTest() override {
    // The hidden flag is shared by the whole process; a test that stops early while amounts are
    // hidden would otherwise change the next one.
    core::Money::SetHidden(false);
    // The left panel goes first, since it holds a raw pointer to the trading panel.
    panel_.reset();
    trading_.reset();
    LegalGate::SetAcceptance(nullptr);
    // Widgets still queued for deletion go now, while the members they may refer to exist; those
    // are destroyed after this body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Installs a new snapshot instead of changing the old one, so a holder of the previous pointer
  // keeps consistent prices. The tables show the new quote after their next refresh.
  void SetQuote(double bid, double ask) {
    auto chart = std::make_shared<core::ChartSnapshot>();
    chart->Bid = bid;
    chart->Ask = ask;
    chart_ = chart;
  }

  // Connects to the stand-in, which lists the given positions and a balance of 100000 USD.
  void ConnectIbkr(std::vector<test::TwsFields> positions) {
    // The end marker closes the list that answers the positions request, hence the minus one when
    // the expected count is taken below.
    positions.push_back(TwsMessages::PositionEnd());
    // The answer is registered before connecting, so that it is ready whenever the connection asks
    // for positions.
    tws_.OnRequest(ibkr::OutgoingId::kReqPositions,
                   [positions](const test::TwsRequest&) { return positions; });
    const size_t expected = positions.size() - 1;
    QFuture<std::optional<std::string>> connected =
        ibkr_.ConnectAsync({"127.0.0.1", tws_.Port(), 1230, "", "CME"});
    ASSERT_TRUE(test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
    // The balance is sent by hand under the request id of the connection's own summary request.
    tws_.Send(TwsMessages::AccountSummary(kSummaryRequest, "DU123456", "NetLiquidation", "100000",
                                          "USD"));
    // Positions and balance arrive through the event loop after the connection is reported, so
    // both are awaited before a test goes on.
    ASSERT_TRUE(RunEventsUntil([&] {
      return ibkr_.Positions().size() == expected && ibkr_.Balance().Amount.has_value();
    }));
  }

  // Builds the position message of a CME future in USD. The average cost includes the contract
  // multiplier: an ES entry at 5000 is passed as 5000 * 50 = 250000, and the table divides it
  // back.
  static test::TwsFields Future(const std::string& account, int con_id, const std::string& symbol,
                                const std::string& local_symbol, const std::string& quantity,
                                double average_cost) {
    return TwsMessages::Position(account,
                                 {.ConId = con_id,
                                  .Symbol = symbol,
                                  .SecType = "FUT",
                                  .Exchange = "CME",
                                  .Currency = "USD",
                                  .LocalSymbol = local_symbol},
                                 quantity, average_cost);
  }

  // Members are destroyed in reverse order, so the connection, server and directory outlive the
  // services built on them.
  QTemporaryDir dir_;
  test::LocalHttpServer server_;
  test::FakeTws tws_;
  IbkrConnection ibkr_{std::nullopt};
  test::FakeIbkrConnection ports_ibkr_;
  core::AlertLog alerts_;
  // Empty until SetQuote is called.
  core::ChartSnapshotPtr chart_;
  std::unique_ptr<MacroCalendarService> macro_;
  std::unique_ptr<QuotesService> quotes_;
  std::unique_ptr<TradingPanel> trading_;
  std::unique_ptr<LeftPanel> panel_;
};

TEST_F(LeftPanelTradingTest, WithoutConnectionOrSessionEveryTradingTableShowsItsHint) {
  // No session has been installed that would fill the tables, so the refresh is asked for here.
  panel_->Refresh();
  EXPECT_EQ(RowTexts(panel_->AccountsTable(), 0), QStringList{"Sin conexiones activas"});
  EXPECT_EQ(RowTexts(panel_->PositionsTable(), 0), QStringList{"Sin posiciones abiertas"});
  EXPECT_EQ(RowTexts(panel_->OrdersTable(), 0), QStringList{"Sin órdenes activas"});
}

TEST_F(LeftPanelTradingTest, AFlatPaperSessionShowsZeroResultsUntilAmountsAreHidden) {
  // The session has traded nothing, so both result columns are a real zero, while the balance
  // column shows a dash.
  auto session = std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 5);
  trading_->InstallSession(session, {.ContractLabel = "MES", .Symbol = "MES"});
  // The trading panel's refresh has refilled the tables already.
  ASSERT_EQ(RowCount(panel_->AccountsTable()), 2);
  EXPECT_EQ(RowTexts(panel_->AccountsTable(), 1),
            QStringList({"Simulado", QString::fromStdString(session->Account()) + " (paper)", "—",
                         "+$0.00", "+$0.00"}));
  EXPECT_EQ(RowTexts(panel_->PositionsTable(), 0), QStringList{"Sin posiciones abiertas"});
  EXPECT_EQ(RowTexts(panel_->OrdersTable(), 0), QStringList{"Sin órdenes activas"});

  // Changing the flag redraws nothing by itself; the rows keep their text until Tick refills them.
  core::Money::SetHidden(true);
  EXPECT_EQ(RowTexts(panel_->AccountsTable(), 1)[3], "+$0.00") << "not before the next refresh";
  panel_->Tick();
  // The dash stays, as there is no amount behind it to mask.
  EXPECT_EQ(RowTexts(panel_->AccountsTable(), 1).mid(2), QStringList({"—", "••••", "••••"}));
}

TEST_F(LeftPanelTradingTest, WhileAColumnIsDraggedTheTimerLeavesOnlyThatTableAlone) {
  trading_->InstallSession(
      std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("MES"), 5),
      {.ContractLabel = "MES", .Symbol = "MES"});
  // Returns the widget in row 0, whose identity shows whether the table was rebuilt. The pointers
  // are compared and not followed, since an old widget may be gone by then.
  auto item = [](QWidget* table) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return table->layout()->itemAt(0)->widget();
  };
  QWidget* header = item(panel_->AccountsTable());
  QWidget* hint = item(panel_->PositionsTable());
  auto* grip = header->findChild<LeftPanelResizeGrip*>();
  ASSERT_NE(grip, nullptr);
  // The press alone marks the column as being dragged; no move is needed. A rebuild now would
  // destroy the grip in the middle of the drag.
  GripMouse(grip, QEvent::MouseButtonPress);
  panel_->Tick();
  EXPECT_EQ(item(panel_->AccountsTable()), header);
  // The positions table is rebuilt by the same tick, so the pause covers one table and not the
  // whole panel.
  EXPECT_NE(item(panel_->PositionsTable()), hint);

  GripMouse(grip, QEvent::MouseButtonRelease);
  panel_->Tick();
  EXPECT_NE(item(panel_->AccountsTable()), header);
}

TEST_F(LeftPanelTradingTest, ARithmicSessionListsItsOwnPositionInsteadOfTheBrokers) {
  // The broker reports a long position of 2 ES, which must not show up once the Rithmic session is
  // installed.
  ConnectIbkr({Future("DU123456", 11, "ES", "ESZ6", "2", 250000)});
  SetQuote(5002, 5002.25);
  auto session = std::make_shared<test::FakeTradingSession>("R-1", core::Instruments::Get("MES"), 5,
                                                            core::SessionKind::Rithmic);
  trading_->InstallSession(session, {.ContractLabel = "MESZ6"});
  session->SetArmedAsync(true);
  // Short 1 at 5000. A short is valued at the ask, where it would be bought back: (5000 - 5002.25)
  // * 1 * 5 = -11.25. With the bid of 5002 the result would be -10.
  session->Publish({-1, 5000, 0, core::EmptyOrderList()});
  ASSERT_TRUE(RunEventsUntil([&] { return RowCount(panel_->PositionsTable()) == 2; }));
  EXPECT_EQ(RowTexts(panel_->PositionsTable(), 1),
            QStringList({"MES", "Corto", "1", "5000", "-$11.25"}));
  EXPECT_TRUE(RowButton(panel_->PositionsTable(), 1)->isEnabled());
}

TEST_F(LeftPanelTradingTest, AnIbkrSessionValuesAndClosesOnlyItsOwnInstrument) {
  // The third position belongs to another account than the session's, so the table ends up with
  // the header and two rows.
  ConnectIbkr({Future("DU123456", 11, "ES", "ESZ6", "2", 250000),
               Future("DU123456", 12, "CL", "CLF7", "-1", 70000),
               Future("DU999", 13, "NQ", "NQZ6", "3", 400000)});
  SetQuote(5005, 5005.25);
  auto session =
      std::make_shared<test::FakeTradingSession>("DU123456", core::Instruments::Get("ES"));
  trading_->InstallSession(session, {.ContractLabel = "ESZ6"});
  // Three orders that differ in what the user may do: 7 is a plain order, 8 carries the first flag
  // and is shown as protective, 9 carries the second and is shown as external.
  session->Publish({0, 0, 0,
                    std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
                        {7, core::Side::Buy, core::OrderKind::Limit, 4990, 1},
                        {8, core::Side::Sell, core::OrderKind::Stop, 4980, 2, true},
                        {9, core::Side::Sell, core::OrderKind::Limit, 5100, 1, false, true}})});
  // The header and three orders.
  ASSERT_TRUE(RunEventsUntil([&] { return RowCount(panel_->OrdersTable()) == 4; }));

  ASSERT_EQ(RowCount(panel_->AccountsTable()), 2);
  EXPECT_EQ(RowTexts(panel_->AccountsTable(), 1).mid(0, 3),
            QStringList({"IBKR  · datos", "DU123456 (paper)", "$100,000.00"}));
  core::Money::SetHidden(true);
  // The balance is masked as well, again once the table is refreshed.
  panel_->Refresh();
  EXPECT_EQ(RowTexts(panel_->AccountsTable(), 1)[2], "••••");
  core::Money::SetHidden(false);

  // Disarmed: nothing can be closed or cancelled.
  panel_->Refresh();
  ASSERT_EQ(RowCount(panel_->PositionsTable()), 3);
  // A long position is valued at the bid: (5005 - 5000) * 2 * 50 = 500. The entry price is 250000
  // / 50 = 5000.
  EXPECT_EQ(RowTexts(panel_->PositionsTable(), 1),
            QStringList({"ESZ6", "Largo", "2", "5000", "+$500.00"}));
  // The quote on the chart is for ES, so CL shows its entry price, 70000 / 1000 = 70, and a dash
  // instead of a result.
  EXPECT_EQ(RowTexts(panel_->PositionsTable(), 2), QStringList({"CLF7", "Corto", "1", "70", "—"}));
  EXPECT_FALSE(RowButton(panel_->PositionsTable(), 1)->isEnabled());
  EXPECT_FALSE(RowButton(panel_->OrdersTable(), 1)->isEnabled());

  // Arming enables closing for the session's instrument; the CL row stays disabled because this
  // session trades ES.
  session->SetArmedAsync(true);
  panel_->Refresh();
  EXPECT_TRUE(RowButton(panel_->PositionsTable(), 1)->isEnabled());
  EXPECT_FALSE(RowButton(panel_->PositionsTable(), 2)->isEnabled());
  EXPECT_EQ(RowButton(panel_->PositionsTable(), 1)->toolTip(),
            "Cierra la posición a mercado y cancela las órdenes pendientes");

  EXPECT_EQ(RowTexts(panel_->OrdersTable(), 1),
            QStringList({"ES", "Compra", "Limite", "1", "4990"}));
  EXPECT_EQ(RowButton(panel_->OrdersTable(), 1)->toolTip(), "Cancela la orden");
  // A protective order keeps its button, and the tooltip says what the order is for.
  EXPECT_EQ(RowButton(panel_->OrdersTable(), 2)->toolTip(), "Orden de protección de la posición");
  EXPECT_EQ(RowTexts(panel_->OrdersTable(), 3),
            QStringList({"ES", "Venta", "Limite", "1", "5100", "Externa"}));
  // An external order has the text "Externa" in place of a button.
  EXPECT_EQ(RowButton(panel_->OrdersTable(), 3), nullptr);

  // The click must carry the id of the order in that row, 7. The cancel is awaited through the
  // event loop.
  RowButton(panel_->OrdersTable(), 1)->click();
  ASSERT_TRUE(RunEventsUntil([&] { return !session->Cancels().empty(); }));
  EXPECT_EQ(session->Cancels(), std::vector<int32_t>{7});

  // Closed at once: the trading panel is not even shown, where a question would be asked first.
  RowButton(panel_->PositionsTable(), 1)->click();
  ASSERT_TRUE(RunEventsUntil([&] { return session->CloseAlls() == 1; }));
}

// The button a row of a table shows, if any.
QPushButton* ShownButton(QWidget* table, int row) {
  QPushButton* button = RowButton(table, row);
  // isHidden reports an explicit hide, so a button on a page that is not in front still counts as
  // shown.
  return button != nullptr && !button->isHidden() ? button : nullptr;
}

// Points the pointer at the button of a table's row and returns where it is on the screen.
QPoint AimAt(QWidget* table, int row) {
  // The table is laid out first, so the point aimed at is where the button is shown.
  QCoreApplication::processEvents();
  QPushButton* button = RowButton(table, row);
  // A row without a button gives the point (0, 0), and the pointer is not moved.
  if (button == nullptr) return {};
  // Moving the pointer is what makes the table report underMouse, on which holding the rows
  // depends.
  QTest::mouseMove(button, button->rect().center());
  return button->mapToGlobal(button->rect().center());
}

// Clicks whatever the panel shows at that point of the screen once it is laid out, as a user
// clicks what the screen shows.
void ClickAt(QWidget* panel, QPoint global) {
  // Pending layout and deletions are finished first, so that childAt sees the final arrangement
  // and not a widget about to go.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The target is looked up by position and not by row, so the click lands on whatever has taken
  // the place of the button aimed at.
  QWidget* target = panel->childAt(panel->mapFromGlobal(global));
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
}

TEST_F(LeftPanelTradingTest, RowsUnderThePointerStayWhereTheyAreUntilItLeaves) {
  // The panel has to be shown: underMouse and childAt depend on visible widgets with real
  // geometry.
  panel_->show();
  // Page 2 holds the orders table, page 1 the positions.
  panel_->Tabs()->SetCurrentIndex(2);
  auto session = std::make_shared<test::FakeTradingSession>("R-1", core::Instruments::Get("MES"), 5,
                                                            core::SessionKind::Rithmic);
  trading_->InstallSession(session, {.ContractLabel = "MESZ6"});
  session->SetArmedAsync(true);
  session->Publish({0, 0, 0,
                    std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
                        {7, core::Side::Buy, core::OrderKind::Limit, 4990, 1}})});
  ASSERT_TRUE(RunEventsUntil([&] { return RowCount(panel_->OrdersTable()) == 2; }));
  // Remembers where the cancel button of order 7 is while that order still exists.
  const QPoint aim = AimAt(panel_->OrdersTable(), 1);
  ASSERT_TRUE(panel_->OrdersTable()->underMouse());

  // The entry fills, and its stop and target come in, just before the click.
  session->Publish({1, 4990, 0,
                    std::make_shared<const std::vector<core::Order>>(std::vector<core::Order>{
                        {8, core::Side::Sell, core::OrderKind::Stop, 4985, 1, true},
                        {9, core::Side::Sell, core::OrderKind::Limit, 5000, 1}})});
  // Waits until the new stop is listed, at whatever row; the search starts at 1 to pass over the
  // header.
  ASSERT_TRUE(RunEventsUntil([&] {
    for (int row = 1; row < RowCount(panel_->OrdersTable()); ++row) {
      if (RowTexts(panel_->OrdersTable(), row).contains("Stop")) return true;
    }
    return false;
  }));
  // Had the rows moved up, this click would have cancelled order 8, the new stop.
  ClickAt(panel_.get(), aim);
  QCoreApplication::processEvents();
  EXPECT_TRUE(session->Cancels().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The filled entry keeps row 1 with its old texts, but it is disabled and its button is hidden,
  // so the click does nothing.
  QWidget* entry = panel_->OrdersTable()->layout()->itemAt(1)->widget();
  EXPECT_FALSE(entry->isEnabled());
  EXPECT_EQ(ShownButton(panel_->OrdersTable(), 1), nullptr);
  EXPECT_EQ(RowTexts(panel_->OrdersTable(), 1),
            QStringList({"MES", "Compra", "Limite", "1", "4990"}));
  // New orders are added below the held row. The columns compared are kind, quantity and price.
  EXPECT_EQ(RowTexts(panel_->OrdersTable(), 2).mid(2, 3), QStringList({"Stop", "1", "4985"}));

  // Over the positions, a position closed meanwhile keeps its row, without "Cerrar".
  panel_->Tabs()->SetCurrentIndex(1);
  ASSERT_TRUE(RunEventsUntil([&] { return RowCount(panel_->PositionsTable()) == 2; }));
  AimAt(panel_->PositionsTable(), 1);
  ASSERT_TRUE(panel_->PositionsTable()->underMouse());
  session->Publish({0, 0, 0, core::EmptyOrderList()});
  QCoreApplication::processEvents();
  // The tick forces a refresh, which would replace the row with the hint if the pointer were not
  // over the table.
  panel_->Tick();
  ASSERT_EQ(RowCount(panel_->PositionsTable()), 2);
  EXPECT_EQ(ShownButton(panel_->PositionsTable(), 1), nullptr);
  EXPECT_FALSE(panel_->PositionsTable()->layout()->itemAt(1)->widget()->isEnabled());

  // Once the pointer has left, both tables show what is there now.
  QTest::mouseMove(panel_->Tabs()->TabButton(0), QPoint(2, 2));
  // The refill is awaited, not read at once, as it follows from events after the pointer has left.
  ASSERT_TRUE(RunEventsUntil([&] {
    return RowTexts(panel_->PositionsTable(), 0) == QStringList{"Sin posiciones abiertas"};
  }));
  panel_->Tabs()->SetCurrentIndex(2);
  EXPECT_EQ(RowTexts(panel_->OrdersTable(), 0), QStringList{"Sin órdenes activas"});
}

}  // namespace
}  // namespace vc::app
