/*
 * Drives the whole left panel with real services: an alert log, a trade journal, an unconnected
 * IBKR connection and a macro calendar fed by a local server. The tests change a service, let the
 * event loop deliver its notification and read the texts of the table concerned. The clock is
 * fixed at kNow and the time zone at UTC, so the times in the tables are known. Since replaced
 * rows are deleted later by the event loop, deferred deletes are sent before reading labels. The
 * last test checks the reverse: a panel taken out of its window must ignore the same changes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/MacroEventDialog.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/panels/left/LeftPanelTables.h"
#include "VelmorinCharts.App/quotes/QuotesTab.h"
#include "core/app/AlertLog.h"
#include "core/journal/TradeJournal.h"
#include "core/util/OfflineSwitch.h"
#include "support/FutureWait.h"
#include "support/LocalHttpServer.h"
#include "support/TimeZoneGuard.h"

namespace vc::app {
namespace {

using test::RunEventsUntil;

// In UTC the CPI release is at 13:30 and the ZEW one at 10:00, so they fall on either side of
// kNow. They also differ in country and impact, and the ZEW entry has no forecast or previous
// value.
constexpr const char* kFeed = R"([
  {"title":"Core CPI m/m","country":"USD","date":"2026-12-15T08:30:00-05:00","impact":"High",
   "forecast":"0.3%","previous":"0.2%"},
  {"title":"German ZEW Economic Sentiment","country":"EUR","date":"2026-12-15T11:00:00+01:00",
   "impact":"Medium"}
])";
// 2026-12-15 12:00 UTC: the ZEW release has passed, the CPI one has not.
constexpr double kNow = 1797336000.0;

// The texts of the labels of a table, in order, once the rows of earlier refills are gone.
QStringList Texts(QWidget* table) {
  // Until their deferred delete runs, replaced rows can still be children of the table, and
  // findChildren would return their labels too.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList texts;
  for (const QLabel* label : table->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// A left-button double press in the middle of the widget.
void DoublePress(QWidget* widget) {
  const QPoint middle = widget->rect().center();
  QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(middle),
                    QPointF(widget->mapToGlobal(middle)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

class LeftPanelTest : public testing::Test {
 protected:
  LeftPanelTest() : zone_("UTC") {
    // A setting inherited from the environment is removed before the services are built, as the
    // tests need the requests to the local server to be made.
    qunsetenv(core::OfflineSwitch::Variable);
    // The panel's first download therefore fails. Tests that wait for LastError() use this to know
    // that it has ended.
    server_.Answer("/calendar.json", {.Status = 404});
    macro_ = std::make_unique<MacroCalendarService>(
        MacroCalendarSettings{.FeedUrl = server_.Url("/calendar.json")});
    quotes_ = std::make_unique<QuotesService>(
        ibkr_, core::FavoritesStore(dir_.filePath("favorites.json").toStdString()));
  }

  LeftPanel& Build() {
    // Kept out of the constructor so that a test can change the services before the panel opens.
    // The panel is owned by the fixture, and the returned reference is good until the next Build
    // or the end of the test.
    panel_ = std::make_unique<LeftPanel>(LeftPanelInputs{.Ibkr = &ibkr_,
                                                         .Alerts = &alerts_,
                                                         .Quotes = quotes_.get(),
                                                         .Journal = &journal_,
                                                         .Macro = macro_.get(),
                                                         .Now = [this] { return now_; }});
    return *panel_;
  }

  // Loads the feed, or fails to when the server answers an error.
  void RefreshCalendar() {
    const QFuture<void> refresh = macro_->RefreshAsync();
    ASSERT_TRUE(RunEventsUntil([&] { return refresh.isFinished(); }));
    // The future may finish before the panel has handled the notifications queued for it; this
    // delivers them.
    QCoreApplication::processEvents();
  }

  // Runs the events posted so far and those they post in turn, such as a refresh a queued
  // notification posts.
  void Settle() {
    // Shared with the queued calls, because one may still run after a wait that timed out has left
    // this function.
    auto settled = std::make_shared<bool>(false);
    // Two queued calls in a row: the first runs after the events already posted, and the second is
    // posted behind whatever those events posted in turn. One call alone would end the wait before
    // such a follow-up refresh.
    QMetaObject::invokeMethod(
        qApp,
        [settled] {
          QMetaObject::invokeMethod(qApp, [settled] { *settled = true; }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(RunEventsUntil([&] { return *settled; }));
  }

  // One round trip closed at the time.
  void CloseTrade(double time, double exit_price) {
    // One contract bought at 100 ten seconds before the time, then sold at exit_price. With 50 a
    // point, an exit at 102 gains (102 - 100) * 50 = 100 and one at 99 loses 50.
    journal_.RecordFill("ES", "ESZ6", 0.25, 50, false, true, 1, 100, time - 10, "", "");
    journal_.RecordFill("ES", "ESZ6", 0.25, 50, false, false, 1, exit_price, time, "", "");
  }

  // First, so the other members are built and destroyed under UTC.
  test::TimeZoneGuard zone_;
  QTemporaryDir dir_;
  test::LocalHttpServer server_;
  IbkrConnection ibkr_{std::nullopt};
  core::AlertLog alerts_;
  core::TradeJournal journal_{std::nullopt};
  std::unique_ptr<MacroCalendarService> macro_;
  std::unique_ptr<QuotesService> quotes_;
  double now_ = kNow;
  // Last, so it is destroyed first, before the services it points to.
  std::unique_ptr<LeftPanel> panel_;
};

TEST_F(LeftPanelTest, WithoutConnectionsOrSessionTheTablesShowTheirHints) {
  LeftPanel& panel = Build();
  QStringList titles;
  for (int i = 0; i < panel.Tabs()->Count(); ++i) titles << panel.Tabs()->TabButton(i)->text();
  EXPECT_EQ(titles, QStringList({"Cuentas", "Posiciones", "Órdenes", "Trades", "Alertas",
                                 "Estrategias", "Grupos"}));
  EXPECT_EQ(panel.Tabs()->CurrentIndex(), 0);
  EXPECT_EQ(Texts(panel.AccountsTable()), QStringList{"Sin conexiones activas"});
  EXPECT_EQ(Texts(panel.OrdersTable()), QStringList{"Sin órdenes activas"});
  EXPECT_EQ(Texts(panel.TradesTable()),
            QStringList{"Sin trades cerrados desde que se abrió VelmorinCharts"});
  EXPECT_EQ(Texts(panel.AlertsTable()), QStringList{"Sin alertas"});
  EXPECT_EQ(panel.StrategiesArea()->widget(), nullptr);
  auto* groups = new QLabel("grupos");
  // The label has no parent of its own; as the widget of a QScrollArea it is deleted with the
  // area.
  panel.SetGroupsContent(groups);
  EXPECT_EQ(panel.GroupsArea()->widget(), groups);
}

// At the panel's narrowest every text of the watch list can still be read: what does not fit
// the width is reached by scrolling sideways.
TEST_F(LeftPanelTest, AtItsNarrowestTheWatchListScrollsToWhatDoesNotFit) {
  LeftPanel& panel = Build();
  panel.resize(300, 700);
  panel.show();
  QScrollArea* quotes = nullptr;
  // The watch list's scroll area is recognised by the type of the widget inside it, since the
  // panel has several such areas.
  for (QScrollArea* area : panel.findChildren<QScrollArea*>()) {
    if (qobject_cast<QuotesTab*>(area->widget())) quotes = area;
  }
  ASSERT_NE(quotes, nullptr);
  ASSERT_TRUE(RunEventsUntil([&] { return quotes->isVisible(); }));
  // Being visible is not enough for the positions below: pending layout events have to run first.
  QCoreApplication::processEvents();
  const int width = quotes->viewport()->width();
  // Counts the labels that do not fit. At 0 the check on the scroll bar would never have run, and
  // the test would pass without having tested it.
  int cut = 0;
  for (const QLabel* label : quotes->widget()->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(quotes->widget())) continue;
    const int left = label->mapTo(quotes->viewport(), QPoint()).x();
    // Fits if both edges are inside the viewport. With 280 of width, a label at 250 that is 40
    // wide ends at 290 and counts as cut.
    if (left >= 0 && left + label->width() <= width) continue;
    ++cut;
    EXPECT_TRUE(quotes->horizontalScrollBar()->isVisible()) << label->text().toStdString();
  }
  EXPECT_GT(cut, 0) << "the watch list fits 300 px: nothing to scroll to";
}

TEST_F(LeftPanelTest, AlertsFollowTheLogAndTheButtonClearsIt) {
  LeftPanel& panel = Build();
  alerts_.Record("ES", "Precio cruza 6000", QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5)));
  // The hint is a single text, so more than one means that the header and the alert have replaced
  // it.
  ASSERT_TRUE(RunEventsUntil([&] { return Texts(panel.AlertsTable()).size() > 1; }));
  EXPECT_EQ(Texts(panel.AlertsTable()),
            QStringList({"Hora", "Activo", "Alerta", "09:30:05", "ES", "Precio cruza 6000"}));
  for (QPushButton* button : panel.findChildren<QPushButton*>()) {
    if (button->text().contains("Limpiar alertas")) button->click();
  }
  EXPECT_TRUE(alerts_.Entries().empty());
}

TEST_F(LeftPanelTest, OnlyTradesClosedSinceOpeningAreListedAndAtMost200) {
  // Closed a minute before the panel opens, so it must stay out of the list although the journal
  // has it.
  CloseTrade(kNow - 60, 101);
  LeftPanel& panel = Build();
  panel.Refresh();
  EXPECT_EQ(Texts(panel.TradesTable()),
            QStringList{"Sin trades cerrados desde que se abrió VelmorinCharts"});
  // Round trips close 20 seconds apart and last 10, so they never overlap. Every fifth one loses:
  // 50 of 250, which leaves 200 winners, or 80 %.
  for (int i = 0; i < 250; ++i) CloseTrade(kNow + 100 + 20 * i, i % 5 == 0 ? 99 : 102);
  panel.Refresh();
  const QStringList summary = Texts(panel.TradesSummary());
  ASSERT_EQ(summary.size(), 3);
  // The summary counts all 250 trades, although the table stops at 200 rows.
  EXPECT_EQ(summary[0], "250 trades");
  EXPECT_EQ(summary[1], "Acierto 80 %");
  // One header and the 200 newest rows.
  EXPECT_EQ(panel.TradesTable()->layout()->count(), 201);
  const QStringList cells = Texts(panel.TradesTable());
  // Skips the six column titles to read the newest trade, i = 249: 100 + 20 * 249 = 5080 seconds
  // after 12:00:00 is 13:24:40. As 249 % 5 is 4, it closed at 102.
  EXPECT_EQ(cells.mid(6, 6),
            QStringList({"13:24:40", "ESZ6", "Largo 1", "100", "102", "+$100.00"}));
}

TEST_F(LeftPanelTest, MacroSectionShowsItsHintsAndFollowsItsFilters) {
  LeftPanel& panel = Build();
  LeftPanelMacroSection* macro = panel.Macro();
  EXPECT_EQ(Texts(macro->Table()), QStringList{"Descargando el calendario…"});
  // Nothing has asked for a refresh here, so the panel itself started this download, which ends
  // with the 404.
  ASSERT_TRUE(RunEventsUntil([&] { return macro_->LastError().has_value(); }));
  ASSERT_EQ(Texts(macro->Table()).size(), 1);
  EXPECT_TRUE(Texts(macro->Table())[0].startsWith("No se pudo descargar el calendario: "));

  server_.Answer("/calendar.json", {.Body = kFeed});
  RefreshCalendar();
  // The ZEW release is already past and past events are hidden, so one event is left. The
  // weekday's name comes from the system locale, so the expected text is built the same way.
  EXPECT_EQ(Texts(macro->Table()),
            QStringList({"Hora", "Divisa", "Evento", "Prev. / Ant.",
                         QLocale::system().toString(QDateTime(QDate(2026, 12, 15), QTime(13, 30)),
                                                    "ddd HH:mm"),
                         "USD", "Core CPI m/m", "0.3% / 0.2%"}));

  QSignalSpy past(&panel, &LeftPanel::ShowPastChanged);
  macro->ShowPastBox()->click();
  EXPECT_EQ(past.count(), 1);
  EXPECT_EQ(past.at(0).at(0).toBool(), true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QLayout* rows = macro->Table()->layout();
  // The header and both events, in order of time: row 1 is the past one, faded, and row 2 the
  // coming one, without an effect.
  ASSERT_EQ(rows->count(), 3);
  auto* faded = qobject_cast<QGraphicsOpacityEffect*>(rows->itemAt(1)->widget()->graphicsEffect());
  ASSERT_NE(faded, nullptr);
  EXPECT_DOUBLE_EQ(faded->opacity(), 0.6);
  EXPECT_EQ(rows->itemAt(2)->widget()->graphicsEffect(), nullptr);

  // Set from outside: the present value changes nothing, a new one refills without an event.
  QSignalSpy united(&panel, &LeftPanel::UnitedStatesOnlyChanged);
  // Kept to tell a refill from none: refilling builds new row widgets, so the same pointer means
  // that the rows were left alone.
  QWidget* before = rows->itemAt(1)->widget();
  panel.SetShowPast(true);
  EXPECT_EQ(rows->itemAt(1)->widget(), before);
  panel.SetUnitedStatesOnly(true);
  EXPECT_EQ(united.count(), 0);
  EXPECT_TRUE(macro->UnitedStatesBox()->isChecked());
  // The header and the CPI row. Replaced rows leave the layout at once, so the count is right
  // before their deferred delete runs.
  EXPECT_EQ(rows->count(), 2);

  // A failure after a good download differs from one before it: the events already loaded stay,
  // below a line saying that they are not up to date.
  server_.Answer("/calendar.json", {.Status = 500});
  RefreshCalendar();
  ASSERT_FALSE(Texts(macro->Table()).isEmpty());
  EXPECT_TRUE(Texts(macro->Table())[0].startsWith("Calendario sin actualizar: "));
  EXPECT_TRUE(Texts(macro->Table()).contains("Core CPI m/m"));
}

TEST_F(LeftPanelTest, TheMacroTableRefillsEvery30TicksUnlessItIsBeingDragged) {
  LeftPanel& panel = Build();
  server_.Answer("/calendar.json", {.Body = kFeed});
  RefreshCalendar();
  // Created after the refresh, so the fill made by loading the feed is not counted.
  QSignalSpy filled(panel.Macro(), &LeftPanelMacroSection::Filled);
  // The event loop does not run between these calls, so the panel's own timer cannot add ticks.
  // The 30th fills the table and sets the count back to 0.
  for (int i = 0; i < 29; ++i) panel.Tick();
  EXPECT_EQ(filled.count(), 0);
  panel.Tick();
  EXPECT_EQ(filled.count(), 1);
  EXPECT_EQ(panel.TickCount(), 0);

  QLayout* rows = panel.Macro()->Table()->layout();
  QWidget* header = rows->itemAt(0)->widget();
  // A refill would replace the header, and with it the grip being dragged, so FillCalendar must
  // leave the rows as they are until the drag ends.
  panel.Macro()->Widths().SetDragging(true);
  panel.Macro()->FillCalendar();
  EXPECT_EQ(rows->itemAt(0)->widget(), header);
}

TEST_F(LeftPanelTest, DoublePressingAnEventOpensItsDialogOverThePanelsWindow) {
  LeftPanel& panel = Build();
  // Lets the panel's own first download end, so that its failure does not mix with the refresh
  // below.
  ASSERT_TRUE(RunEventsUntil([&] { return macro_->LastError().has_value(); }));
  server_.Answer("/calendar.json", {.Body = kFeed});
  RefreshCalendar();
  panel.SetShowPast(true);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QLayout* rows = panel.Macro()->Table()->layout();
  ASSERT_EQ(rows->count(), 3);

  // A dialog that ran its own event loop inside the double press would be closed here, before
  // the press returns.
  QTimer closer;
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  closer.start(0);
  // Row 0 is the header, which belongs to no event, so the press must open nothing.
  DoublePress(rows->itemAt(0)->widget());
  EXPECT_TRUE(panel.findChildren<MacroEventDialog*>().isEmpty());
  DoublePress(rows->itemAt(2)->widget());
  // Stopped before the event loop runs again; otherwise the timer would close the dialog that is
  // checked next.
  closer.stop();

  const QList<MacroEventDialog*> dialogs = panel.findChildren<MacroEventDialog*>();
  ASSERT_EQ(dialogs.size(), 1);
  // Becomes null when the dialog is deleted, which the last check relies on.
  QPointer<MacroEventDialog> dialog = dialogs[0];
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(dialog->windowTitle(), "Core CPI m/m");
  EXPECT_EQ(dialog->Lines()[0]->text(), "Previsión / anterior: 0.3% / 0.2%");

  // The refill that replaces the rows leaves the dialog open; closing it discards it.
  panel.Macro()->FillCalendar();
  // Deletes the row that was pressed. A dialog owned by that row would go with it here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  dialog->CloseButton()->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(LeftPanelTest, LeavingTheWindowStopsTheClockAndEverySubscription) {
  LeftPanel& panel = Build();
  ASSERT_TRUE(RunEventsUntil([&] { return macro_->LastError().has_value(); }));
  // The failure is known before the panel has shown it, so the texts are copied once the table has
  // settled.
  Settle();
  const QStringList calendar = Texts(panel.Macro()->Table());
  QWidget window;
  panel.setParent(&window);
  EXPECT_TRUE(panel.Timer().isActive());
  // Taken out again before the window goes out of scope: a window deletes its children, and this
  // one belongs to the fixture.
  panel.setParent(nullptr);
  EXPECT_FALSE(panel.Timer().isActive());

  QSignalSpy filled(panel.Macro(), &LeftPanelMacroSection::Filled);
  alerts_.Record("ES", "Precio cruza 6000", QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5)));
  // There is no change to wait for when nothing should happen, so the queue is emptied instead; a
  // refresh still subscribed would have run by then.
  Settle();
  EXPECT_EQ(Texts(panel.AlertsTable()), QStringList{"Sin alertas"});
  const QStringList no_trades{"Sin trades cerrados desde que se abrió VelmorinCharts"};
  // Closed after the panel opened, so any refresh of the trades would list it.
  CloseTrade(kNow + 60, 101);
  Settle();
  EXPECT_EQ(Texts(panel.TradesTable()), no_trades);
  // With the trade in the journal, a refresh for the connection would list it.
  ibkr_.Disconnect();
  Settle();
  EXPECT_EQ(Texts(panel.TradesTable()), no_trades);
  server_.Answer("/calendar.json", {.Body = kFeed});
  RefreshCalendar();
  Settle();
  // The service has loaded the feed, yet the table was neither filled again nor changed from the
  // texts copied at the start.
  EXPECT_EQ(filled.count(), 0);
  EXPECT_EQ(Texts(panel.Macro()->Table()), calendar);
}

}  // namespace
}  // namespace vc::app
