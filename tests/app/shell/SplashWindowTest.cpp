/*
 * Renders the splash card off screen at chosen animation times and samples single pixels, then
 * shows the real window to see when its animation runs. The pixel tests share RenderAt, which
 * starts from a fully transparent image, so an alpha of 0 means that the card painted nothing
 * there. The window test also reads back the application log, which it configures before the
 * window exists and shuts down after the window is gone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "../dialogs/WidgetTestHelpers.h"
#include "VelmorinCharts.App/shell/SplashWindow.h"
#include "core/util/AppLog.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

using test::Near;

QImage RenderAt(double seconds) {
  QImage image(SplashCard::Width, SplashCard::Height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  SplashCard::Render(painter, seconds);
  return image;
}

// Squares repeat every 12 pixels from x 228, and the added 4 moves the sample off the square's
// edge. Square 8 is read at (328, 248).
QColor SquareCentre(const QImage& image, int square) {
  return image.pixelColor(228 + 12 * square + 4, 244 + 4);
}

TEST(SplashCardTest, TheBarShowsTheHeadAndItsFadingTrail) {
  const QImage image = RenderAt(0.65);
  EXPECT_TRUE(Near(SquareCentre(image, 8), SplashCard::Accent));
  // Squares 0 and 4 lie behind the trail, 9 and 15 ahead of the head.
  for (const int idle : {0, 4, 9, 15}) {
    EXPECT_TRUE(Near(SquareCentre(image, idle), SplashCard::IdleSquare)) << idle;
  }
  // The trail fades towards the background: each square further back is darker.
  for (int square = 8; square > 5; --square) {
    EXPECT_GT(SquareCentre(image, square).blue(), SquareCentre(image, square - 1).blue()) << square;
  }
  // Without this margin the strict order above would also pass with a trail too faint to see.
  EXPECT_GT(SquareCentre(image, 5).blue(), SplashCard::IdleSquare.blue() + 20);
}

TEST(SplashCardTest, OnlyTheRoundedCardIsOpaque) {
  const QImage image = RenderAt(0);
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
  EXPECT_EQ(image.pixelColor(558, 298).alpha(), 0);
  EXPECT_TRUE(Near(image.pixelColor(20, 20), QColor(QRgb{0x161b22}), 4));
  EXPECT_TRUE(Near(SquareCentre(image, 0), SplashCard::Accent));
  // The bull's-eye in the logo's middle.
  EXPECT_TRUE(Near(image.pixelColor(48 + 70, 70 + 80), SplashCard::Accent));
}

TEST(SplashCardTest, TheVersionEndsAtTheRightMargin) {
  const QImage image = RenderAt(0);
  // Stays -1 when no pixel matches, so a missing version text fails the lower bound.
  int rightmost = -1;
  for (int y = 238; y < 256; ++y) {
    for (int x = 430; x < 560; ++x) {
      if (Near(image.pixelColor(x, y), SplashCard::Muted, 40)) rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_GE(rightmost, 520);
  EXPECT_LE(rightmost, 528);
}

TEST(SplashWindowTest, ABorderlessCardThatAnimatesOnlyWhileShown) {
  QTemporaryDir dir;
  const std::string log = core::AppLog::Configure(dir.filePath("logs").toStdString());
  {
    SplashWindow splash;
    EXPECT_EQ(splash.size(), QSize(560, 300));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(splash.Card()->Animating());

    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    EXPECT_TRUE(splash.Card()->Animating());
    SplashWindow::Tick(&splash);
    splash.hide();
    EXPECT_FALSE(splash.Card()->Animating());
    splash.show();
    EXPECT_TRUE(splash.Card()->Animating());
  }
  SplashWindow::Tick(nullptr);
  core::AppLog::Shutdown();
  const auto lines = vc::test::ReadLogLines(log);
  // The window was shown twice, yet each message may appear once.
  EXPECT_EQ(vc::test::CountLinesWith(lines, "ms de lanzar el proceso"), 1);
  EXPECT_EQ(vc::test::CountLinesWith(lines, "Splash visible a los "), 1);
}

}  // namespace
}  // namespace vc::app
