/*
 * Holds TextLayouts to the output of Qt itself: each text is drawn once through the cache and once
 * with QPainter::drawText, and the two images must be equal in every pixel. The reference is made
 * in the same run, so the result does not hang on stored pictures. The remaining checks cover the
 * measured widths, the painter's pen, the limit on cached texts and use from a second thread.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <thread>

#include "render/ChartFonts.h"
#include "render/TextLayouts.h"

namespace vc::render {
namespace {

constexpr QRgb kBackground = 0xFF14171C;
const QColor kInk(0xC9, 0xD1, 0xD9);

// Both drawing helpers start from this same opaque image, so any difference between their results
// comes from the text.
QImage Blank() {
  QImage image(420, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(kBackground);
  return image;
}

// The text as QPainter::drawText puts it with its baseline at (x, y).
QImage DrawnByThePainter(const QFont& font, const QString& text, double x, double y) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(kInk);
  painter.drawText(QPointF(x, y), text);
  return image;
}

// The cache is passed in by reference so that it outlives the call, and a repeated call can be
// answered from it.
QImage DrawnFromTheCache(TextLayouts& texts, const QFont& font, const QString& text, double x,
                         double y, TextAlign align = TextAlign::Left) {
  QImage image = Blank();
  QPainter painter(&image);
  texts.Draw(painter, font, x, y, text, kInk, align);
  return image;
}

TEST(TextLayoutsTest, DrawsAndMeasuresEveryTextAsThePainterAndTheFontMetricsDo) {
  // Plain labels, a trailing blank, characters from fallback fonts and right-to-left text,
  // at whole and fractional positions.
  const QString texts[] = {
      QStringLiteral("Zero Gamma 6875 \u2192 6905.00"),
      QStringLiteral("GAMMA POSITIVA \u00b7 sticky"),
      QStringLiteral("\u0394 +584  "),
      QStringLiteral("\u65e5\u672c 12"),
      QStringLiteral("\u05e9\u05dc\u05d5\u05dd 5400"),
  };
  // One cache serves both weights and all positions, so a layout kept by text alone would show up
  // as regular glyphs in the bold round.
  TextLayouts layouts;
  for (const bool bold : {false, true}) {
    const QFont font = ChartFonts::Sized(ChartFonts::Typeface(bold), 11);
    for (const QString& text : texts) {
      for (const QPointF at : {QPointF(10, 20), QPointF(10.3, 20.5), QPointF(11.77, 19.9)}) {
        // The second round is drawn from the cache.
        for (int round = 0; round < 2; ++round) {
          EXPECT_EQ(DrawnFromTheCache(layouts, font, text, at.x(), at.y()),
                    DrawnByThePainter(font, text, at.x(), at.y()))
              << text.toStdString() << " at " << at.x() << ", " << at.y();
        }
      }
      // Compared exactly, since callers place text by this width and a small deviation would shift
      // it.
      EXPECT_EQ(layouts.Width(font, text), QFontMetricsF(font).horizontalAdvance(text))
          << text.toStdString();
    }
  }
}

TEST(TextLayoutsTest, AlignedTextsEndAtOrCentreOnTheirXAndThePenStays) {
  TextLayouts layouts;
  const QFont font = ChartFonts::Sized(ChartFonts::Typeface(false), 11);
  const QString text = QStringLiteral("VWAP 6894.58");
  const double width = layouts.Width(font, text);
  // The expected left edge is worked out from the measured width: x - width for right-aligned
  // text, x - width / 2 for centred text.
  EXPECT_EQ(DrawnFromTheCache(layouts, font, text, 300.5, 20, TextAlign::Right),
            DrawnByThePainter(font, text, 300.5 - width, 20));
  EXPECT_EQ(DrawnFromTheCache(layouts, font, text, 200.25, 20, TextAlign::Center),
            DrawnByThePainter(font, text, 200.25 - width / 2, 20));

  QImage image = Blank();
  QPainter painter(&image);
  // Colour and width both differ from what drawing the text needs, so a pen left changed is
  // noticed either way.
  QPen pen(Qt::red);
  pen.setWidthF(2.5);
  painter.setPen(pen);
  layouts.Draw(painter, font, 10, 20, text, kInk);
  EXPECT_EQ(painter.pen(), pen);
}

TEST(TextLayoutsTest, AFullCacheStartsAfreshAndAnotherThreadGetsItsOwnLayouts) {
  TextLayouts layouts;
  const QFont font = ChartFonts::Sized(ChartFonts::Typeface(false), 9);
  // The numbers are all different texts, so each adds one entry; measuring is enough to fill the
  // cache.
  for (int i = 0; i < TextLayouts::MaxTexts; ++i) layouts.Width(font, QString::number(i));
  EXPECT_EQ(layouts.Count(), TextLayouts::MaxTexts);
  layouts.Width(font, QStringLiteral("one more"));
  // The text that no longer fits clears all the others and is then the only entry, so the count is
  // 1 and not MaxTexts + 1.
  EXPECT_EQ(layouts.Count(), 1);

  // Glyph runs laid out on one thread are not drawn on another: its first text starts afresh.
  std::thread([&] {
    EXPECT_EQ(DrawnFromTheCache(layouts, font, QStringLiteral("one more"), 10.5, 20),
              DrawnByThePainter(font, QStringLiteral("one more"), 10.5, 20));
  }).join();
  // The join above ends the other thread before the count is read, so the two never use the cache
  // at once.
  EXPECT_EQ(layouts.Count(), 1);
}

}  // namespace
}  // namespace vc::render
