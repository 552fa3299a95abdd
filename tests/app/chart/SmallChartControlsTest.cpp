/*
 * Checks two small chart controls, the pencil cursor and the Auto button. The cursor is drawn from
 * coloured paths and falls back to a cross when a path or colour cannot be read. The button only
 * reports what a click asks for; its owner changes the state through Show.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include "VelmorinCharts.App/chart/AutoFollowButton.h"
#include "VelmorinCharts.App/chart/PencilCursor.h"

namespace vc::app {
namespace {

TEST(PencilCursorTest, IsA32PixelPencilWithItsHotSpotAtTheTip) {
  const QCursor& cursor = PencilCursor::Instance();
  EXPECT_EQ(&cursor, &PencilCursor::Instance());
  // Checked first because the fallback cross has no pixmap, which would make the pixel checks
  // below meaningless.
  ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), QPoint(3, 29));
  const QImage image = cursor.pixmap().toImage();
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(image.pixelColor(16, 15), QColor(0xf2, 0xcc, 0x60));  // body
  EXPECT_EQ(image.pixelColor(25, 6), QColor(0xe5, 0x8a, 0x8a));   // eraser end
  EXPECT_EQ(image.pixelColor(8, 23), QColor(0xe8, 0xc9, 0xa0));   // sharpened wood
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(PencilCursorTest, AnythingThatFailsGivesTheCrossCursor) {
  // The first path breaks off after the x of its line command; the second path is complete but its
  // colour is not a colour name.
  EXPECT_EQ(
      PencilCursor::Create({{QStringLiteral("#f2cc60"), QStringLiteral("M3,29 L7,")}}).shape(),
      Qt::CrossCursor);
  EXPECT_EQ(PencilCursor::Create({{QStringLiteral("no colour"), QStringLiteral("M3,29 L7,19 Z")}})
                .shape(),
            Qt::CrossCursor);
}

TEST(AutoFollowButtonTest, AClickAsksForTheOppositeAndLeavesTheStateToTheOwner) {
  AutoFollowButton button;
  EXPECT_EQ(button.text(), QStringLiteral("Auto"));
  EXPECT_TRUE(button.IsOn());
  EXPECT_TRUE(button.toolTip().startsWith(QStringLiteral("Auto activado")));
  QSignalSpy toggled(&button, &AutoFollowButton::Toggled);

  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_FALSE(toggled[0][0].toBool());
  // Both clicks ask for false: the signal carries the opposite of the shown state, and that stays
  // on until Show is called.
  EXPECT_FALSE(toggled[1][0].toBool());
  EXPECT_TRUE(button.IsOn());

  button.Show(false);
  EXPECT_FALSE(button.IsOn());
  EXPECT_EQ(button.toolTip(),
            QStringLiteral("Auto desactivado: la temporalidad solo cambia a mano. Pulsa para que "
                           "siga al principal"));
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_TRUE(toggled.last()[0].toBool());
}

TEST(AutoFollowButtonTest, EachStateHasItsColours) {
  AutoFollowButton button;
  button.resize(60, 24);
  // Reads a pixel near the left edge at half the height, to get the background rather than the
  // text. The fixed size above keeps that point inside the button.
  const auto edge_colour = [&button] { return button.grab().toImage().pixelColor(3, 12); };
  EXPECT_EQ(edge_colour(), QColor(AutoFollowButton::OnBackground));
  button.Show(false);
  EXPECT_EQ(edge_colour(), QColor(AutoFollowButton::OffBackground));
}

}  // namespace
}  // namespace vc::app
