/*
 * Checks the left panel's vertical layout at two levels: the arithmetic that shares height between
 * three sections when a divider is dragged, and the widgets that apply it to real mouse events.
 * DraggedHeights works on the heights at the time of the press and the distance since then, and
 * keeps their sum. StackedSections holds its two lower sections to maximum heights until a divider
 * is first pressed with the left button. The last test covers the tab strip, which wraps when it
 * is narrow.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "VelmorinCharts.App/panels/PanelTabs.h"
#include "VelmorinCharts.App/panels/SectionHeights.h"
#include "VelmorinCharts.App/panels/StackedSections.h"

namespace vc::app {
namespace {

TEST(SectionHeightsTest, DraggingADividerStopsAtTheMinimumsAndTradesInOrder) {
  // The heights at the time of the press, 700 in total; each expected result adds up to 700 again.
  const SectionHeights frozen{300, 200, 200};
  const struct {
    SectionDividerKind Divider;
    // Measured from the press, positive downwards.
    double Distance;
    SectionHeights Expected;
  } cases[] = {
      // The upper divider: far up stops with the upper section at 120, far down with the middle
      // at 60; the lower section stays.
      {SectionDividerKind::Upper, -1000, {120, 380, 200}},
      {SectionDividerKind::Upper, -50, {250, 250, 200}},
      {SectionDividerKind::Upper, 1000, {440, 60, 200}},
      // The lower divider: up takes from the middle first, then from the upper one down to 120.
      {SectionDividerKind::Lower, -100, {300, 100, 300}},
      {SectionDividerKind::Lower, -140, {300, 60, 340}},
      {SectionDividerKind::Lower, -200, {240, 60, 400}},
      {SectionDividerKind::Lower, -1000, {120, 60, 520}},
      {SectionDividerKind::Lower, 1000, {300, 340, 60}},
      {SectionDividerKind::Lower, 0, {300, 200, 200}},
  };
  for (const auto& c : cases) {
    // Each case starts from the same frozen heights, not from the previous result. For the lower
    // divider at -200, the middle gives 140 (200 to 60), the upper section the other 60 (300 to
    // 240), and the lower one grows to 400.
    const SectionHeights heights = DraggedHeights(frozen, c.Divider, c.Distance);
    EXPECT_EQ(heights, c.Expected)
        << static_cast<int>(c.Divider) << " " << c.Distance << ": " << heights.Upper << "/"
        << heights.Middle << "/" << heights.Lower;
  }
  // A section already below its minimum still gets it back.
  EXPECT_EQ(DraggedHeights({100, 40, 300}, SectionDividerKind::Upper, 10).Middle, 60);
}

// Sends one mouse event directly to the widget, with y counted from its own top edge. As in Qt's
// own events, a move names no button but lists the held one, and a release names the button but
// lists none as held.
void Mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, double y) {
  const QPointF position(10, y);
  QMouseEvent event(type, position, widget->mapToGlobal(position),
                    type == QEvent::MouseMove ? Qt::NoButton : button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class StackedSectionsTest : public testing::Test {
 protected:
  StackedSectionsTest() {
    upper_ = new QLabel(QStringLiteral("tabs"));
    middle_ = new QLabel(QStringLiteral("macro"));
    lower_ = new QLabel(QStringLiteral("watch list"));
    // Contents taller than the maximums of their rows.
    middle_->setMinimumWidth(100);
    // Forty lines ask for more than 320 and 380 pixels, so the maximums and not the contents
    // decide the heights.
    middle_->setText(QString(QStringLiteral("línea\n")).repeated(40));
    lower_->setText(QString(QStringLiteral("línea\n")).repeated(40));
    sections_ = new StackedSections(upper_, middle_, lower_);
    sections_->resize(400, 1000);
    sections_->show();
    // The layout runs with the events, and the heights are not valid before that.
    QApplication::processEvents();
  }
  // The labels were handed to the container, so they are not deleted one by one.
  ~StackedSectionsTest() override { delete sections_; }

  QLabel* upper_;
  QLabel* middle_;
  QLabel* lower_;
  StackedSections* sections_;
};

TEST_F(StackedSectionsTest, BeforeADragTheLowerSectionsKeepTheirMaximums) {
  const SectionHeights heights = sections_->Heights();
  EXPECT_EQ(heights.Middle, 320);
  EXPECT_EQ(heights.Lower, 380);
  // The upper section takes what is left: 1000 - 320 - 380 - 2 * 5 = 290, with dividers 5 high.
  EXPECT_EQ(heights.Upper, 1000 - 320 - 380 - 2 * StackedSections::DividerHeight);
}

TEST_F(StackedSectionsTest, ARightPressStartsNoDrag) {
  SectionDivider* divider = sections_->UpperDivider();
  Mouse(divider, QEvent::MouseButtonPress, Qt::RightButton, 2);
  EXPECT_FALSE(divider->Dragging());
  Mouse(divider, QEvent::MouseMove, Qt::RightButton, -100);
  QApplication::processEvents();
  EXPECT_EQ(sections_->Heights().Middle, 320);
  // The maximum is still set, which shows that the right press did not lift it.
  EXPECT_EQ(middle_->maximumHeight(), 320);
}

TEST_F(StackedSectionsTest, AfterOnePressTheSectionsMayGrowPastTheirMaximums) {
  SectionDivider* upper = sections_->UpperDivider();
  // A press and release without a move lifts the maximums, yet must not make the sections jump:
  // 290 + 320 + 380 is still 990.
  Mouse(upper, QEvent::MouseButtonPress, Qt::LeftButton, 0);
  Mouse(upper, QEvent::MouseButtonRelease, Qt::LeftButton, 0);
  QApplication::processEvents();
  EXPECT_EQ(sections_->Heights(), (SectionHeights{290, 320, 380})) << "the heights stay";

  Mouse(upper, QEvent::MouseButtonPress, Qt::LeftButton, 0);
  Mouse(upper, QEvent::MouseMove, Qt::LeftButton, -100);
  Mouse(upper, QEvent::MouseButtonRelease, Qt::LeftButton, -100);
  QApplication::processEvents();
  // The middle section grows by 100 to 420, past its former maximum of 320, at the expense of the
  // upper one.
  EXPECT_EQ(sections_->Heights(), (SectionHeights{190, 420, 380}));

  SectionDivider* lower = sections_->LowerDivider();
  Mouse(lower, QEvent::MouseButtonPress, Qt::LeftButton, 0);
  Mouse(lower, QEvent::MouseMove, Qt::LeftButton, -400);
  Mouse(lower, QEvent::MouseButtonRelease, Qt::LeftButton, -400);
  QApplication::processEvents();
  // Of the 400 asked for, the middle gives 360 (420 to 60) and the upper section the remaining 40
  // (190 to 150), so the lower one reaches 380 + 400 = 780.
  EXPECT_EQ(sections_->Heights(), (SectionHeights{150, 60, 780}))
      << "the calendar gives all it can, then the tabs";
}

TEST(PanelTabsTest, TabsWrapOnANarrowPanelAndAClickShowsItsPage) {
  PanelTabs tabs;
  const char* titles[] = {"Cuentas", "Posiciones", "Órdenes", "Trades", "Alertas"};
  std::vector<QLabel*> pages;
  for (const char* title : titles) {
    pages.push_back(new QLabel(QString::fromUtf8(title)));
    tabs.AddTab(QString::fromUtf8(title), pages.back());
  }
  // Wide enough for the five tabs to fit on one line, whose height is the measure for the wrapped
  // strip.
  tabs.resize(900, 300);
  tabs.show();
  QApplication::processEvents();
  const int one_line = tabs.TabStrip()->height();
  EXPECT_EQ(tabs.CurrentIndex(), 0);
  EXPECT_TRUE(tabs.TabButton(0)->isChecked());

  tabs.resize(150, 300);
  QApplication::processEvents();
  EXPECT_GT(tabs.TabStrip()->height(), 2 * one_line) << "wrapped, not scrolled";
  // The last tab ends within the panel's width, so none of it is cut off on the right.
  EXPECT_LE(tabs.TabButton(4)->geometry().right(), 150);

  tabs.TabButton(3)->click();
  EXPECT_EQ(tabs.CurrentIndex(), 3);
  EXPECT_FALSE(tabs.TabButton(0)->isChecked());
  // isVisibleTo asks about the page relative to the tabs, so the answer does not depend on the
  // window's own state.
  EXPECT_TRUE(pages[3]->isVisibleTo(&tabs));
  EXPECT_FALSE(pages[0]->isVisibleTo(&tabs));
}

}  // namespace
}  // namespace vc::app
