/*
 * Checks the strip of drawing buttons through real clicks, signal spies and grabbed pixels. The
 * toolbar only asks: a click raises a signal, and the highlight changes when the host calls one of
 * the Highlight methods. What a click asks for therefore depends on the highlight the host set
 * last. When the strip is too short, the buttons that do not fit move to a menu whose entries
 * raise the same signals.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "VelmorinCharts.App/chart/DrawingToolbar.h"
#include "core/drawings/DrawingKinds.h"

namespace vc::app {
namespace {

using core::DrawingKind;

// Reads the first argument of the given emission. An empty optional is a valid answer and means
// that no tool is wanted.
std::optional<DrawingKind> ToolOf(const QSignalSpy& spy, int index) {
  return spy.at(index).at(0).value<std::optional<DrawingKind>>();
}

// The background the button shows beside its icon.
QRgb BackgroundOf(QPushButton* button) { return button->grab().toImage().pixel(3, 16); }

// Covers the drawing tools only, not the volume profile, measure and undo buttons. With nullopt no
// kind compares equal, so every tool must show the idle background.
bool OnlyActive(const DrawingToolbar& toolbar, std::optional<DrawingKind> active) {
  for (const DrawingToolbar::Tool& tool : DrawingToolbar::Tools()) {
    const QRgb expected =
        tool.Kind == active ? DrawingToolbar::ActiveBackground : DrawingToolbar::IdleBackground;
    if (BackgroundOf(toolbar.ToolButton(tool.Kind)) != expected) return false;
  }
  return true;
}

TEST(DrawingToolbarTest, ButtonsInToolbarOrderWithTheirTips) {
  DrawingToolbar toolbar;
  const DrawingKind order[] = {DrawingKind::HorizontalRay,  DrawingKind::HorizontalLine,
                               DrawingKind::TrendLine,      DrawingKind::Rectangle,
                               DrawingKind::FibRetracement, DrawingKind::FibExtension,
                               DrawingKind::Long,           DrawingKind::Short};
  int previous_y = -1;
  for (const DrawingKind kind : order) {
    QPushButton* button = toolbar.ToolButton(kind);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(36, 32));
    EXPECT_EQ(button->toolTip().toStdString(), core::DrawingKinds::Label(kind));
    // Forces the layout to be applied to the unshown toolbar; the button positions read next
    // depend on it.
    toolbar.adjustSize();
    EXPECT_GT(button->y(), previous_y);
    previous_y = button->y();
  }
  EXPECT_GT(toolbar.VolumeProfileButton()->y(), previous_y);
  EXPECT_GT(toolbar.MeasureButton()->y(), toolbar.VolumeProfileButton()->y());
  // Undo is set apart from the buttons above: its top is more than 40 pixels below that of the
  // measure button, which is one 32-pixel button and two gaps of 4.
  EXPECT_GT(toolbar.UndoButton()->y(), toolbar.MeasureButton()->y() + 32 + 4 + 4);
  EXPECT_EQ(toolbar.UndoButton()->toolTip(), QStringLiteral("Deshacer el último dibujo"));
  // Padding 4 around the buttons and a 1-pixel border on the right.
  EXPECT_EQ(toolbar.sizeHint().width(), 4 + 36 + 4 + 1);
  EXPECT_EQ(toolbar.ToolButton(DrawingKind::HorizontalRay)->pos(), QPoint(4, 4));
  // Every icon is stroked in the light icon colour.
  const QImage icon = toolbar.UndoButton()->grab().toImage();
  // Counts exact matches of the colour. Blended edge pixels do not match it, so the test asks for
  // just a handful and not for a particular shape.
  int stroked = 0;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) stroked += icon.pixel(x, y) == 0xFFC9D1D9u ? 1 : 0;
  }
  EXPECT_GT(stroked, 5);
}

// Nobody reacts to the signals here, so a button that highlighted itself on a click would be
// caught.
TEST(DrawingToolbarTest, ClicksWithoutAHandlerChangeNothing) {
  DrawingToolbar toolbar;
  for (const DrawingToolbar::Tool& tool : DrawingToolbar::Tools()) {
    QTest::mouseClick(toolbar.ToolButton(tool.Kind), Qt::LeftButton);
  }
  QTest::mouseClick(toolbar.VolumeProfileButton(), Qt::LeftButton);
  QTest::mouseClick(toolbar.MeasureButton(), Qt::LeftButton);
  QTest::mouseClick(toolbar.UndoButton(), Qt::LeftButton);
  EXPECT_FALSE(toolbar.Highlighted().has_value());
  EXPECT_FALSE(toolbar.VolumeProfileHighlighted());
  EXPECT_FALSE(toolbar.MeasureHighlighted());
  EXPECT_TRUE(OnlyActive(toolbar, std::nullopt));
}

// Follows one tool through both states. While it is idle a click asks for it; once the host has
// highlighted it, a click asks for nullopt. Clicking the rectangle meanwhile asks for the
// rectangle but leaves the trend line highlighted until the host decides.
TEST(DrawingToolbarTest, AToolClickAsksAndOnlyTheHostHighlights) {
  DrawingToolbar toolbar;
  QSignalSpy selected(&toolbar, &DrawingToolbar::ToolSelected);
  QTest::mouseClick(toolbar.ToolButton(DrawingKind::TrendLine), Qt::LeftButton);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(ToolOf(selected, 0), DrawingKind::TrendLine);
  EXPECT_FALSE(toolbar.Highlighted().has_value());
  EXPECT_TRUE(OnlyActive(toolbar, std::nullopt));

  toolbar.Highlight(DrawingKind::TrendLine);
  EXPECT_TRUE(OnlyActive(toolbar, DrawingKind::TrendLine));
  QTest::mouseClick(toolbar.ToolButton(DrawingKind::TrendLine), Qt::LeftButton);
  QTest::mouseClick(toolbar.ToolButton(DrawingKind::Rectangle), Qt::LeftButton);
  ASSERT_EQ(selected.count(), 3);
  EXPECT_EQ(ToolOf(selected, 1), std::nullopt);  // the active tool again: leave drawing
  EXPECT_EQ(ToolOf(selected, 2), DrawingKind::Rectangle);
  EXPECT_TRUE(OnlyActive(toolbar, DrawingKind::TrendLine));

  toolbar.Highlight(std::nullopt);
  EXPECT_TRUE(OnlyActive(toolbar, std::nullopt));

  QSignalSpy undo(&toolbar, &DrawingToolbar::UndoRequested);
  QTest::mouseClick(toolbar.UndoButton(), Qt::LeftButton);
  EXPECT_EQ(undo.count(), 1);
}

TEST(DrawingToolbarTest, ModeButtonsAskForTheOppositeOfTheirHighlight) {
  DrawingToolbar toolbar;
  QSignalSpy measure(&toolbar, &DrawingToolbar::MeasureSelected);
  QSignalSpy profile(&toolbar, &DrawingToolbar::VolumeProfileSelected);
  QTest::mouseClick(toolbar.MeasureButton(), Qt::LeftButton);
  QTest::mouseClick(toolbar.MeasureButton(), Qt::LeftButton);
  ASSERT_EQ(measure.count(), 2);
  // Both clicks ask for true: the host never answered the first, so the highlight was still off at
  // the second.
  EXPECT_TRUE(measure.at(0).at(0).toBool());
  EXPECT_TRUE(measure.at(1).at(0).toBool());
  EXPECT_EQ(BackgroundOf(toolbar.MeasureButton()), DrawingToolbar::IdleBackground);

  toolbar.HighlightMeasure(true);
  EXPECT_EQ(BackgroundOf(toolbar.MeasureButton()), DrawingToolbar::ActiveBackground);
  // With the highlight on, the same button now asks for the mode to be switched off.
  QTest::mouseClick(toolbar.MeasureButton(), Qt::LeftButton);
  EXPECT_FALSE(measure.at(2).at(0).toBool());

  toolbar.HighlightVolumeProfile(true);
  EXPECT_EQ(BackgroundOf(toolbar.VolumeProfileButton()), DrawingToolbar::ActiveBackground);
  // Clicked once highlighted and once not, so the two requests are false and then true.
  QTest::mouseClick(toolbar.VolumeProfileButton(), Qt::LeftButton);
  toolbar.HighlightVolumeProfile(false);
  QTest::mouseClick(toolbar.VolumeProfileButton(), Qt::LeftButton);
  ASSERT_EQ(profile.count(), 2);
  EXPECT_FALSE(profile.at(0).at(0).toBool());
  EXPECT_TRUE(profile.at(1).at(0).toBool());
  EXPECT_EQ(BackgroundOf(toolbar.VolumeProfileButton()), DrawingToolbar::IdleBackground);
}

// Shorter than its buttons (a small side pane), the strip keeps them whole and apart, and the
// ones that do not fit are one click away in the "more" menu, raising the same events.
TEST(DrawingToolbarTest, AShortStripShowsTheButtonsThatFitAndListsTheRestInItsMenu) {
  // Inside a host, as in a pane: a window of its own could not be shorter than its buttons.
  QWidget host;
  // The host is the Qt parent and deletes the toolbar, so it must not be deleted here.
  auto& toolbar = *new DrawingToolbar(&host);
  // Eight drawing tools and three other buttons of 32 pixels need 352 pixels even without gaps, so
  // 200 cannot hold them all.
  toolbar.setGeometry(0, 0, toolbar.sizeHint().width(), 200);
  host.show();
  // A child widget counts as visible only once its window is shown, so sorting the buttons by
  // isVisible has to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  std::vector<QPushButton*> shown;
  std::vector<QPushButton*> left_out;
  for (const DrawingToolbar::Tool& tool : DrawingToolbar::Tools()) {
    QPushButton* button = toolbar.ToolButton(tool.Kind);
    (button->isVisible() ? shown : left_out).push_back(button);
  }
  // These three are sorted after the tools, which keeps both lists in the strip's order from top
  // to bottom. The comparison with the menu entries depends on it.
  for (QPushButton* button :
       {toolbar.VolumeProfileButton(), toolbar.MeasureButton(), toolbar.UndoButton()}) {
    (button->isVisible() ? shown : left_out).push_back(button);
  }
  ASSERT_TRUE(toolbar.MoreButton()->isVisible());
  ASSERT_FALSE(left_out.empty());
  EXPECT_EQ(shown.front(), toolbar.ToolButton(DrawingKind::HorizontalRay));
  // Added last so that the loop also checks that the menu button lies inside the strip and below
  // the last button shown.
  shown.push_back(toolbar.MoreButton());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]->size(), QSize(36, 32));
    // The contents rectangle leaves out the border, so a button reaching into it would fail as
    // well.
    EXPECT_TRUE(toolbar.contentsRect().contains(shown[i]->geometry())) << i;
    if (i > 0) {
      // QRect::bottom is the last row inside the rectangle, so a larger y means that the two
      // buttons do not overlap.
      EXPECT_GT(shown[i]->y(), shown[i - 1]->geometry().bottom()) << i;
    }
  }

  QSignalSpy selected(&toolbar, &DrawingToolbar::ToolSelected);
  QSignalSpy undo(&toolbar, &DrawingToolbar::UndoRequested);
  QTest::mouseClick(toolbar.MoreButton(), Qt::LeftButton);
  const QList<QAction*> entries = toolbar.MoreMenu()->actions();
  ASSERT_EQ(static_cast<size_t>(entries.size()), left_out.size());
  for (size_t i = 0; i < left_out.size(); ++i) {
    EXPECT_EQ(entries[static_cast<qsizetype>(i)]->text(), left_out[i]->toolTip());
  }
  // Undo is the lowest button of the strip, so it is among the first to be left out and comes last
  // in the menu.
  EXPECT_EQ(entries.back()->text(), QString::fromUtf8(DrawingToolbar::UndoTip));
  entries.back()->trigger();
  EXPECT_EQ(undo.count(), 1);
  entries.front()->trigger();
  ASSERT_EQ(selected.count(), 1);
  ASSERT_TRUE(ToolOf(selected, 0).has_value());
  // The first entry must select the same tool as the first button left out, which ties the order
  // of the menu to its actions and not just to its texts.
  EXPECT_EQ(toolbar.ToolButton(*ToolOf(selected, 0)), left_out.front());
  toolbar.MoreMenu()->close();

  // Tall enough again: every button back in the strip, no menu.
  toolbar.resize(toolbar.sizeHint().width(), 500);
  // Runs pending events so that any layout work posted by the resize is done before visibility is
  // checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(toolbar.UndoButton()->isVisible());
  EXPECT_TRUE(toolbar.ToolButton(DrawingKind::Long)->isVisible());
  EXPECT_FALSE(toolbar.MoreButton()->isVisible());
}

}  // namespace
}  // namespace vc::app
