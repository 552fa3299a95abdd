/*
 * Exercises the row above the chart (symbol selector, ticker box, notice and badge) and the
 * resizable left panel. A ticker typed in the box either loads straight from the instrument
 * registry or goes through a search against a fake TWS, whose answers the tests script or send by
 * hand. The second fixture builds on the first and drives the panel's handle and tab with
 * synthetic mouse events. Tests that need IBKR must call Connect before Open, because the window
 * receives its connection and quotes pointers when it is built.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/WindowMenu.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

// Message ids under which the fake TWS files incoming requests. The request id that a reply must
// echo sits in field 1 of a contract data request but in field 0 of a matching symbols request.
constexpr int kReqContractData = 9;
constexpr int kReqMatchingSymbols = 81;

// sendEvent delivers the key before it returns, so a test can check the effect of Enter on the
// next line, and the target needs neither focus nor a visible window.
void PressEnter(QWidget* target) {
  QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Sends one mouse event to the widget at a point of its own.
void Mouse(QWidget* widget, QEvent::Type type, QPoint local) {
  // Qt reports the buttons still held after the event, so a release of the left button carries
  // none while a press or move carries the left one.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton,
                    buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class ChartWindowTopRowTest : public ::testing::Test {
 protected:
  // The window goes first because it holds raw pointers to the quotes service and the connection.
  // The quotes service was built over the connection, so it goes before the connection. QPointer
  // does not own the window, hence the explicit delete.
  ~ChartWindowTopRowTest() override {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    quotes_.reset();
    ibkr_.reset();
  }

  // Without an earlier Connect both service pointers are null and the window runs without IBKR.
  // Call it once per test, since the destructor deletes just the window held last.
  ChartWindow& Open(std::optional<core::WindowLayout> layout = std::nullopt) {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.Ibkr = ibkr_.get();
    inputs.Quotes = quotes_.get();
    inputs.Layout = std::move(layout);
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  // A connected IBKR over the fake TWS, with quotes whose favourites live in the test's folder.
  void Connect() {
    ibkr_ = std::make_unique<IbkrConnection>(std::nullopt);
    // The future yields an optional error text, so an empty result means the connection succeeded.
    QFuture<std::optional<std::string>> connected =
        ibkr_->ConnectAsync(ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), 1230, "", ""});
    ASSERT_TRUE(test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
    quotes_ = std::make_unique<QuotesService>(*ibkr_, core::FavoritesStore(FavoritesFile()));
  }

  std::string FavoritesFile() const {
    return dir_.filePath(QStringLiteral("favorites.json")).toStdString();
  }

  // Scripts the answer to later symbol searches. The samples are captured by value because the
  // handler runs when a request arrives, after this call has returned.
  void AnswerSymbols(std::vector<TwsMessages::SymbolSampleFields> samples) {
    tws_.OnRequest(kReqMatchingSymbols, [samples](const TwsRequest& request) {
      return std::vector<TwsFields>{
          TwsMessages::SymbolSamples(std::stoi(request.Fields[0]), samples)};
    });
  }

  // Reads the bare symbol in each entry's data, since the visible text also carries the
  // description, as in "ES · ...".
  static std::vector<std::string> Listed(const QComboBox* combo) {
    std::vector<std::string> symbols;
    for (int i = 0; i < combo->count(); ++i) {
      symbols.push_back(combo->itemData(i).toString().toStdString());
    }
    return symbols;
  }

  QTemporaryDir dir_;
  // Declared before the connection so that the server side is destroyed after the client that
  // talks to it.
  test::FakeTws tws_;
  std::unique_ptr<IbkrConnection> ibkr_;
  std::unique_ptr<QuotesService> quotes_;
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowTopRowTest, TheTopRowHoldsTheSelectorTheTickerTheNoticeAndTheBadgeAtTheRight) {
  ChartWindow& window = Open();
  for (QWidget* part : std::initializer_list<QWidget*>{window.TickerCombo(), window.Ticker(),
                                                       window.GammaBadge()}) {
    EXPECT_TRUE(window.TopRow()->isAncestorOf(part));
  }
  EXPECT_EQ(
      window.TickerCombo()->currentText(),
      QStringLiteral("ES · ") + QString::fromStdString(core::Instruments::Get("ES")->Description));
  EXPECT_EQ(window.Ticker()->LoadButton()->text().trimmed(), QStringLiteral("Cargar"));
  // The badge comes last, at the right end of the row.
  const QLayout* row = window.TopRow()->layout();
  EXPECT_EQ(row->indexOf(window.GammaBadge()), row->count() - 1);
}

TEST_F(ChartWindowTopRowTest, ARegisteredTickerLoadsWithoutASearchAndEmptiesTheBox) {
  ChartWindow& window = Open();
  // Spaces and lower case are deliberate: " mes " must be trimmed and upper-cased to MES before
  // the registry lookup.
  window.Ticker()->Box()->setText(QStringLiteral(" mes "));
  PressEnter(window.Ticker()->Box());
  EXPECT_EQ(window.Instrument()->Symbol, "MES");
  EXPECT_EQ(window.TickerCombo()->currentData().toString(), QStringLiteral("MES"));
  EXPECT_TRUE(window.Ticker()->Box()->text().isEmpty());
  EXPECT_TRUE(tws_.RequestsWithId(kReqMatchingSymbols).empty());
}

// Connect is not called, so there is nowhere to search. The notice shows the upper-cased ticker,
// while the box keeps the text as typed and the chart stays on ES.
TEST_F(ChartWindowTopRowTest, AnUnknownTickerWithoutIbkrOnlyTellsWhatToDo) {
  ChartWindow& window = Open();
  window.Ticker()->Box()->setText(QStringLiteral("xyz"));
  window.Ticker()->LoadButton()->click();
  EXPECT_EQ(window.NoticeText(),
            QStringLiteral("XYZ no está en la lista: conecta con IBKR para buscarlo"));
  EXPECT_EQ(window.Ticker()->Box()->text(), QStringLiteral("xyz"));
  EXPECT_EQ(window.Instrument()->Symbol, "ES");
}

TEST_F(ChartWindowTopRowTest, ATickerFoundAtIbkrIsRegisteredListedAndCharted) {
  Connect();
  ChartWindow& window = Open();
  window.Ticker()->Box()->setText(QStringLiteral("aapl"));
  PressEnter(window.Ticker()->Box());
  // Searching: the button says so and neither control takes input; a second Enter is ignored.
  EXPECT_EQ(window.Ticker()->LoadButton()->text().trimmed(), QStringLiteral("Buscando…"));
  EXPECT_FALSE(window.Ticker()->LoadButton()->isEnabled());
  EXPECT_FALSE(window.Ticker()->Box()->isEnabled());
  // Tries both ways into a second search while the first is pending, the key and the direct call.
  // The request count of 1 at the end shows that neither sent anything.
  PressEnter(window.Ticker()->Box());
  window.Ticker()->LoadTickerAsync();

  // No symbol answer has been scripted, so the search stays open until the test replies by hand.
  // That is what makes the searching state above observable.
  const std::optional<TwsRequest> asked = tws_.WaitForRequest(kReqMatchingSymbols);
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->Fields[1], "AAPL");
  // Registered before the symbol answer goes out, so that a contract request prompted by that
  // answer already finds its reply.
  tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
    const int id = std::stoi(request.Fields[1]);
    return std::vector<TwsFields>{
        TwsMessages::ContractData(
            id, {.Contract = {.Symbol = "AAPL", .SecType = "STK", .Exchange = "SMART"},
                 .MinTick = 0.01,
                 .LongName = "APPLE INC"}),
        TwsMessages::ContractDataEnd(id)};
  });
  // The answer goes to the client that asked and repeats its request id from field 0, which ties
  // it to the pending search.
  tws_.SendTo(asked->ClientId,
              TwsMessages::SymbolSamples(std::stoi(asked->Fields[0]), {{.ConId = 265598,
                                                                        .Symbol = "AAPL",
                                                                        .SecType = "STK",
                                                                        .PrimaryExch = "NASDAQ",
                                                                        .Currency = "USD"}}));

  // The load button is disabled for the length of the search, so its return to enabled marks the
  // end.
  ASSERT_TRUE(test::RunEventsUntil([&] { return window.Ticker()->LoadButton()->isEnabled(); }));
  EXPECT_EQ(window.Ticker()->LoadButton()->text().trimmed(), QStringLiteral("Cargar"));
  EXPECT_TRUE(window.Ticker()->Box()->isEnabled());
  EXPECT_TRUE(window.Ticker()->Box()->text().isEmpty());
  // The registry is reached through a static call, so this checks that the ticker was registered
  // there and not merely shown by this window.
  const core::InstrumentPtr aapl = core::Instruments::Find("AAPL");
  ASSERT_TRUE(aapl);
  EXPECT_EQ(aapl->SecType, "STK");
  EXPECT_EQ(window.Instrument()->Symbol, "AAPL");
  EXPECT_EQ(window.TickerCombo()->currentData().toString(), QStringLiteral("AAPL"));
  EXPECT_EQ(tws_.RequestsWithId(kReqMatchingSymbols).size(), 1u);
}

TEST_F(ChartWindowTopRowTest, ASearchWithoutTheExactTickerSaysIbkrDoesNotFindIt) {
  Connect();
  // XYZW begins with the searched text but is not equal to it, so it must not be accepted as a
  // match for XYZ, nor be registered as a side effect.
  AnswerSymbols({{.Symbol = "XYZW", .SecType = "STK", .PrimaryExch = "NYSE", .Currency = "USD"}});
  // Contract requests get an immediate end message with no contracts, so a lookup finishes empty
  // instead of waiting.
  tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
    return std::vector<TwsFields>{TwsMessages::ContractDataEnd(std::stoi(request.Fields[1]))};
  });
  ChartWindow& window = Open();
  window.Ticker()->Box()->setText(QStringLiteral("xyz"));
  PressEnter(window.Ticker()->Box());
  ASSERT_TRUE(test::RunEventsUntil([&] { return window.Ticker()->LoadButton()->isEnabled(); }));
  EXPECT_EQ(window.NoticeText(), QStringLiteral("IBKR no encuentra un activo con el ticker XYZ"));
  EXPECT_EQ(window.Instrument()->Symbol, "ES");
  EXPECT_FALSE(core::Instruments::Find("XYZW"));
}

TEST_F(ChartWindowTopRowTest, AFailedSearchIsToldAndTheControlsComeBack) {
  Connect();
  ChartWindow& window = Open();
  // IBKR cannot carry the eñe: the searcher refuses the text.
  window.Ticker()->Box()->setText(QStringLiteral("ñu"));
  PressEnter(window.Ticker()->Box());
  ASSERT_TRUE(test::RunEventsUntil([&] { return window.Ticker()->LoadButton()->isEnabled(); }));
  // Compares just the start of the message. The streamed text prints the whole notice if the
  // comparison fails.
  EXPECT_TRUE(
      window.NoticeText().startsWith(QStringLiteral("No se pudo buscar ÑU: IBKR no admite")))
      << window.NoticeText().toStdString();
  EXPECT_TRUE(window.Ticker()->Box()->isEnabled());
  EXPECT_EQ(window.Ticker()->LoadButton()->text().trimmed(), QStringLiteral("Cargar"));
  // A failed search leaves the text in the box, unlike a successful one, which empties it.
  EXPECT_EQ(window.Ticker()->Box()->text(), QStringLiteral("ñu"));
}

TEST_F(ChartWindowTopRowTest, TheSelectorListsTheFavouritesThenTheCurrentSymbol) {
  Connect();
  // Written through a second store on the same file, after the quotes service was built and before
  // the window opens. MNQ therefore lands behind the four defaults.
  ASSERT_TRUE(core::FavoritesStore(FavoritesFile()).AddFavorite(*core::Instruments::Get("MNQ")));
  ChartWindow& window = Open();
  // The stored list starts from the defaults, which hold ES.
  EXPECT_EQ(Listed(window.TickerCombo()),
            (std::vector<std::string>{"ES", "NQ", "GC", "CL", "MNQ"}));
  // Asks what the list would be with MBT as the current symbol. MBT is absent from the lists read
  // below, so asking does not alter the selector.
  EXPECT_EQ(window.SymbolChoices("MBT"),
            (std::vector<std::string>{"ES", "NQ", "GC", "CL", "MNQ", "MBT"}));

  // A symbol neither favourite nor current is listed until the next refresh.
  window.ShowSymbol("MCL");
  EXPECT_EQ(window.Instrument()->Symbol, "MCL");
  EXPECT_EQ(Listed(window.TickerCombo()),
            (std::vector<std::string>{"ES", "NQ", "GC", "CL", "MNQ", "MCL"}));
  // Moving on to GC, a favourite, adds nothing and leaves MCL in place, because showing a symbol
  // does not rebuild the list.
  window.ShowSymbol("GC");
  EXPECT_EQ(Listed(window.TickerCombo()),
            (std::vector<std::string>{"ES", "NQ", "GC", "CL", "MNQ", "MCL"}));
  // The refresh rebuilds the list from the favourites plus the current symbol. GC is already a
  // favourite, so it is not repeated, MCL drops out, and the selection stays on GC.
  window.RefreshSymbolChoices();
  EXPECT_EQ(Listed(window.TickerCombo()),
            (std::vector<std::string>{"ES", "NQ", "GC", "CL", "MNQ"}));
  EXPECT_EQ(window.TickerCombo()->currentData().toString(), QStringLiteral("GC"));

  // Choosing in the selector moves the window.
  window.TickerCombo()->setCurrentIndex(1);
  EXPECT_EQ(window.Instrument()->Symbol, "NQ");
}

// An unknown symbol must leave the instrument, the entries and the selection as they were, with no
// half-made switch.
TEST_F(ChartWindowTopRowTest, ShowingAnUnregisteredSymbolChangesNothing) {
  ChartWindow& window = Open();
  const std::vector<std::string> before = Listed(window.TickerCombo());
  window.ShowSymbol("NOPE");
  EXPECT_EQ(window.Instrument()->Symbol, "ES");
  EXPECT_EQ(Listed(window.TickerCombo()), before);
  EXPECT_EQ(window.TickerCombo()->currentData().toString(), QStringLiteral("ES"));
}

TEST_F(ChartWindowTopRowTest, IbkrWinsOverRithmicAsTheCurrentSource) {
  ChartWindow& window = Open();
  EXPECT_EQ(window.CurrentSource(), core::ChartSource::Simulated);
  window.SetUseRithmic(true);
  EXPECT_EQ(window.CurrentSource(), core::ChartSource::Rithmic);
  // Rithmic is still switched on here, so both flags are set and the result shows which one takes
  // precedence.
  window.SetUseIbkr(true);
  EXPECT_EQ(window.CurrentSource(), core::ChartSource::Ibkr);
  // Back to the simulated source before the window closes its feeds.
  window.SetUseIbkr(false);
  window.SetUseRithmic(false);
}

// Adds a plain widget docked as the left panel, in a window that is shown and laid out so that
// real widths can be measured.
class ChartWindowLeftPanelTest : public ChartWindowTopRowTest {
 protected:
  ChartWindow& OpenWithPanel(std::optional<core::WindowLayout> layout = std::nullopt) {
    ChartWindow& window = Open(std::move(layout));
    panel_ = new QWidget;
    window.DockLeftPanel(panel_);
    // Wide enough for the widest panel beside charts of their least width.
    window.resize(1800, 800);
    window.show();
    // Lets the show and resize take effect first, since the drags below depend on the handle's
    // actual position.
    QApplication::processEvents();
    return window;
  }

  // Drags the handle so that the pointer ends at x in the window.
  void DragHandleTo(ChartWindow& window, int x) {
    LeftPanelHandle* handle = window.LeftChrome()->Handle();
    const QPoint start(2, 10);
    Mouse(handle, QEvent::MouseButtonPress, start);
    // Mouse events carry points local to the widget, so the window x is converted while the handle
    // is still where it was pressed. Keeping the y of the press makes the drag purely horizontal.
    const QPoint target = handle->mapFrom(&window, QPoint(x, handle->mapTo(&window, start).y()));
    Mouse(handle, QEvent::MouseMove, target);
    Mouse(handle, QEvent::MouseButtonRelease, target);
    // The row's layout gives the panel its new width.
    QApplication::processEvents();
  }

  QWidget* panel_ = nullptr;
};

TEST_F(ChartWindowLeftPanelTest, DraggingTheHandleSetsTheWidthWithin300And1000) {
  ChartWindow& window = OpenWithPanel();
  // The pointer's x in the window becomes the panel width: 450 is kept, 20 is raised to the
  // minimum of 300 and 1500 is cut to the maximum of 1000.
  DragHandleTo(window, 450);
  EXPECT_EQ(panel_->width(), 450);
  DragHandleTo(window, 20);
  EXPECT_EQ(panel_->width(), 300);
  DragHandleTo(window, 1500);
  EXPECT_EQ(panel_->width(), 1000);
  EXPECT_FALSE(window.LeftChrome()->Handle()->Dragging());
  // The layout to be saved holds the clamped 1000, not the 1500 the pointer reached.
  EXPECT_EQ(window.CaptureLayout().LeftPanelWidth, 1000);
}

TEST_F(ChartWindowLeftPanelTest, ADoublePressHidesThePanelAndTheTabShowsTheWayBack) {
  ChartWindow& window = OpenWithPanel();
  LeftPanelTab* tab = window.LeftChrome()->Tab();
  EXPECT_EQ(tab->Arrow()->text(), QStringLiteral("‹"));
  EXPECT_EQ(tab->toolTip(), QStringLiteral("Ocultar el panel izquierdo (Z)"));

  LeftPanelHandle* handle = window.LeftChrome()->Handle();
  // Qt delivers a double click as press, release, double-click, release. Replaying all four also
  // covers the first press, which on this handle can begin a drag.
  Mouse(handle, QEvent::MouseButtonPress, QPoint(2, 10));
  Mouse(handle, QEvent::MouseButtonRelease, QPoint(2, 10));
  Mouse(handle, QEvent::MouseButtonDblClick, QPoint(2, 10));
  Mouse(handle, QEvent::MouseButtonRelease, QPoint(2, 10));
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_TRUE(handle->isHidden());
  EXPECT_TRUE(tab->isVisible());
  EXPECT_EQ(tab->Arrow()->text(), QStringLiteral("›"));
  EXPECT_EQ(tab->toolTip(), QStringLiteral("Mostrar el panel izquierdo (Z)"));
  EXPECT_FALSE(window.CaptureLayout().LeftPanelVisible);

  // The press alone brings the panel back; no release is sent.
  Mouse(tab, QEvent::MouseButtonPress, QPoint(5, 30));
  EXPECT_TRUE(window.LeftPanelVisible());
  EXPECT_EQ(tab->Arrow()->text(), QStringLiteral("‹"));
}

TEST_F(ChartWindowLeftPanelTest, ASavedLayoutGivesTheVisibilityAndTheClampedWidth) {
  core::WindowLayout layout;
  layout.Symbol = "ES";
  layout.TimeframeCode = "M5";
  layout.Width = 1600;
  layout.Height = 800;
  layout.LeftPanelVisible = false;
  // Above the maximum of 1000. The width is clamped even while the panel is hidden, is captured
  // again as 1000, and applies once the panel is shown.
  layout.LeftPanelWidth = 1200;
  ChartWindow& window = OpenWithPanel(layout);
  EXPECT_FALSE(window.LeftPanelVisible());
  EXPECT_EQ(window.LeftChrome()->Tab()->Arrow()->text(), QStringLiteral("›"));
  EXPECT_EQ(window.LeftChrome()->Width(), 1000);
  EXPECT_EQ(window.CaptureLayout().LeftPanelWidth, 1000);
  window.SetLeftPanelVisible(true);
  QApplication::processEvents();
  EXPECT_EQ(panel_->width(), 1000);
}

TEST_F(ChartWindowLeftPanelTest, TheViewMenuOffersThePanelOnceDockedWithItsCheckMark) {
  ChartWindow& window = Open();
  // Emits aboutToShow by hand, as opening the menu would, so that the texts read afterwards
  // reflect the current state.
  const auto opened_view = [&window] {
    emit window.Menu()->ViewMenu()->aboutToShow();
    QStringList texts;
    for (const QAction* action : window.Menu()->ViewMenu()->actions()) {
      texts.push_back(action->text());
    }
    return texts;
  };
  // Joining the texts gives a substring search, so no form of the entry can slip through. The
  // checks below use the list's own contains, which must match a whole entry, with its check mark
  // and the key after the tab.
  EXPECT_FALSE(opened_view().join(u'|').contains(QStringLiteral("Panel izquierdo")));
  panel_ = new QWidget;
  window.DockLeftPanel(panel_);
  EXPECT_TRUE(opened_view().contains(QStringLiteral("Panel izquierdo   ✓\tZ")));
  // Relies on the panel's entry being the first in the view menu once a panel is docked.
  window.Menu()->ViewMenu()->actions().front()->trigger();
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_TRUE(opened_view().contains(QStringLiteral("Panel izquierdo\tZ")));
}

}  // namespace
}  // namespace vc::app
