/*
 * Opens a GreeksWindow on an OptionsGreeksService fed by a fake TWS and checks the texts, colours,
 * selector and saved placement of the window. Positions go into the fake account first, then IBKR
 * is connected and the window opened; the tests run the event loop until the service holds the
 * expected positions and then read the labels out of the grids by object name. Figures are
 * compared as Spanish text, so the locale guard of the fixture has to be in force. The placement
 * tests need no IBKR and work on a JSON file in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/options/GreeksStateJson.h"
#include "VelmorinCharts.App/options/GreeksWindow.h"
#include "VelmorinCharts.App/options/OptionsGreeksService.h"
#include "core/util/AtomicFile.h"
#include "support/CapturedLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/LocaleGuard.h"
#include "support/TwsOptionPositions.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using test::ModelGreeks;
using test::TwsOptionPositions;
using Rows = std::vector<std::vector<std::string>>;
using Colours = std::vector<QColor>;

constexpr int kFeedClient = 1233;
// QColor ignores the alpha byte of a QRgb, so these are opaque and compare equal to the opaque
// text colours of a palette.
const QColor kGreen{QRgb{0x26a69a}};
const QColor kRed{QRgb{0xef5350}};
const QColor kWhite{QRgb{0xffffff}};
const std::string kHidden = "\u2022\u2022\u2022\u2022";

// Null when the window has no child of that name, which is how a table that was not built reads as
// no rows. The cast is unchecked, so the named widget has to be laid out by a QGridLayout.
const QGridLayout* GridOf(const QWidget& window, const char* name) {
  const auto* table = window.findChild<QWidget*>(QString::fromLatin1(name));
  return table ? static_cast<const QGridLayout*>(table->layout()) : nullptr;
}

QLabel* CellOf(const QGridLayout& grid, int row, int column) {
  const QLayoutItem* item = grid.itemAtPosition(row, column);
  return item ? static_cast<QLabel*>(item->widget()) : nullptr;
}

// The texts of a table of the window, row by row.
Rows TableOf(const QWidget& window, const char* name) {
  const QGridLayout* grid = GridOf(window, name);
  if (!grid) return {};
  Rows rows(static_cast<size_t>(grid->rowCount()));
  for (int row = 0; row < grid->rowCount(); ++row) {
    for (int column = 0; column < grid->columnCount(); ++column) {
      // Empty grid positions are skipped, not added as empty texts, so an index into a row equals
      // the grid column only while no earlier cell is missing.
      if (QLabel* cell = CellOf(*grid, row, column)) {
        rows[row].push_back(cell->text().toStdString());
      }
    }
  }
  return rows;
}

// The text colours of one row of a table.
Colours ColoursOf(const QWidget& window, const char* name, int row) {
  const QGridLayout* grid = GridOf(window, name);
  Colours colours;
  for (int column = 0; grid && column < grid->columnCount(); ++column) {
    if (QLabel* cell = CellOf(*grid, row, column)) {
      // A colour given by a style sheet reaches the palette only when the widget is polished, so
      // reading it earlier could return the default colour.
      cell->ensurePolished();
      colours.push_back(cell->palette().color(QPalette::WindowText));
    }
  }
  return colours;
}

std::vector<std::string> ItemsOf(const QComboBox& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
  return items;
}

// The two sets differ in each greek and in price, so a figure taken from the wrong position or
// summed twice changes the expected text.
const ModelGreeks kSpxGreeks{.ImpliedVolatility = 0.2,
                             .Delta = 0.5,
                             .OptionPrice = 20,
                             .Gamma = 0.01,
                             .Vega = 3,
                             .Theta = -1.5,
                             .UnderlyingPrice = 5000};
const ModelGreeks kNdxGreeks{.ImpliedVolatility = 0.3,
                             .Delta = 0.4,
                             .OptionPrice = 10,
                             .Gamma = 0.002,
                             .Vega = 2,
                             .Theta = -1,
                             .UnderlyingPrice = 20000};

// Holds the fake TWS, the account, the main connection, the service and the window, declared in
// the order they depend on each other. A test chooses how much of the chain to start: Open alone,
// or OpenWithPositions.
class GreeksWindowTest : public testing::Test {
 protected:
  GreeksWindowTest() { service_ = std::make_unique<OptionsGreeksService>(connection_, 20ms); }

  // The window refers to the service and the service to the connection, so they go in that order.
  // The pool is drained while the fake is still alive, and the privacy switch is global, so it is
  // put back for the next test.
  ~GreeksWindowTest() override {
    window_.reset();
    service_.reset();
    connection_.Dispose();
    QThreadPool::globalInstance()->waitForDone();
    AmountPrivacy::Set(false);
  }

  std::string DataFolder() const { return dir_.path().toStdString(); }
  std::string StatePath() const {
    return dir_.filePath(QStringLiteral("greeks_window.json")).toStdString();
  }

  // Two SPX options, one of them without greeks, and a short NDX call; IBKR connected and the
  // window open once all are read.
  void OpenWithPositions() {
    // Added out of display order, the 5000 strike before the 50.5 one, so the tables have to sort
    // them by underlying and strike.
    account_.Add(TwsOptionPositions::Option(701, "NDX", "20260116", 20000, "C"), "-1", kNdxGreeks);
    account_.Add(TwsOptionPositions::Option(601, "SPX", "20260320", 5000, "C"), "2", kSpxGreeks);
    account_.Add(TwsOptionPositions::Option(602, "SPX", "20260320", 50.5, "C"), "1");
    ConnectIbkr();
    Open();
    ASSERT_TRUE(WaitForPositions(3, 2));
  }
  void ConnectIbkr() {
    QFuture<std::optional<std::string>> connected = connection_.ConnectAsync(
        ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), 1230, "", "CME"});
    ASSERT_TRUE(test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
  }
  void Open() {
    window_ = std::make_unique<GreeksWindow>(*service_, DataFolder());
    window_->show();
  }
  // Waits for both counts at once, because a position can be there before its greeks are.
  bool WaitForPositions(size_t count, size_t with_greeks) {
    return test::RunEventsUntil([&] {
      const std::vector<core::OptionPosition>& positions = service_->Positions();
      const auto priced = std::count_if(positions.begin(), positions.end(),
                                        [](const auto& p) { return p.Greeks.has_value(); });
      return positions.size() == count && static_cast<size_t>(priced) == with_greeks;
    });
  }
  QComboBox& Selector() const {
    return *window_->findChild<QComboBox*>(QStringLiteral("UnderlyingSelector"));
  }
  std::string Status() const {
    return window_->findChild<QLabel*>(QStringLiteral("StatusText"))->text().toStdString();
  }

  test::LocaleGuard spanish_{QLocale(QLocale::Spanish, QLocale::Spain)};
  test::CapturedLog log_;
  QTemporaryDir dir_;
  test::FakeTws tws_;
  TwsOptionPositions account_{tws_};
  IbkrConnection connection_{std::nullopt};
  std::unique_ptr<OptionsGreeksService> service_;
  std::unique_ptr<GreeksWindow> window_;
};

TEST_F(GreeksWindowTest, ShowsTheExposureTheScenariosAndThePositions) {
  OpenWithPositions();
  EXPECT_EQ(window_->windowTitle(), "Griegas de opciones");
  // The figures are quantity times greek times 100. For SPX, 2 x 0.5 x 100 gives 100 delta units,
  // and times 5000 gives 500.000; gamma is 2 x 0.01 x 100 = 2, and 2 x 5000 x 50 (1 % of the
  // price) is again 500.000. The second column counts positions, not contracts: SPX shows 2
  // although its quantities add up to 3.
  EXPECT_EQ(TableOf(*window_, "ExposureTable"),
            (Rows{{"Subyacente", "Pos.", "Δ unid.", "Δ $", "Γ unid.", "Γ $ (1 %)", "Vega",
                   "Theta/día", "Valor"},
                  {"NDX", "1", "-40,0", "-800.000", "-0,2", "-800.000", "-200", "+100", "-1.000"},
                  // Only the priced SPX option counts in the totals.
                  {"SPX (1 sin datos)", "2", "+100,0", "+500.000", "+2,0", "+500.000", "+600",
                   "-300", "+4.000"}}));
  // Only delta, vega and theta are coloured by sign; gamma and value stay white although they are
  // positive here.
  EXPECT_EQ(ColoursOf(*window_, "ExposureTable", 2),
            (Colours{kWhite, kWhite, kGreen, kGreen, kWhite, kWhite, kGreen, kRed, kWhite}));

  const Rows scenarios = TableOf(*window_, "ScenarioTable");
  // One header row and nine moves, which puts the unmoved price in row 5, the row the other tests
  // read too.
  ASSERT_EQ(scenarios.size(), 10u);
  EXPECT_EQ(scenarios[0],
            (std::vector<std::string>{"Subyacente", "Vol. \u22125", "Vol. 0", "Vol. +5"}));
  std::vector<std::string> moves;
  for (size_t row = 1; row < scenarios.size(); ++row) moves.push_back(scenarios[row][0]);
  EXPECT_EQ(moves, (std::vector<std::string>{"-5 %", "-3 %", "-2 %", "-1 %", "0 %", "+1 %", "+2 %",
                                             "+3 %", "+5 %"}));
  // Vega sums to 400: five points are 2000 either way.
  EXPECT_EQ(scenarios[5], (std::vector<std::string>{"0 %", "-2.000", "0", "+2.000"}));
  EXPECT_EQ(ColoursOf(*window_, "ScenarioTable", 5), (Colours{kWhite, kRed, kWhite, kGreen}));

  EXPECT_EQ(TableOf(*window_, "PositionsTable"),
            (Rows{{"Subyacente", "Contrato", "Cant.", "Delta", "Gamma", "Vega", "Theta", "IV",
                   "Precio sub."},
                  {"NDX", "Call 20000 16/01/26", "-1", "0,400", "0,0020", "2,000", "-1,000",
                   "30,0 %", "20000"},
                  {"SPX", "Call 50,5 20/03/26", "1", "…", "…", "…", "…", "…", "…"},
                  {"SPX", "Call 5000 20/03/26", "2", "0,500", "0,0100", "3,000", "-1,500", "20,0 %",
                   "5000"}}));
  // The position is short and its theta negative, yet nothing is coloured in this table.
  EXPECT_EQ(ColoursOf(*window_, "PositionsTable", 1), Colours(9, kWhite));
}

TEST_F(GreeksWindowTest, HiddenAmountsMaskMoneyAndColourNothing) {
  OpenWithPositions();
  AmountPrivacy::Set(true);
  // No events run between the switch and this reading, so the window has to rewrite its labels
  // within the call. Delta and gamma in units stay readable; the money columns, vega and theta
  // among them, are masked.
  EXPECT_EQ(TableOf(*window_, "ExposureTable")[1],
            (std::vector<std::string>{"NDX", "1", "-40,0", kHidden, "-0,2", kHidden, kHidden,
                                      kHidden, kHidden}));
  // A colour would still give away the sign of a masked amount.
  EXPECT_EQ(ColoursOf(*window_, "ExposureTable", 1), Colours(9, kWhite));
  EXPECT_EQ(TableOf(*window_, "ScenarioTable")[5],
            (std::vector<std::string>{"0 %", kHidden, kHidden, kHidden}));
  EXPECT_EQ(ColoursOf(*window_, "ScenarioTable", 5), Colours(4, kWhite));
  // Greeks per share are no amounts.
  EXPECT_EQ(TableOf(*window_, "PositionsTable")[1][3], "0,400");

  AmountPrivacy::Set(false);
  EXPECT_EQ(TableOf(*window_, "ExposureTable")[1][3], "-800.000");
}

TEST_F(GreeksWindowTest, TheChosenUnderlyingDrivesTheScenariosUntilItIsGone) {
  OpenWithPositions();
  EXPECT_EQ(ItemsOf(Selector()), (std::vector<std::string>{"Todos", "NDX", "SPX"}));
  EXPECT_EQ(Selector().currentText(), "Todos");

  Selector().setCurrentText(QStringLiteral("NDX"));
  // Only the short NDX call counts now: its vega of -200 times five points is 1000, gained when
  // volatility falls.
  EXPECT_EQ(TableOf(*window_, "ScenarioTable")[5],
            (std::vector<std::string>{"0 %", "+1.000", "0", "-1.000"}));
  // The choice does not filter the other tables: a header with two underlyings, and a header with
  // three positions.
  EXPECT_EQ(TableOf(*window_, "ExposureTable").size(), 3u);
  EXPECT_EQ(TableOf(*window_, "PositionsTable").size(), 4u);
  EXPECT_EQ(Selector().currentText(), "NDX");

  // A quantity of zero closes the position. It goes to the client id of the feed, not to 1230,
  // which the main connection uses.
  tws_.SendTo(kFeedClient, account_.PositionOf(701, "0"));
  ASSERT_TRUE(WaitForPositions(2, 1));
  EXPECT_EQ(ItemsOf(Selector()), (std::vector<std::string>{"Todos", "SPX"}));
  EXPECT_EQ(Selector().currentText(), "Todos");
  // Back on the whole account, where only the SPX vega of 600 is left: five points are 3000.
  EXPECT_EQ(TableOf(*window_, "ScenarioTable")[5],
            (std::vector<std::string>{"0 %", "-3.000", "0", "+3.000"}));
}

TEST_F(GreeksWindowTest, WithoutIbkrOnlyTheStatusShowsAndClosingReleasesTheFeed) {
  Open();
  EXPECT_EQ(Status(), OptionsGreeksService::IdleText);
  EXPECT_TRUE(service_->Wanted());
  // The tables are not merely empty without data, they do not exist.
  EXPECT_EQ(window_->findChild<QWidget*>(QStringLiteral("ExposureTable")), nullptr);

  window_->close();
  EXPECT_FALSE(service_->Wanted());
}

TEST_F(GreeksWindowTest, RestoresItsSavedPlaceWithinTheMinimumSize) {
  struct Case {
    std::optional<std::string> File;
    int Width;
    int Height;
    std::optional<QPoint> Position;
    bool Topmost;
  };
  // A file that reads as a state counts even when fields are missing: they become 0, and the size
  // is then raised to 560 x 320, so a lone Topmost still places the window at (0, 0). Width 900.4
  // becomes 900 and unknown fields are ignored, but a fractional X rejects the whole file, which
  // gives the default size and no position, like no file at all.
  const std::vector<Case> cases{
      {R"({"Width":300,"Height":400,"X":40,"Y":50})", 560, 400, QPoint(40, 50), false},
      {R"({"Topmost":true})", 560, 320, QPoint(0, 0), true},
      {R"({"Width":900.4,"Height":700,"Topmost":false,"Other":[1]})", 900, 700, QPoint(0, 0),
       false},
      {"null", 820, 640, std::nullopt, false},
      {"esto no es JSON", 820, 640, std::nullopt, false},
      {R"({"X":2.5})", 820, 640, std::nullopt, false},
      {std::nullopt, 820, 640, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File.value_or("(sin archivo)"));
    // Removed first, so the case without a file does not read the one left by the case before.
    QFile::remove(QString::fromStdString(StatePath()));
    if (c.File) core::WriteFileAtomically(StatePath(), *c.File);
    GreeksWindow window(*service_, DataFolder());
    EXPECT_EQ(window.size(), QSize(c.Width, c.Height));
    // Qt sets WA_Moved when a widget is moved explicitly, which tells a restored (0, 0) from no
    // position.
    EXPECT_EQ(window.testAttribute(Qt::WA_Moved), c.Position.has_value());
    if (c.Position) {
      EXPECT_EQ(window.pos(), *c.Position);
    }
    EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.Topmost);
    EXPECT_EQ(window.findChild<QCheckBox*>(QStringLiteral("TopmostBox"))->isChecked(), c.Topmost);
  }
}

TEST_F(GreeksWindowTest, ClosingWritesItsPlaceOverTheFile) {
  core::WriteFileAtomically(StatePath(), "{\"X\":1}");
  Open();
  window_->resize(700, 500);
  window_->findChild<QCheckBox*>(QStringLiteral("TopmostBox"))->setChecked(true);
  // Qt hides a window whose flags change, so the window has to show itself again after the box is
  // ticked.
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Taken before closing, since this is the placement that the close has to write.
  const GreeksWindowState expected{window_->x(), window_->y(), 700, 500, true};
  window_->close();

  const std::optional<std::string> text = core::ReadFileIfExists(StatePath());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, GreeksStateJson::ToJsonText(expected));
  EXPECT_EQ(text->substr(0, 5), R"({"X":)");
  EXPECT_EQ(GreeksStateJson::FromJsonText(*text), expected);
  // No temporary file may stay beside the finished one.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(StatePath() + ".tmp")));
}

}  // namespace
}  // namespace vc::app
