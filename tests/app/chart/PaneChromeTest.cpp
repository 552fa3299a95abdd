// The lower-timeframe window and the pane settings button.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/LowerTimeframeWindow.h"
#include "VelmorinCharts.App/chart/PanelSettingsButton.h"
#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// The chart is deliberately larger than its window, so the price axis falls outside the visible
// part. At 360 x 220 the chart is 76 pixels wider and 2 lower, 436 x 218, and the same differences
// hold at 500 x 300 with 576 x 298.
TEST(LowerTimeframeWindowTest, ItsChartIsWiderThanItByThePriceAxis) {
  LowerTimeframeWindow window(core::Instruments::Get("ES"), core::Timeframes::M1, 33);
  EXPECT_TRUE(window.isHidden());
  EXPECT_TRUE(window.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(window.Chart()->Engine(), window.Engine());
  EXPECT_EQ(window.Engine()->Latest()->Timeframe, &core::Timeframes::M1);
  EXPECT_EQ(window.size(), QSize(360, 220));
  EXPECT_EQ(window.Chart()->width(), 436);
  EXPECT_EQ(window.Chart()->height(), 218);
  // The candles fill the visible part: five of them, without HUD, volume panel or numbers.
  EXPECT_FALSE(window.Chart()->View().ShowHud);
  EXPECT_FALSE(window.Chart()->View().ShowVolumePanel);
  EXPECT_FALSE(window.Chart()->View().ShowContractNumbers);
  EXPECT_FALSE(window.Chart()->View().ShowBarStats);

  window.SetSize(500, 300);
  EXPECT_EQ(window.size(), QSize(500, 300));
  EXPECT_EQ(window.Chart()->geometry(), QRect(0, 0, 576, 298));
  window.Engine()->Dispose();
}

// Works on the button with its lower-timeframe section shown, which a new button keeps hidden.
// Each spy records one kind of change, so a test can tell a value set by the program, which stays
// silent, from one entered by the user.
class PanelSettingsButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    button_.LowerTimeframeSection()->show();
    zoom_changed_ =
        std::make_unique<QSignalSpy>(&button_, &PanelSettingsButton::NumbersMinZoomChanged);
    size_changed_ =
        std::make_unique<QSignalSpy>(&button_, &PanelSettingsButton::LowerTimeframeSizeChanged);
    switched_ =
        std::make_unique<QSignalSpy>(&button_, &PanelSettingsButton::LowerTimeframeWindowChanged);
  }
  // The flyout is closed even after a failed assertion, so it does not stay open into the next
  // test.
  void TearDown() override { button_.Flyout()->close(); }

  // Finds the editor inside the box, so that typing goes through the same path as a user's keys.
  static QLineEdit* Edit(OptionalNumberBox* box) { return box->findChild<QLineEdit*>(); }
  double LastZoom() const { return zoom_changed_->last().at(0).toDouble(); }

  // Declared before the spies, which are therefore destroyed first, while the button they watch
  // still exists.
  PanelSettingsButton button_;
  std::unique_ptr<QSignalSpy> zoom_changed_;
  std::unique_ptr<QSignalSpy> size_changed_;
  std::unique_ptr<QSignalSpy> switched_;
};

TEST_F(PanelSettingsButtonTest, ShownZoomsAreSilentAndTypedOnesAreReported) {
  // The zoom is rounded to two decimals, 0.456 becoming 0.46, without being reported as a change.
  button_.Show(0.456);
  EXPECT_EQ(button_.ZoomBox()->Value(), 0.46);
  EXPECT_EQ(Edit(button_.ZoomBox())->text(), u"0.46"_s);
  EXPECT_EQ(zoom_changed_->count(), 0);

  button_.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(button_.Flyout()));
  // With everything selected, the first key replaces the old text. Three keys are typed but only
  // the complete 0.5 is reported; the partial texts "0" and "0." are not.
  Edit(button_.ZoomBox())->selectAll();
  QTest::keyClicks(Edit(button_.ZoomBox()), u"0.5"_s);
  ASSERT_EQ(zoom_changed_->count(), 1);
  EXPECT_DOUBLE_EQ(LastZoom(), 0.5);

  // An emptied box reports nothing.
  Edit(button_.ZoomBox())->selectAll();
  QTest::keyClick(Edit(button_.ZoomBox()), Qt::Key_Backspace);
  EXPECT_EQ(zoom_changed_->count(), 1);
}

// The button takes over the zoom limited to 0.26 through 3 and rounded to two decimals: 5 gives 3,
// 0.1 gives 0.26 and 1.2345 gives 1.23. It reports only when the value in the box changes.
TEST_F(PanelSettingsButtonTest, UsingTheCurrentZoomClampsItAndReportsAChange) {
  button_.UseCurrentZoomButton()->click();  // no current zoom: nothing happens
  EXPECT_EQ(button_.ZoomBox()->Value(), std::nullopt);
  EXPECT_EQ(zoom_changed_->count(), 0);

  double zoom = 5;
  // The box is given a function and not a number, so changing the local variable later is enough
  // for the next click to see the new zoom.
  button_.SetCurrentZoom([&zoom] { return zoom; });
  button_.Show(1);
  button_.UseCurrentZoomButton()->click();
  EXPECT_EQ(button_.ZoomBox()->Value(), 3);
  ASSERT_EQ(zoom_changed_->count(), 1);
  EXPECT_DOUBLE_EQ(LastZoom(), 3);
  button_.UseCurrentZoomButton()->click();  // already there
  EXPECT_EQ(zoom_changed_->count(), 1);

  zoom = 0.1;
  button_.UseCurrentZoomButton()->click();
  EXPECT_EQ(button_.ZoomBox()->Value(), 0.26);
  ASSERT_EQ(zoom_changed_->count(), 2);
  EXPECT_DOUBLE_EQ(LastZoom(), 0.26);

  zoom = 1.2345;
  // Starts from an empty box, so this click also covers filling in a value where there was none.
  button_.ZoomBox()->SetValue(std::nullopt);
  button_.UseCurrentZoomButton()->click();
  EXPECT_DOUBLE_EQ(LastZoom(), 1.23);
}

TEST_F(PanelSettingsButtonTest, TheHintShowsTheCurrentZoomWhenThereIsOne) {
  button_.Open();
  EXPECT_EQ(button_.ZoomHint()->text(), QString());
  // The hint is brought up to date when the flyout opens, hence the closing and opening again
  // after the zoom source is set.
  button_.Flyout()->close();
  button_.SetCurrentZoom([] { return 1.234; });
  button_.Open();
  EXPECT_EQ(button_.ZoomHint()->text(), u"Zoom actual: 1.23"_s);
}

// Changing the width to 410 reports it together with the unchanged height, 410 and 250. Once the
// height is emptied there is no complete pair, so the width of 420 is not reported.
TEST_F(PanelSettingsButtonTest, SizesAreReportedInPairsOnlyWhenBothAreSet) {
  button_.ShowLowerTimeframeSize(400, 250);
  EXPECT_EQ(Edit(button_.WidthBox())->text(), u"400"_s);
  EXPECT_EQ(size_changed_->count(), 0);

  button_.WidthBox()->setValue(410);
  ASSERT_EQ(size_changed_->count(), 1);
  EXPECT_EQ(size_changed_->last(), (QList<QVariant>{410, 250}));

  Edit(button_.HeightBox())->selectAll();
  QTest::keyClick(Edit(button_.HeightBox()), Qt::Key_Backspace);
  EXPECT_EQ(button_.HeightBox()->Value(), std::nullopt);
  button_.WidthBox()->setValue(420);
  EXPECT_EQ(size_changed_->count(), 1);
}

// Showing the state ticks the box without a signal; only the click, which turns it off again, is
// reported.
TEST_F(PanelSettingsButtonTest, TheSwitchIsSilentWhenShownAndReportedWhenClicked) {
  button_.ShowLowerTimeframeWindow(true);
  EXPECT_TRUE(button_.LowerTimeframeCheck()->isChecked());
  EXPECT_EQ(switched_->count(), 0);
  button_.LowerTimeframeCheck()->click();
  ASSERT_EQ(switched_->count(), 1);
  EXPECT_FALSE(switched_->last().at(0).toBool());
  // The partial state has to be enabled first. The check concerns the last reported value only: a
  // half-ticked box must not be reported as on.
  button_.LowerTimeframeCheck()->setTristate(true);
  button_.LowerTimeframeCheck()->setCheckState(Qt::PartiallyChecked);
  EXPECT_FALSE(switched_->last().at(0).toBool());
}

// Without a call that shows it, the lower-timeframe section stays hidden even when the flyout is
// open, so a host that wants the section has to show it itself.
TEST(PanelSettingsButtonSideTest, ASidePanesButtonOffersNoLowerTimeframeWindow) {
  PanelSettingsButton button;
  button.Open();
  EXPECT_TRUE(button.LowerTimeframeSection()->isHidden());
  EXPECT_EQ(button.toolTip(), u"Preferencias de este panel"_s);
  button.Flyout()->close();
}

}  // namespace
}  // namespace vc::app
