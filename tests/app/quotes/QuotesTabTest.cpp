/*
 * Tests the quotes tab with prepared publications instead of a broker: what each row shows, when
 * rows are rebuilt, and how a press turns into a click or a drag. The harness puts a publication
 * on show and emits Changed, the tab posts a rebuild, and Settle lets it run before the rows are
 * read again. Rebuilding replaces the row widgets, so a row pointer is good only until the next
 * rebuild. Mouse input is sent straight to a row, and a finished drag is checked both in the tab
 * and in the stored watch list.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QSignalSpy>
#include <string>
#include <vector>

#include "QuotesHarness.h"
#include "VelmorinCharts.App/quotes/DayChartWindow.h"
#include "VelmorinCharts.App/quotes/QuotesTab.h"
#include "VelmorinCharts.App/quotes/RowDrag.h"
#include "core/marketdata/Instrument.h"

namespace vc::app {
namespace {

using core::Quote;
using core::QuotesPublication;

// Style sheet colours reach the palette only when the widget is polished. Without that call, a
// label not yet painted could still report its default colour.
QColor TextColour(QLabel* label) {
  label->ensurePolished();
  return label->palette().color(label->foregroundRole());
}

std::string Text(QLabel* label) { return label->text().toStdString(); }

std::string Description(const std::string& symbol) {
  return core::Instruments::Get(symbol)->Description;
}

// ES rises in an open market with known zones, NQ has no quote nor hours, GC falls in a closed
// market without zones.
QuotesPublication Market() {
  QuotesPublication publication;
  // A quote is the price followed by the previous close. ES gives (5000 − 4950) / 4950 = +1.01 %
  // and GC gives (2400 − 2450) / 2450 = −2.04 %. NQ is missing from the maps below, which means
  // unknown, not closed.
  publication.Quotes = {{"ES", Quote{5000, 4950}}, {"NQ", std::nullopt}, {"GC", Quote{2400, 2450}}};
  publication.DayPrices = {{"ES", {4980, 4990, 5000}}, {"GC", {2450, 2400}}};
  publication.MarketOpen = {{"ES", true}, {"GC", false}};
  publication.SessionZones = {{"ES", "America/Chicago"}};
  return publication;
}

// Goes directly to the widget with no hit testing, so a row keeps receiving moves whose position
// lies outside it, as it would while holding the mouse.
void Send(QWidget* widget, QEvent::Type type, QPointF position) {
  // Follows Qt's convention: the released button is no longer among those held, and a move names
  // no button of its own although the left one is still down.
  const Qt::MouseButtons buttons =
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class QuotesTabTest : public testing::Test {
 protected:
  // The publication comes before the tab, so the first rows already show it. The tab is sized and
  // shown because the drag tests need real row geometry.
  QuotesTabTest() {
    harness_.Publish(Market());
    tab_ = new QuotesTab(harness_.Service());
    tab_->resize(460, 400);
    tab_->show();
    Settle();
  }
  // The tab refers to the harness's service, so it is deleted here, before the harness member is
  // destroyed.
  ~QuotesTabTest() override {
    delete tab_;
    QApplication::processEvents();
  }

  // Several passes, because the work done in one can post more events for the next.
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  std::vector<std::string> Symbols() const {
    std::vector<std::string> symbols;
    for (QuoteRow* row : tab_->Rows()) symbols.push_back(Text(row->Symbol()));
    return symbols;
  }
  QuoteRow* Row(int index) const { return tab_->Rows().at(static_cast<size_t>(index)); }
  // A point of a row, in the row's coordinates, at the given height of the rows panel.
  QPointF InRow(QuoteRow* row, double x, double panel_y) const {
    // With a row whose top is at 30, panel height 75 becomes 45. The result may be negative or
    // beyond the row's height, which is how a drag over another row looks to the pressed one.
    return {x, panel_y - row->geometry().top()};
  }

  test::QuotesHarness harness_;
  QuotesTab* tab_ = nullptr;
};

// A row's end is exclusive, so 30 falls in the second row. Positions past either end give the
// nearest row, and an empty list gives -1. A drag starts at a distance of 6 in either direction.
TEST(RowDragTest, IndexAtFindsTheFirstRowEndingBelowThePosition) {
  const std::vector<RowSpan> rows{{0, 30}, {30, 60}, {60, 90}};
  EXPECT_EQ(RowDrag::IndexAt(10, rows), 0);
  EXPECT_EQ(RowDrag::IndexAt(30, rows), 1);
  EXPECT_EQ(RowDrag::IndexAt(95, rows), 2);
  EXPECT_EQ(RowDrag::IndexAt(-5, rows), 0);
  EXPECT_EQ(RowDrag::IndexAt(10, {}), -1);
  EXPECT_FALSE(RowDrag::IsDrag(100, 105));
  EXPECT_TRUE(RowDrag::IsDrag(100, 106));
  EXPECT_TRUE(RowDrag::IsDrag(100, 94));
}

TEST_F(QuotesTabTest, RowsShowTheWatchListWithStripesMarketStateAndTooltips) {
  ASSERT_EQ(Symbols(), (std::vector<std::string>{"ES", "NQ", "GC"}));
  EXPECT_FALSE(Row(0)->Background());
  // Only odd rows are striped; the others have no background at all.
  EXPECT_EQ(Row(1)->Background(), QuotesTab::StripeBackground);
  EXPECT_FALSE(Row(2)->Background());

  EXPECT_EQ(TextColour(Row(0)->Symbol()), QuotesTab::OpenMarket);
  EXPECT_EQ(TextColour(Row(2)->Symbol()), QuotesTab::ClosedMarket);
  // NQ's market state is unknown, so its symbol takes neither the open nor the closed colour, and
  // its tooltip leaves the state out.
  EXPECT_NE(TextColour(Row(1)->Symbol()), QuotesTab::OpenMarket);
  EXPECT_NE(TextColour(Row(1)->Symbol()), QuotesTab::ClosedMarket);
  EXPECT_EQ(Row(0)->Symbol()->toolTip().toStdString(),
            Description("ES") +
                " (mercado abierto, horario America/Chicago): pulsa para verlo en el gráfico");
  EXPECT_EQ(Row(1)->Symbol()->toolTip().toStdString(),
            Description("NQ") + ": pulsa para verlo en el gráfico");
  EXPECT_EQ(Row(2)->Symbol()->toolTip().toStdString(),
            Description("GC") + " (mercado cerrado): pulsa para verlo en el gráfico");
  EXPECT_EQ(Row(0)->toolTip(), QString::fromUtf8(QuotesTab::RowHint));

  EXPECT_EQ(Text(Row(0)->Price()), "$5000.00");
  EXPECT_EQ(Text(Row(1)->Price()), "—");
  EXPECT_EQ(Text(Row(0)->Change()), "+1.01 %");
  EXPECT_EQ(Text(Row(1)->Change()), "—");
  EXPECT_EQ(Text(Row(2)->Change()), "-2.04 %");
  EXPECT_EQ(TextColour(Row(0)->Change()), QuotesTab::ChangeUp);
  EXPECT_EQ(TextColour(Row(1)->Change()), QuotesTab::ChangeNeutral);
  EXPECT_EQ(TextColour(Row(2)->Change()), QuotesTab::ChangeDown);

  EXPECT_EQ(Row(0)->DayLine()->Prices(), (std::vector<double>{4980, 4990, 5000}));
  EXPECT_EQ(Row(0)->DayLine()->LineColour(), QuotesTab::ChangeUp);
  EXPECT_EQ(Row(0)->DayLine()->PreviousClose(), 4950);
  EXPECT_TRUE(Row(1)->DayLine()->Prices().empty());
  EXPECT_FALSE(Row(1)->DayLine()->PreviousClose());
  EXPECT_EQ(Row(2)->DayLine()->LineColour(), QuotesTab::ChangeDown);
}

TEST_F(QuotesTabTest, TheStatusLineShowsOnlyWhenItHasText) {
  EXPECT_TRUE(tab_->StatusLine()->isHidden());
  // An empty publication does not empty the tab: the rows come from the watch list and fall back
  // to a dash.
  harness_.Publish({}, "Cotizaciones disponibles al conectar con IBKR");
  Settle();
  EXPECT_FALSE(tab_->StatusLine()->isHidden());
  EXPECT_EQ(Text(tab_->StatusLine()), "Cotizaciones disponibles al conectar con IBKR");
  EXPECT_EQ(Text(Row(0)->Price()), "—") << "rows rebuilt at the publication";
}

TEST_F(QuotesTabTest, APublicationOnlyPostsTheRebuild) {
  QuoteRow* before = Row(0);
  harness_.Publish(Market());
  harness_.Publish(Market());
  EXPECT_EQ(Row(0), before) << "nothing rebuilt inside Changed";
  Settle();
  // The old pointer is only compared here, not followed, since its row may be gone by now.
  EXPECT_NE(Row(0), before);
  EXPECT_EQ(tab_->Rows().size(), 3u);
}

TEST_F(QuotesTabTest, ASmallMoveIsAClickAndADragMovesTheEntryWhereItIsDropped) {
  QuoteRow* es = Row(0);
  const double es_middle = es->geometry().center().y();
  const double gc_middle = Row(2)->geometry().center().y();
  Send(es, QEvent::MouseButtonPress, InRow(es, 300, es_middle));
  // One short of the 6 px threshold, so the press still counts as a click and the row gets no drag
  // effect.
  Send(es, QEvent::MouseMove, InRow(es, 300, es_middle + 5));
  EXPECT_EQ(es->graphicsEffect(), nullptr) << "5 px is no drag";
  Send(es, QEvent::MouseMove, InRow(es, 300, gc_middle));
  ASSERT_NE(es->graphicsEffect(), nullptr);
  EXPECT_EQ(Row(2)->EdgeColour(), QuotesTab::DropTarget);
  EXPECT_EQ(Row(2)->EdgeWidth(), 2);
  // The edge shows the side of the drop: bottom when the row comes from above, top when it comes
  // from below. Taking ES out of place 0 and putting it in place 2 gives NQ, GC, ES.
  EXPECT_EQ(Row(2)->Edge(), QuoteRow::EdgeSide::Bottom) << "it lands below GC";
  EXPECT_EQ(Row(1)->EdgeColour(), QuoteRow::Separator);

  Send(es, QEvent::MouseButtonRelease, InRow(es, 300, gc_middle));
  Settle();
  EXPECT_EQ(Symbols(), (std::vector<std::string>{"NQ", "GC", "ES"}));
  EXPECT_EQ(harness_.Service().Favorites().StoredSymbols("watchlist", {}),
            (std::vector<std::string>{"NQ", "GC", "ES"}));
}

TEST_F(QuotesTabTest, ADragReleasedOverItsOwnRowOnlyRestoresTheRows) {
  QuoteRow* nq = Row(1);
  const double middle = nq->geometry().center().y();
  Send(nq, QEvent::MouseButtonPress, InRow(nq, 300, middle));
  // Moving over ES first makes this a real drag. Coming back to within 2 px of the press does not
  // turn it into a click again, and a drop on its own row leaves the order alone.
  Send(nq, QEvent::MouseMove, InRow(nq, 300, Row(0)->geometry().center().y()));
  EXPECT_EQ(Row(0)->Edge(), QuoteRow::EdgeSide::Top) << "it would land above ES";
  Send(nq, QEvent::MouseMove, InRow(nq, 300, middle + 2));
  Send(nq, QEvent::MouseButtonRelease, InRow(nq, 300, middle + 2));
  Settle();
  EXPECT_EQ(Symbols(), (std::vector<std::string>{"ES", "NQ", "GC"}));
  EXPECT_EQ(Row(1)->graphicsEffect(), nullptr) << "rebuilt";
  EXPECT_EQ(Row(0)->EdgeColour(), QuoteRow::Separator);
}

TEST_F(QuotesTabTest, APublicationDuringAPressWaitsForTheRelease) {
  QuoteRow* es = Row(0);
  const double middle = es->geometry().center().y();
  Send(es, QEvent::MouseButtonPress, InRow(es, 300, middle));
  // A rebuild now would replace the row that is handling the press, so it is held back until the
  // release. The drag then still ends normally, with ES one place down.
  harness_.Publish(Market());
  Settle();
  ASSERT_EQ(Row(0), es) << "the pressed row keeps the pointer";
  Send(es, QEvent::MouseMove, InRow(es, 300, Row(1)->geometry().center().y()));
  Send(es, QEvent::MouseButtonRelease, InRow(es, 300, Row(1)->geometry().center().y()));
  Settle();
  EXPECT_EQ(Symbols(), (std::vector<std::string>{"NQ", "ES", "GC"}));
}

TEST_F(QuotesTabTest, AClickOnTheDayLineOpensTheDayChartAndElsewhereAsksForTheSymbol) {
  QSignalSpy requested(tab_, &QuotesTab::SymbolRequested);
  QuoteRow* gc = Row(2);
  // One pixel inside the left edge of the day line, at mid height.
  const QPointF on_day_line(gc->DayLineArea().left() + 1, gc->height() / 2.0);
  Send(gc, QEvent::MouseButtonPress, on_day_line);
  Send(gc, QEvent::MouseButtonRelease, on_day_line);
  DayChartWindow* opened = DayChartWindow::OpenFor("GC");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->parentWidget(), tab_->window());
  EXPECT_TRUE(opened->isVisible());
  EXPECT_EQ(requested.count(), 0);

  gc = Row(2);
  Send(gc, QEvent::MouseButtonPress, on_day_line);
  Send(gc, QEvent::MouseButtonRelease, on_day_line);
  EXPECT_EQ(DayChartWindow::OpenFor("GC"), opened) << "the same window, brought forward";
  EXPECT_EQ(tab_->findChildren<DayChartWindow*>().size(), 1);

  // The label's geometry is relative to its row, the same coordinates that Send expects.
  const QPointF on_price(gc->Price()->geometry().center());
  Send(gc, QEvent::MouseButtonPress, on_price);
  Send(gc, QEvent::MouseButtonRelease, on_price);
  ASSERT_EQ(requested.count(), 1);
  EXPECT_EQ(requested.at(0).at(0).toString(), "GC");

  opened->close();
  // Closing alone is not checked; the events it leaves behind are run first, and then no window is
  // found for GC.
  Settle();
  EXPECT_EQ(DayChartWindow::OpenFor("GC"), nullptr);
}

}  // namespace
}  // namespace vc::app
