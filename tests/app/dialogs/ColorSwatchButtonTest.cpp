/*
 * Tests a button that shows a colour swatch and opens a picker in a flyout. Colours travel two
 * ways: Show moves the swatch and the picker without a signal, while a change in the picker is
 * reported through ColorPicked as text. The tests spy on that signal and drive the picker with
 * real key and mouse events, which need the flyout to be exposed first.
 */
#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "VelmorinCharts.App/dialogs/ColorSwatchButton.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// An opaque colour is written as #rrggbb; any other puts alpha first, so alpha 128 gives
// #80ff0000. Digits are lower case.
TEST(ColorSwatchButtonTest, ToText) {
  EXPECT_EQ(ColorSwatchButton::ToText(QColor(255, 0, 0)), u"#ff0000");
  EXPECT_EQ(ColorSwatchButton::ToText(QColor(255, 0, 0, 128)), u"#80ff0000");
  EXPECT_EQ(ColorSwatchButton::ToText(QColor(0xAB, 0xCD, 0xEF)), u"#abcdef");
  EXPECT_EQ(ColorSwatchButton::ToText(QColor(0, 0, 0, 0)), u"#00000000");
}

TEST(ColorSwatchButtonTest, PickingInThePickerReportsTheColour) {
  ColorSwatchButton button(true);
  EXPECT_EQ(button.size(), QSize(28, 24));
  EXPECT_EQ(button.toolTip(), u"Elegir color");
  QSignalSpy picked(&button, &ColorSwatchButton::ColorPicked);
  // Setting the colour on the picker itself counts as a pick, unlike Show on the button, so two
  // calls give two signals.
  button.Picker()->SetColor(QColor(255, 0, 0));
  button.Picker()->SetColor(QColor(255, 0, 0, 128));
  ASSERT_EQ(picked.count(), 2);
  EXPECT_EQ(picked[0][0].toString(), u"#ff0000");
  EXPECT_EQ(picked[1][0].toString(), u"#80ff0000");
  EXPECT_TRUE(button.Picker()->ShowsAlpha());
  EXPECT_FALSE(ColorSwatchButton(false).Picker()->AlphaBar()->isVisibleTo(nullptr));
}

TEST(ColorSwatchButtonTest, UserEditsInThePickerAreReported) {
  ColorSwatchButton button(false);
  // Starts from black, so the typed green is a real change.
  button.Show(QBrush(QColor(0, 0, 0)));
  QSignalSpy picked(&button, &ColorSwatchButton::ColorPicked);
  button.OpenFlyout();
  ColorView* picker = button.Picker();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(button.Flyout()));

  picker->HexEdit()->setFocus();
  picker->HexEdit()->selectAll();
  QTest::keyClicks(picker->HexEdit(), u"3FB950"_s);
  QTest::keyClick(picker->HexEdit(), Qt::Key_Return);
  // Typing alone reports nothing; the single signal comes when Return commits the text.
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked[0][0].toString(), u"#3fb950");

  // A text that is no colour changes nothing and is put back.
  picker->HexEdit()->selectAll();
  QTest::keyClicks(picker->HexEdit(), u"#zz"_s);
  QTest::keyClick(picker->HexEdit(), Qt::Key_Return);
  EXPECT_EQ(picked.count(), 1);
  EXPECT_EQ(picker->HexEdit()->text(), u"#3fb950");

  // The left edge of the plane is grey: almost white at the top, black at the bottom.
  QTest::mouseClick(picker->Plane(), Qt::LeftButton, {}, QPoint(1, 1));
  const QColor top = QColor::fromString(picked.last()[0].toString());
  // The click lands one pixel in from the corner, so the colour is only nearly white; hence a
  // lower bound on the smallest channel.
  EXPECT_GE(std::min({top.red(), top.green(), top.blue()}), 250);
  EXPECT_EQ(picker->HexEdit()->text(), picked.last()[0].toString());
  QTest::mouseClick(picker->Plane(), Qt::LeftButton, {}, QPoint(0, picker->Plane()->height() - 1));
  EXPECT_EQ(picked.last()[0].toString(), u"#000000");
  // The hue survives black, so brightening returns to the same hue at full saturation.
  QTest::mouseClick(picker->Plane(), Qt::LeftButton, {}, QPoint(picker->Plane()->width() - 1, 0));
  // The hue compared is that of the typed #3fb950, about 128 degrees. Black has no hue of its own,
  // so the picker has to remember it between the two clicks.
  EXPECT_EQ(QColor::fromString(picked.last()[0].toString()).hsvHue(),
            QColor(0x3f, 0xb9, 0x50).hsvHue());
  button.Flyout()->hide();
}

TEST(ColorSwatchButtonTest, OpacitySliderOnlyWithAlpha) {
  ColorSwatchButton with_alpha(true);
  with_alpha.Show(QBrush(QColor(255, 0, 0)));
  QSignalSpy picked(&with_alpha, &ColorSwatchButton::ColorPicked);
  with_alpha.OpenFlyout();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(with_alpha.Flyout()));
  ColorBar* alpha = with_alpha.Picker()->AlphaBar();
  ASSERT_TRUE(alpha->isVisible());
  // The left end of the bar is alpha 0. The red channel is kept, so the text becomes #00ff0000 and
  // not plain zeros.
  QTest::mouseClick(alpha, Qt::LeftButton, {}, QPoint(0, alpha->height() / 2));
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked[0][0].toString(), u"#00ff0000");
  with_alpha.Flyout()->hide();

  ColorSwatchButton opaque(false);
  opaque.Show(QBrush(QColor(255, 0, 0, 128)));
  // A button without alpha drops the 128 it was shown and holds the opaque colour.
  EXPECT_EQ(opaque.Picker()->Color(), QColor(255, 0, 0));
}

TEST(ColorSwatchButtonTest, ShowMovesThePickerSilently) {
  ColorSwatchButton button(false);
  QSignalSpy picked(&button, &ColorSwatchButton::ColorPicked);
  button.Show(QBrush(QColor(0x22, 0xb8, 0xa6)));
  button.Picker();  // built after Show: starts at the shown colour
  EXPECT_EQ(button.Picker()->Color(), QColor(0x22, 0xb8, 0xa6));
  button.Show(QBrush(QColor(0x3f, 0xb9, 0x50)));
  EXPECT_EQ(button.Picker()->Color(), QColor(0x3f, 0xb9, 0x50));
  EXPECT_EQ(button.Swatch().color(), QColor(0x3f, 0xb9, 0x50));

  QLinearGradient gradient(0, 0, 1, 0);
  button.Show(QBrush(gradient));
  // A gradient has no single colour to offer, so the picker stays at the last solid one.
  EXPECT_EQ(button.Picker()->Color(), QColor(0x3f, 0xb9, 0x50));
  button.Show(std::nullopt);
  // No brush at all clears the swatch.
  EXPECT_EQ(button.Swatch().style(), Qt::NoBrush);
  // The spy has been attached since before the first Show, so this covers the solid, gradient and
  // empty cases together.
  EXPECT_EQ(picked.count(), 0);
}

TEST(ColorSwatchButtonTest, ClickOpensThePickerBelowTheButton) {
  QWidget window;
  window.resize(300, 200);
  // The window owns the button as its child, so it is not deleted here.
  auto* button = new ColorSwatchButton(false, &window);
  button->move(10, 10);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(button, Qt::LeftButton);
  QFrame* flyout = button->Flyout();
  ASSERT_TRUE(flyout->isVisible());
  // The offscreen platform shifts every top-level window by its 2-pixel fake frame.
  const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
  EXPECT_NEAR(flyout->geometry().top(), below.y(), 2);
  EXPECT_NEAR(flyout->geometry().left(), below.x(), 2);
  flyout->hide();
}

}  // namespace
}  // namespace vc::app
