/*
 * Drives the option chain window over services whose IBKR connection is not opened: chain states
 * are pushed in through a probe on the service, and the tests read back the table, the status
 * line, the strategy legs and the saved JSON. The watch list and the saved window state are files
 * in a temporary folder, so a test writes them before it builds the window. Clicks are aimed at
 * real cell rectangles, which puts the table's geometry and hit testing under test together with
 * the leg logic. A test that needs a second window deletes the first, then builds the services
 * anew.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OptionChainServiceProbe.h"
#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/options/OptionChainTable.h"
#include "VelmorinCharts.App/options/OptionChainWindow.h"
#include "VelmorinCharts.App/options/OptionStrategyBuilder.h"
#include "VelmorinCharts.App/options/PayoffChart.h"
#include "core/market/FavoritesStore.h"
#include "core/util/AtomicFile.h"
#include "support/CapturedLog.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using namespace std::chrono;
using core::ChainQuoteView;
using core::ChainRow;
using core::OptionChainState;
using core::OptionRight;
using core::StrategyLeg;

// Positions within one side's six texts, counted from zero: delta, implied volatility, open
// interest, volume, bid, ask. GridColumn turns such a position into a grid column for the call or
// the put side.
constexpr int kVolume = 3;
constexpr int kBid = 4;
constexpr int kAsk = 5;

core::Instrument Es() {
  core::Instrument instrument;
  instrument.Symbol = "ES";
  instrument.SecType = "FUT";
  instrument.Exchange = "CME";
  instrument.Currency = "USD";
  return instrument;
}

// The days to expiry are a fixed 95 whatever the date, so nothing here depends on the day the
// tests run.
core::ChainExpiry ExpiryOn(const std::string& code, core::CalendarDate date) {
  core::ChainExpiry expiry;
  expiry.Choice.Code = code;
  expiry.Choice.Date = date;
  expiry.Choice.DaysToExpiry = 95;
  expiry.Family.Exchange = "CME";
  expiry.Family.TradingClass = "ES";
  expiry.Family.Multiplier = 100;
  return expiry;
}

const core::ChainExpiry kMarch = ExpiryOn("20260320", year(2026) / March / 20);
const core::ChainExpiry kJune = ExpiryOn("20260619", year(2026) / June / 19);

// Only bid and ask vary. The other figures are fixed so that the expected texts can be literals:
// 0.182 reads "18.2 %" and 35000 reads "35,000" in the C locale.
ChainQuoteView Quote(std::optional<double> bid, std::optional<double> ask) {
  return {.Bid = bid,
          .Ask = ask,
          .Volume = 1200,
          .OpenInterest = 35000,
          .ImpliedVolatility = 0.182,
          .Delta = 0.5};
}

// Three strikes around 5000, each side quoted.
std::vector<ChainRow> Rows(double call_ask = 2.35) {
  std::vector<ChainRow> rows;
  for (const double strike : {4990.0, 5000.0, 5010.0}) {
    // The same four prices stand on each strike: calls 2.20 / call_ask, puts 1.10 / 1.25. A leg's
    // price therefore tells its right and its side of the market, but not its strike.
    rows.push_back({strike, Quote(2.20, call_ask), Quote(1.10, 1.25)});
  }
  return rows;
}

OptionChainState Chain(std::optional<double> price, std::vector<ChainRow> rows = Rows(),
                       const core::ChainExpiry& expiry = kMarch) {
  OptionChainState state;
  state.Underlying = Es();
  state.Expiries = {kMarch, kJune};
  state.Expiry = expiry;
  state.UnderlyingPrice = price;
  // The framed strike is 5000 for whatever price is given, so callers pass a price close to it.
  // Without a price it stays unset and no row is framed.
  if (price) state.AtTheMoney = 5000;
  state.Rows = std::move(rows);
  state.Message = "Cotizaciones con retraso";
  return state;
}

// Owns the services and the temporary folder; the window is held through a QPointer, which does
// not own it.
class OptionChainWindowTest : public ::testing::Test {
 protected:
  // The C locale makes number texts predictable (2.35, 35,000). The watch list must exist before a
  // window is made, and a test may overwrite it first.
  OptionChainWindowTest() : locale_(QLocale::c()) { WriteWatchlist(R"(["ES", "NQ"])"); }
  // The window holds references to both services, and they in turn to the connection, so teardown
  // runs against the order of construction. Deleting a null pointer is harmless, which covers
  // tests that already removed the window.
  ~OptionChainWindowTest() override {
    delete window_.data();
    chains_.reset();
    quotes_.reset();
    ibkr_.reset();
  }

  std::string DataFolder() const { return dir_.path().toStdString(); }
  std::string StatePath() const { return dir_.filePath("option_chain_window.json").toStdString(); }
  // Takes the JSON array as text. Opening for writing truncates the old file, and a failed
  // assertion leaves just this helper, not the test that called it.
  void WriteWatchlist(const char* symbols) {
    QFile file(dir_.filePath("favorites.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(R"({"watchlist": )") + symbols + "}");
  }
  void WriteState(const std::string& text) {
    QFile file(QString::fromStdString(StatePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.c_str());
  }

  // The window over services whose IBKR connection never connects; not yet shown.
  OptionChainWindow& Make() {
    // For repeated rounds: the old services go before the connection they refer to. The test must
    // have deleted the old window by now, or it would be left with references to destroyed
    // services.
    chains_.reset();
    quotes_.reset();
    ibkr_.reset();
    ibkr_ = std::make_unique<IbkrConnection>(dir_.filePath("connection.json").toStdString());
    quotes_ = std::make_unique<QuotesService>(
        *ibkr_, core::FavoritesStore(dir_.filePath("favorites.json").toStdString()));
    chains_ = std::make_unique<OptionChainService>(*ibkr_);
    // Created without a parent, so either the test or the fixture's destructor has to delete it.
    window_ = new OptionChainWindow(*chains_, *quotes_, DataFolder());
    return *window_;
  }
  OptionChainWindow& Open() {
    Make();
    window_->show();
    QCoreApplication::processEvents();
    return *window_;
  }
  // Puts the state in as if the service had produced it, then runs the event loop once, so the
  // window has caught up when this returns.
  void Publish(OptionChainState state) {
    OptionChainServiceProbe::Publish(*chains_, std::move(state));
    QCoreApplication::processEvents();
  }

  OptionChainTable& Table() { return *window_->Table(); }
  OptionStrategyBuilder& Builder() { return *window_->Builder(); }
  const std::vector<StrategyLeg>& Legs() { return window_->Strategy().Legs(); }
  // Looks the strike up by exact value, which works because the tests use the same literals as
  // Rows(). A strike that is not in the table makes at() throw instead of looping on.
  void Click(double strike, bool is_call, int column) {
    const std::vector<OptionChainTable::RowView>& rows = Table().Rows();
    int row = 0;
    while (rows.at(static_cast<size_t>(row)).Strike != strike) ++row;
    // Grid rows include the header: strike 5010 is data row 2, so its cell lies at HeaderRows + 2.
    const QRectF cell = Table().CellRect(OptionChainTable::HeaderRows + row,
                                         OptionChainTable::GridColumn(column, is_call));
    QTest::mouseClick(&Table(), Qt::LeftButton, {}, cell.center().toPoint());
    QCoreApplication::processEvents();
  }
  QStringList Texts(const char* name) {
    // Rows added to a shown panel show from the event loop.
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QLabel* label : Builder().Panel()->findChildren<QLabel*>(name)) {
      // Asks whether the label would be seen if the panel were shown, so hidden rows drop out even
      // when the panel itself is not on screen.
      if (label->isVisibleTo(Builder().Panel())) texts << label->text();
    }
    return texts;
  }

  test::CapturedLog log_;
  QTemporaryDir dir_;
  test::LocaleGuard locale_;
  std::unique_ptr<IbkrConnection> ibkr_;
  std::unique_ptr<QuotesService> quotes_;
  std::unique_ptr<OptionChainService> chains_;
  // Turns null when the window is deleted, so a test's own delete is not repeated by the
  // destructor.
  QPointer<OptionChainWindow> window_;
};

TEST_F(OptionChainWindowTest, TheToolbarAndStatusFollowTheStateWithOrWithoutRows) {
  OptionChainWindow& window = Open();
  EXPECT_EQ(window.windowTitle(), "Cadena de opciones");
  // The size used when there is no saved state file.
  EXPECT_EQ(window.size(), QSize(900, 800));
  // A price but no rows yet: the table hides, while the status line and both boxes already follow
  // the state.
  Publish(Chain(5003.5, {}));
  EXPECT_FALSE(Table().isVisible());
  EXPECT_TRUE(Table().Rows().empty());
  EXPECT_EQ(window.StatusLine()->text(), "ES 5003.50   Cotizaciones con retraso");
  EXPECT_EQ(window.UnderlyingBox()->count(), 2);
  EXPECT_EQ(window.UnderlyingBox()->currentText(), "ES");
  ASSERT_EQ(window.ExpiryBox()->count(), 2);
  EXPECT_EQ(window.ExpiryBox()->currentText(), QString::fromStdString(kMarch.Label()));
  EXPECT_EQ(window.LastUnderlyingPrice(), 5003.5);

  // Rows without a price: no side is in the money, the message stands alone and the payoff
  // keeps the last price.
  Publish(Chain(std::nullopt));
  EXPECT_TRUE(Table().isVisible());
  ASSERT_EQ(Table().Rows().size(), 3u);
  for (const OptionChainTable::RowView& row : Table().Rows()) {
    EXPECT_FALSE(row.CallInTheMoney || row.PutInTheMoney || row.AtTheMoney) << row.Strike;
  }
  EXPECT_EQ(window.StatusLine()->text(), "Cotizaciones con retraso");
  EXPECT_EQ(window.LastUnderlyingPrice(), 5003.5);
}

// Measures real widths and heights after a resize, since a hint that is cut off or wrapped would
// still have the right text.
TEST_F(OptionChainWindowTest, WithoutLegsTheStrategyStripSpansTheWindowAndItsHintShowsWhole) {
  OptionChainWindow& window = Open();
  window.resize(900, 700);
  QCoreApplication::processEvents();
  const QLabel* hint = nullptr;
  for (const QLabel* label : Builder().Panel()->findChildren<QLabel*>()) {
    // The hint is found by its text among the panel's labels.
    if (label->text() == QString::fromUtf8(OptionStrategyBuilder::Hint)) hint = label;
  }
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(hint->isVisible());
  // No payoff to draw: the strip takes the builder's whole width, and the hint its one line.
  EXPECT_GE(Builder().Panel()->width(), Builder().width() - 20);
  // The horizontal advance is the width of the text on one line, so a label at least that wide has
  // no need to wrap.
  EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
  EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
  // A widget's own position is relative to its parent, so it is mapped into the builder's
  // coordinates before the two rectangles are compared.
  const QRect placed(hint->mapTo(&Builder(), QPoint()), hint->size());
  EXPECT_TRUE(Builder().rect().contains(placed));
}

TEST_F(OptionChainWindowTest, BandsMarkTheMoneyAndTheAtTheMoneyRowIsFramed) {
  Open();
  Publish(Chain(5000));
  const std::vector<OptionChainTable::RowView>& rows = Table().Rows();
  ASSERT_EQ(rows.size(), 3u);
  // With the price at 5000 a call is in the money below it (4990) and a put above it (5010). The
  // comparison is strict, so the 5000 row is neither.
  EXPECT_TRUE(rows[0].CallInTheMoney && !rows[0].PutInTheMoney);
  EXPECT_TRUE(!rows[1].CallInTheMoney && !rows[1].PutInTheMoney) << "exactly at the price";
  EXPECT_TRUE(!rows[2].CallInTheMoney && rows[2].PutInTheMoney);
  EXPECT_EQ((std::vector<bool>{rows[0].AtTheMoney, rows[1].AtTheMoney, rows[2].AtTheMoney}),
            (std::vector<bool>{false, true, false}));
  EXPECT_EQ(rows[1].StrikeText, "5000");
  EXPECT_EQ(rows[1].Call,
            (OptionChainCells::SideTexts{"0.50", "18.2 %", "35,000", "1,200", "2.20", "2.35"}));
}

TEST_F(OptionChainWindowTest, NumbersFollowTheUsersCulture) {
  // Sits on top of the fixture's C locale and ends before it, so the two are undone in reverse
  // order.
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  OptionChainWindow& window = Open();
  std::vector<ChainRow> rows = Rows();
  // Two kinds of gap: a whole side missing gives six dashes, a single missing delta gives one dash
  // and leaves the other five texts as they were.
  rows[0].Put.reset();
  rows[1].Call->Delta.reset();
  Publish(Chain(5003.5, rows));
  EXPECT_EQ(window.StatusLine()->text(), "ES 5003,50   Cotizaciones con retraso");
  const OptionChainTable::RowView& row = Table().Rows().at(1);
  EXPECT_EQ(row.Call,
            (OptionChainCells::SideTexts{"\u2013", "18,2 %", "35.000", "1.200", "2,20", "2,35"}));
  EXPECT_EQ(Table().Rows().at(0).Put, (OptionChainCells::SideTexts{"\u2013", "\u2013", "\u2013",
                                                                   "\u2013", "\u2013", "\u2013"}));
  // The colour depends on the text as well as the column: a dash in the bid column gets another
  // colour than a price there.
  EXPECT_EQ(OptionChainCells::ValueColour(kBid, "2,20"), QColor(0xff6b6b));
  EXPECT_EQ(OptionChainCells::ValueColour(kBid, "\u2013"), QColor(0x5b6472));
}

TEST_F(OptionChainWindowTest, ClicksOnQuotesAddAndTakeAwayLegs) {
  OptionChainWindow& window = Open();
  Publish(Chain(5000));

  // Clicking an ask buys: quantity 1 at the ask of 2.35. The leg is a FOP, an option on a future,
  // because the underlying is a FUT.
  Click(5000, true, kAsk);
  ASSERT_EQ(Legs().size(), 1u);
  EXPECT_EQ(Legs()[0].Quantity, 1);
  EXPECT_EQ(Legs()[0].Price, 2.35);
  EXPECT_EQ(Legs()[0].SecType, "FOP");
  EXPECT_EQ(Legs()[0].Expiry, "20260320");
  EXPECT_TRUE(Table().IsSelected(5000, true, kAsk));
  EXPECT_FALSE(Table().IsSelected(5000, true, kBid));
  Click(5000, true, kAsk);
  EXPECT_TRUE(Legs().empty()) << "a second click takes it away";
  EXPECT_FALSE(Table().IsSelected(5000, true, kAsk));

  // Buying adds +1 and selling adds -1 to the same contract. The sum is 0, and a leg with quantity
  // 0 is removed rather than kept.
  Click(5000, true, kAsk);
  Click(5000, true, kBid);
  EXPECT_TRUE(Legs().empty()) << "the bid's sale cancels the purchase";

  // A put's volume cell buys like its ask.
  Click(5010, false, kVolume);
  ASSERT_EQ(Legs().size(), 1u);
  EXPECT_EQ(Legs()[0].Right, OptionRight::Put);
  EXPECT_EQ(Legs()[0].Quantity, 1);
  EXPECT_EQ(Legs()[0].Price, 1.25);
  // The leg bought through the volume cell is marked on the ask cell, so the volume cell itself
  // stays unselected.
  EXPECT_TRUE(Table().IsSelected(5010, false, kAsk));
  EXPECT_EQ(window.IsSelected(*chains_->State(), 5010, false, kVolume), false);
}

TEST_F(OptionChainWindowTest, ThePointerHoversQuoteCellsOnly) {
  Open();
  Publish(Chain(5000));
  // Data row 2 is strike 5010; the put side mirrors into other grid columns, which GridColumn
  // works out.
  const QRectF put_bid =
      Table().CellRect(OptionChainTable::HeaderRows + 2, OptionChainTable::GridColumn(kBid, false));
  QTest::mouseMove(&Table(), put_bid.center().toPoint());
  EXPECT_EQ(Table().Hover(), (OptionChainTable::Cell{5010, kBid, false}));
  EXPECT_EQ(Table().cursor().shape(), Qt::PointingHandCursor);
  const QRectF strike =
      Table().CellRect(OptionChainTable::HeaderRows + 2, OptionChainTable::StrikeColumn);
  // Moving on to the strike column has to clear the hover left by the bid cell, not merely fail to
  // set a new one.
  QTest::mouseMove(&Table(), strike.center().toPoint());
  EXPECT_EQ(Table().Hover(), std::nullopt);
  QTest::mouseClick(&Table(), Qt::LeftButton, {}, strike.center().toPoint());
  EXPECT_TRUE(Legs().empty()) << "the strike is no quote";
}

// A leg may exist without a price. It stays unpriced, with a note on the premium line, until a
// later state for its expiry brings the quote it needs.
TEST_F(OptionChainWindowTest, ASaleWithoutBidIsPricedOnceABidArrives) {
  Open();
  std::vector<ChainRow> rows = Rows();
  rows[1].Call->Bid.reset();
  Publish(Chain(5000, rows));
  Click(5000, true, kBid);
  ASSERT_EQ(Legs().size(), 1u);
  EXPECT_EQ(Legs()[0].Price, std::nullopt);
  EXPECT_EQ(Texts("LegPrice"), QStringList{"sin precio"});
  EXPECT_TRUE(Texts("PremiumLine").at(0).endsWith("   (hay patas sin precio)"));

  // The full rows bring the bid back: 2.20 for 1 contract with multiplier 100 gives 220.00.
  Publish(Chain(5000));
  EXPECT_EQ(Legs()[0].Price, 2.20);
  EXPECT_EQ(Texts("LegPrice"), QStringList{"@ 2.20   =  220.00"});
}

TEST_F(OptionChainWindowTest, LegsOfAnotherExpiryStayUnselectedAndKeepTheirPrices) {
  Open();
  Publish(Chain(5000));
  Click(5000, true, kAsk);
  // Same strikes, other expiry, and an ask of 9.5 that appears nowhere else, so a price taken from
  // the wrong expiry would stand out.
  Publish(Chain(5000, Rows(/*call_ask=*/9.5), kJune));
  ASSERT_EQ(Legs().size(), 1u);
  EXPECT_EQ(Legs()[0].Expiry, "20260320");
  EXPECT_EQ(Legs()[0].Price, 2.35) << "not repriced from June's quotes";
  EXPECT_FALSE(Table().IsSelected(5000, true, kAsk));
  // If legs were matched by strike and right alone, this click would take the March leg away. It
  // adds a June leg instead, which makes two.
  Click(5000, true, kAsk);
  EXPECT_EQ(Legs().size(), 2u);
}

TEST_F(OptionChainWindowTest, TheSavedStateIsRestoredWithinItsLimits) {
  // Width 100 lies below the lower limit and is raised to 620, while 500 is within range and kept.
  // The unknown key "Extra" must not make the file invalid.
  WriteState(R"({"X":40,"Y":30,"Width":100,"Height":500,"Topmost":true,"Underlying":"NQ",)"
             R"("Extra":[1]})");
  // Read without showing the window, so no window manager has a say in the position and size
  // compared below.
  OptionChainWindow& window = Make();
  EXPECT_EQ(window.size(), QSize(620, 500));
  EXPECT_TRUE(window.TopmostToggle()->isChecked());
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(window.RestoredUnderlying(), "NQ");
  EXPECT_EQ(window.StrikesBox()->currentText(), "8") << "a missing key keeps its default";
  EXPECT_EQ(window.pos(), QPoint(40, 30));
  delete window_.data();

  WriteState(R"({"StrikesEachSide":50})");
  Make();
  // 50 is cut to the upper limit of 20, and the service receives the cut value too, not just the
  // box.
  EXPECT_EQ(window_->StrikesBox()->currentText(), "20");
  EXPECT_EQ(chains_->StrikesEachSide(), 20);
  // Width and height missing from a valid file end at the lower limits, 620 by 300, and not at the
  // 900 by 800 used when no state could be read.
  EXPECT_EQ(window_->size(), QSize(620, 300));
  delete window_.data();

  // Sizes beyond the int range saturate: the widest window, not a wrapped narrowest one.
  WriteState(R"({"Width":1e308,"Height":-1e308})");
  Make();
  EXPECT_EQ(window_->size(), QSize(window_->maximumWidth(), 300));
}

TEST_F(OptionChainWindowTest, InvalidStateIsIgnoredAndOverwrittenOnClose) {
  // Broken JSON, a string in place of a number, and a fractional position. One bad value discards
  // the whole state: 700 is not picked up, and the window opens at 900 by 800.
  for (const char* text : {"{\"Width\": 700,", R"({"Width":"700"})", R"({"X":1.5})"}) {
    SCOPED_TRACE(text);
    WriteState(text);
    OptionChainWindow& window = Open();
    EXPECT_EQ(window.size(), QSize(900, 800));
    window.resize(750, 640);
    Publish(Chain(5000));
    // Closing is what writes the state, so the resize and the published chain have to come first.
    window.close();
    QCoreApplication::processEvents();
    const std::optional<std::string> written = core::ReadFileIfExists(StatePath());
    ASSERT_TRUE(written);
    const std::optional<core::OptionChainWindowState> saved =
        core::OptionChainStateJson::Read(*written);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Width, 750);
    EXPECT_EQ(saved->Height, 640);
    EXPECT_EQ(saved->Underlying, "ES") << "the chain's";
    EXPECT_EQ(saved->StrikesEachSide, 8);
    EXPECT_EQ(written->find('\n'), std::string::npos);
    // rfind with position 0 tests for a prefix: the output begins with the X key, on a single
    // line.
    EXPECT_EQ(written->rfind(R"({"X":)", 0), 0u);
    delete window_.data();
  }
}

TEST_F(OptionChainWindowTest, TheRestoredUnderlyingIsChosenOnlyFromTheWatchList) {
  struct Case {
    const char* Watchlist;
    const char* Restored;
    std::optional<std::string> Chosen;
  };
  // A saved symbol on the watch list is chosen; one that is not on it (CL) gives way to the first
  // entry, ES; with an empty list nothing is chosen.
  for (const Case& c : {Case{R"(["ES", "NQ"])", "NQ", "NQ"}, Case{R"(["ES", "NQ"])", "CL", "ES"},
                        Case{"[]", "NQ", std::nullopt}}) {
    SCOPED_TRACE(c.Restored);
    WriteWatchlist(c.Watchlist);
    WriteState(std::string(R"({"Underlying":")") + c.Restored + "\"}");
    Open();
    const std::optional<core::Instrument>& chosen = chains_->Underlying();
    EXPECT_EQ(chosen ? std::optional(chosen->Symbol) : std::nullopt, c.Chosen);
    // Holds for the empty watch list too: the open window wants the chain even with no underlying
    // to load.
    EXPECT_TRUE(chains_->Wanted());
    window_->close();
    EXPECT_FALSE(chains_->Wanted()) << "closing stops the chain";
    delete window_.data();
  }
}

}  // namespace
}  // namespace vc::app
