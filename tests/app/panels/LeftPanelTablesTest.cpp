/*
 * Checks the building blocks of the left panel's tables: a header and rows whose grids take their
 * column widths from one shared LeftPanelColumnWidths. Fill rebuilds the table the way a refresh
 * does, while the widths object stays, so the tests can tell what survives a refill and what is
 * measured again. Drags are simulated with mouse events on the header's grips, and expected widths
 * are measured from labels, not written as numbers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <memory>

#include "VelmorinCharts.App/panels/PanelHeaderStyle.h"
#include "VelmorinCharts.App/panels/left/AlignedGrid.h"
#include "VelmorinCharts.App/panels/left/LeftPanelColumnWidths.h"
#include "VelmorinCharts.App/panels/left/LeftPanelPalette.h"
#include "VelmorinCharts.App/panels/left/LeftPanelResizeGrip.h"
#include "VelmorinCharts.App/panels/left/LeftPanelTables.h"

namespace vc::app {
namespace {

constexpr const char* kColumns = "*,Auto,Auto,Auto";

// Follows Qt's rule for mouse events: button() is the one that changed, so none for a move, and
// buttons() are those still held, so none after a release.
void MouseOn(QWidget* widget, QEvent::Type type, double x) {
  const QPointF position(x, 3);
  QMouseEvent event(type, position, widget->mapToGlobal(position),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class LeftPanelTablesTest : public testing::Test {
 protected:
  LeftPanelTablesTest() {
    panel_.resize(460, 400);
    // Given the panel as parent, the layout installs itself there and is deleted with it.
    new QVBoxLayout(&panel_);
  }

  // A header and one row per pair of texts for the two automatic columns.
  void Fill(const std::vector<std::pair<QString, QString>>& rows) {
    LeftPanelTables::Clear(&panel_);
    // Old rows are deleted later by the event loop; doing it now keeps them out of what follows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    header_ = LeftPanelTables::Header(kColumns, {"Conexión", "Cuenta", "Balance", ""}, widths_);
    panel_.layout()->addWidget(header_);
    for (const auto& [account, balance] : rows) {
      panel_.layout()->addWidget(
          LeftPanelTables::Row(kColumns, widths_,
                               {LeftPanelTables::Cell("IBKR"), LeftPanelTables::Cell(account),
                                LeftPanelTables::Cell(balance, std::nullopt, true), nullptr}));
    }
    // Has to come after the rows are added, since it works on what the panel's layout holds.
    LeftPanelTables::StripeRows(&panel_, widths_);
  }

  AlignedGrid* HeaderGrid() const { return header_->findChild<AlignedGrid*>(); }
  AlignedGrid* RowGrid(int index) const {
    // Item 0 is the header, so index starts at 1; the cast is not checked.
    return static_cast<LeftPanelRowFrame*>(panel_.layout()->itemAt(index)->widget())->Grid();
  }
  static int TextWidth(const QString& text) {
    // The label has no parent, so the pointer owns it. Measuring it makes the expected width
    // follow the fonts of the machine.
    std::unique_ptr<QLabel> cell(LeftPanelTables::Cell(text));
    return cell->sizeHint().width();
  }
  static int TitleWidth(const QString& text) {
    std::unique_ptr<QLabel> title(PanelHeaderStyle::Title(text, Qt::AlignLeft));
    return title->sizeHint().width();
  }

  QWidget panel_;
  // Outlives the rows of each Fill, which is how a dragged width can carry over.
  LeftPanelColumnWidths widths_;
  QWidget* header_ = nullptr;
};

TEST_F(LeftPanelTablesTest, OnlyTitledColumnsOfFixedOrAutomaticWidthHaveAGrip) {
  Fill({});
  std::vector<int> columns;
  for (const auto* grip : header_->findChildren<LeftPanelResizeGrip*>()) {
    columns.push_back(grip->Column());
  }
  // Not the star-sized first column, not the untitled column of the buttons.
  EXPECT_EQ(columns, (std::vector<int>{1, 2}));
}

TEST_F(LeftPanelTablesTest, DraggingAColumnEdgeResizesEveryRowAndStopsAt30Pixels) {
  Fill({{"U123", "$1,000.00"}});
  // Showing the panel lays it out, which the rendered width used as the drag's start depends on.
  panel_.show();
  LeftPanelResizeGrip* grip = header_->findChildren<LeftPanelResizeGrip*>().front();
  const int start = HeaderGrid()->RenderedWidth(1);
  MouseOn(grip, QEvent::MouseButtonPress, 3);
  EXPECT_TRUE(widths_.Dragging());
  // The width moves by the distance from the press: pressed at 3, now at 28, so 25 wider.
  MouseOn(grip, QEvent::MouseMove, 3 + 25);
  EXPECT_EQ(HeaderGrid()->ColumnPixels(1), start + 25);
  EXPECT_EQ(RowGrid(1)->ColumnPixels(1), start + 25);
  // 1000 to the left of the press would make the width negative, so the minimum of 30 applies.
  MouseOn(grip, QEvent::MouseMove, 3 - 1000);
  EXPECT_EQ(widths_.Widths().at(1), 30);
  EXPECT_EQ(RowGrid(1)->ColumnPixels(1), 30);
  MouseOn(grip, QEvent::MouseButtonRelease, 3 - 1000);
  EXPECT_FALSE(widths_.Dragging());

  // A width set by the user outlives the refill and is not aligned to the cells.
  Fill({{"a much longer account name", "$1.00"}});
  // Unlike an automatic width, 30 stays although the new account text needs more room.
  EXPECT_EQ(RowGrid(1)->ColumnPixels(1), 30);
  EXPECT_EQ(HeaderGrid()->ColumnPixels(1), 30);
}

TEST_F(LeftPanelTablesTest, AutomaticColumnsFollowTheWidestCellAcrossRefills) {
  Fill({{"U1", "$1.00"}});
  const int narrow = HeaderGrid()->ColumnPixels(1).value();
  // The header's title counts as a cell too: "U1" alone would leave "Cuenta" cut.
  EXPECT_EQ(narrow, std::max(TextWidth("U1"), TitleWidth("Cuenta")));
  EXPECT_EQ(RowGrid(1)->ColumnPixels(1), narrow);

  const QString wide = QStringLiteral("DU1234567 · Simulada larga");
  Fill({{"U1", "$1.00"}, {wide, "$2.00"}});
  EXPECT_EQ(HeaderGrid()->ColumnPixels(1), TextWidth(wide));
  EXPECT_EQ(RowGrid(1)->ColumnPixels(1), TextWidth(wide));
  EXPECT_EQ(RowGrid(2)->ColumnPixels(1), TextWidth(wide));

  // Without the wide row the column has to shrink again, so the earlier maximum must not be
  // remembered.
  Fill({{"U1", "$1.00"}});
  EXPECT_EQ(HeaderGrid()->ColumnPixels(1), narrow);
  // The star column keeps no width of its own.
  EXPECT_FALSE(RowGrid(1)->ColumnPixels(0).has_value());
}

TEST_F(LeftPanelTablesTest, EverySecondDataRowIsStriped) {
  Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  std::vector<bool> striped;
  // Starts at 1 to skip the header, so the second data row is the first striped one.
  for (int i = 1; i < panel_.layout()->count(); ++i) {
    striped.push_back(
        static_cast<LeftPanelRowFrame*>(panel_.layout()->itemAt(i)->widget())->Striped());
  }
  EXPECT_EQ(striped, (std::vector<bool>{false, true, false, true}));
}

TEST_F(LeftPanelTablesTest, RebuiltRowsAreNotKeptByTheWidths) {
  for (int i = 0; i < 20; ++i) Fill({{"a", "1"}, {"b", "2"}});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Passes a width on to the registered grids after 60 have been built; just the last header and
  // its two rows may still be registered.
  widths_.Set(2, 80);
  EXPECT_EQ(widths_.GridCount(), 3u);
}

TEST(LeftPanelSignBrushTest, SignPicksTheColour) {
  EXPECT_EQ(LeftPanelTables::SignBrush(12.5), LeftPanelPalette::Positive);
  // A value this small shows that the sign decides, with no rounding to neutral; a missing value
  // is treated like zero.
  EXPECT_EQ(LeftPanelTables::SignBrush(-0.01), LeftPanelPalette::Negative);
  EXPECT_EQ(LeftPanelTables::SignBrush(0.0), LeftPanelPalette::Neutral);
  EXPECT_EQ(LeftPanelTables::SignBrush(std::nullopt), LeftPanelPalette::Neutral);
}

TEST(LeftPanelGridColumnsTest, SpecificationsParse) {
  using K = GridColumn::Kind;
  // The space before 120 is accepted, and kinds without a size of their own carry 0.
  EXPECT_EQ(ParseGridColumns("*,Auto, 120"),
            (std::vector<GridColumn>{{K::Star, 0}, {K::Auto, 0}, {K::Pixels, 120}}));
}

}  // namespace
}  // namespace vc::app
