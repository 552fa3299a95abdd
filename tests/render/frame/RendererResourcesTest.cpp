/*
 * Pins down the resources a chart frame is drawn with: colours parsed from text, number texts,
 * fonts and dash patterns. Some tests compare plain return values, while others paint into a small
 * QImage and look for ink, because alignment and dashes only show in pixels. The renderer tests
 * each build their own FootprintRenderer, so its caches start empty and the order of calls within
 * a test matters: first lookups fill a cache, later ones must be answered from it.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <limits>
#include <string>

#include "core/util/Errors.h"
#include "render/ChartFonts.h"
#include "render/ColorText.h"
#include "render/FootprintRenderer.h"
#include "render/NumberText.h"

namespace vc::render {
namespace {

TEST(ColorTextTest, ParsesTheHexadecimalFormsOnly) {
  struct Case {
    const char* text;
    std::optional<QRgb> color;
  };
  // Six digits give an opaque colour, and with eight the first two are the alpha. Short forms
  // double each digit, so "#8abc" becomes 88 AA BB CC. The leading # is optional, but other
  // lengths, a second #, a leading blank or a non-hexadecimal digit reject the whole text.
  const Case cases[] = {
      {"#14171c", 0xFF14171C},      {"14171C", 0xFF14171C},     {"#ff3fb950", 0xFF3FB950},
      {"#803fb950", 0x803FB950},    {"#abc", 0xFFAABBCC},       {"#8abc", 0x88AABBCC},
      {"", std::nullopt},           {"#", std::nullopt},        {"red", std::nullopt},
      {"red-ish", std::nullopt},    {"#12345", std::nullopt},   {"#1234567", std::nullopt},
      {"##14171c", std::nullopt},   {" #14171c", std::nullopt}, {"#14171g", std::nullopt},
      {"#ff3fb9500", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColorText(c.text), c.color) << c.text;
}

TEST(FootprintRendererTest, ColorOfCachesEveryTextAndDrawsFaultsInMagenta) {
  FootprintRenderer renderer;
  EXPECT_EQ(renderer.ColorOf("#2ea67a").rgba(), 0xFF2EA67Au);
  EXPECT_EQ(renderer.ColorOf("#80ff0000").rgba(), 0x80FF0000u);
  EXPECT_EQ(renderer.CachedColorCount(), 2u);
  // Names QColor would accept are no colour here.
  EXPECT_EQ(renderer.ColorOf("white").rgba(), 0xFFFF00FFu);
  EXPECT_EQ(renderer.ColorOf("red-ish").rgba(), 0xFFFF00FFu);
  // The two rejected texts take entries as well: 2 valid + 2 failed = 4.
  EXPECT_EQ(renderer.CachedColorCount(), 4u);
  // A second lookup is answered from the cache, failures included.
  EXPECT_EQ(renderer.ColorOf("red-ish").rgba(), 0xFFFF00FFu);
  EXPECT_EQ(renderer.ColorOf("#2ea67a").rgba(), 0xFF2EA67Au);
  EXPECT_EQ(renderer.CachedColorCount(), 4u);
  // An absent text is magenta and is not cached.
  EXPECT_EQ(renderer.ColorOf("").rgba(), 0xFFFF00FFu);
  EXPECT_EQ(renderer.CachedColorCount(), 4u);
}

TEST(NumberTextTest, WholeNumbersComeFromTheTablesOthersAreFormatted) {
  EXPECT_EQ(NumberText::Plain(12), "12");
  EXPECT_EQ(NumberText::Plain(0), "0");
  EXPECT_EQ(NumberText::Plain(9999), "9999");
  EXPECT_EQ(NumberText::Plain(12.5), "12.5");
  EXPECT_EQ(NumberText::Plain(-3), "-3");
  EXPECT_EQ(NumberText::Plain(10000), "10000");
  EXPECT_EQ(NumberText::Signed(0), "+0");
  // Negative zero equals zero in a comparison but keeps its sign bit, so a formatter that prints
  // the sign would give "-0".
  EXPECT_EQ(NumberText::Signed(-0.0), "+0");
  EXPECT_EQ(NumberText::Signed(-7), "-7");
  EXPECT_EQ(NumberText::Signed(9999), "+9999");
  EXPECT_EQ(NumberText::Signed(-9999), "-9999");
  EXPECT_EQ(NumberText::Signed(2.25), "+2.25");
  // The double nearest 2.255 lies slightly below it, so rounding the exact binary value would give
  // "-2.25". The expected text follows the decimal digits instead.
  EXPECT_EQ(NumberText::Signed(-2.255), "-2.26");
  EXPECT_EQ(NumberText::Signed(10000), "+10000");
  EXPECT_EQ(NumberText::Signed(-12345), "-12345");
  // The table entries are shared, not rebuilt per call.
  EXPECT_TRUE(NumberText::Plain(42).isSharedWith(NumberText::Plain(42)));
  // isSharedWith compares the data blocks, not the characters, so two equal strings built
  // separately would fail here.
  EXPECT_TRUE(NumberText::Signed(-42).isSharedWith(NumberText::Signed(-42)));
}

TEST(FootprintRendererTest, CellFontFollowsTheRowHeightWithinSixToSixteenPixels) {
  struct Case {
    double row_height;
    double size;
  };
  // The size is 0.68 of the row height, held between 6 and 16: 15 gives 10.2, 8 gives 5.44 and is
  // raised to 6, 40 gives 27.2 and is cut to 16. NaN needs its own care, since every ordered
  // comparison with it is false and a plain clamp would let it through.
  const Case cases[] = {{4, 6},        {8, 6},   {10, 6.8}, {15, 10.2},
                        {23.5, 15.98}, {40, 16}, {0, 6},    {std::nan(""), 6}};
  for (const Case& c : cases) {
    EXPECT_NEAR(FootprintRenderer::CellFontSize(c.row_height), c.size, 1e-9) << c.row_height;
  }
  // The cell font measures at that size: digits scale with it.
  const QFont typeface = ChartFonts::Typeface(false);
  const GlyphFont small(typeface, FootprintRenderer::CellFontSize(4));
  const GlyphFont large(typeface, FootprintRenderer::CellFontSize(40));
  EXPECT_DOUBLE_EQ(small.PixelSize(), 6);
  EXPECT_DOUBLE_EQ(large.PixelSize(), 16);
  EXPECT_NEAR(large.Measure(u"8888") / small.Measure(u"8888"), 16.0 / 6.0, 0.15);
  EXPECT_NEAR(large.Ascent() / small.Ascent(), 16.0 / 6.0, 0.05);
}

TEST(ChartFontsTest, TheProgramsFontNamesMapToTheInstalledStandIns) {
  // QFontInfo reports the font that was really matched, while QFont::family() would just repeat
  // the requested name.
  EXPECT_EQ(QFontInfo(ChartFonts::Typeface(false)).family(), "Inter");
  const QFontInfo bold(ChartFonts::Typeface(true));
  EXPECT_EQ(bold.family(), "Inter");
  EXPECT_TRUE(bold.bold());
  // The next lookups go by name straight through QFont, so the mapping of names has to be in place
  // first.
  ChartFonts::Register();
  EXPECT_EQ(QFontInfo(QFont("Consolas")).family(), "DejaVu Sans Mono");
  EXPECT_EQ(QFontInfo(QFont("Cascadia Mono")).family(), "DejaVu Sans Mono");
  // Pixel sizes, not points: the same on every screen.
  EXPECT_EQ(QFontInfo(ChartFonts::Sized(ChartFonts::Typeface(false), 11)).pixelSize(), 11);
}

TEST(GlyphFontTest, DrawsPlainTextAtTheSameAdvancesItMeasures) {
  const GlyphFont font(ChartFonts::Typeface(false), 11);
  QImage image(200, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setPen(Qt::white);
  font.Draw(painter, 150, 15, u"+1234", TextAlign::Right);
  font.Draw(painter, 20, 15, u"56", TextAlign::Left);
  painter.end();
  // Both start values lie far from the expected edges, so a text that left no ink fails the checks
  // below.
  int right_ink = -1;
  int left_ink = 1000;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Dim pixels from smoothed glyph edges are not counted as ink.
      if (qRed(image.pixel(x, y)) < 60) continue;
      // Column 100 separates the two texts: one ends at 150, the other starts at 20.
      if (x > 100) right_ink = std::max(right_ink, x);
      if (x < 100) left_ink = std::min(left_ink, x);
    }
  }
  // Right-aligned text ends at its x, left-aligned starts at it (within side bearings).
  EXPECT_NEAR(right_ink, 149, 2);
  EXPECT_NEAR(left_ink, 20, 2);
  EXPECT_GT(font.Measure(u"+1234"), font.Measure(u"1234"));
  // Text beyond printable ASCII goes through the regular text path and still measures.
  EXPECT_GT(font.Measure(u"→ 12"), font.Measure(u"12"));
}

TEST(FootprintRendererTest, CharactersMissingFromTheTypefaceGetAFallbackFontOfTheSameSize) {
  FootprintRenderer renderer;
  EXPECT_TRUE(renderer.RegularTypefaceCovers(u"Trend 12"));
  const QString snowman = QString::fromUcs4(U"Tendencia \u2603");
  // An assertion that stops the test, because the fallback checks mean nothing if the regular
  // typeface has the character.
  ASSERT_FALSE(renderer.RegularTypefaceCovers(snowman));
  const QFont fallback = renderer.FallbackFont(snowman, 16);
  EXPECT_NE(QFontInfo(fallback).family(), "Inter");
  EXPECT_EQ(fallback.pixelSize(), 16);
  EXPECT_EQ(renderer.FallbackFont(snowman, 16), fallback);
  // Same text, other size: a fallback remembered by its characters alone would come back with 16
  // pixels.
  EXPECT_EQ(renderer.FallbackFont(snowman, 11).pixelSize(), 11);
}

TEST(FootprintRendererTest, ASizeThatIsNotANumberLeavesTheOtherFallbackSizesAlone) {
  FootprintRenderer renderer;
  const QString snowman = QString::fromUcs4(U"\u2603");
  // NaN has to be asked for first. As a key in an ordered map it would count as equivalent to
  // every other size, so the lookups of 16 and 9 would find its 1 pixel font.
  EXPECT_EQ(renderer.FallbackFont(snowman, std::numeric_limits<double>::quiet_NaN()).pixelSize(),
            1);
  EXPECT_EQ(renderer.FallbackFont(snowman, 16).pixelSize(), 16);
  EXPECT_EQ(renderer.FallbackFont(snowman, 9).pixelSize(), 9);
}

TEST(FootprintRendererTest, DashEffectsOfDrawingLineStyles) {
  EXPECT_EQ(FootprintRenderer::EffectFor(core::DrawingLineStyle::Dashed), DashedEffect);
  EXPECT_EQ(FootprintRenderer::EffectFor(core::DrawingLineStyle::Dotted), DottedEffect);
  EXPECT_EQ(FootprintRenderer::EffectFor(core::DrawingLineStyle::Solid), std::nullopt);
  // A value outside the three styles above draws solid, as Solid itself does, and does not fail.
  EXPECT_EQ(FootprintRenderer::EffectFor(static_cast<core::DrawingLineStyle>(7)), std::nullopt);

  // The pattern stays in pixels whatever the pen's width: 4 drawn, 3 left out.
  for (const double width : {0.5, 1.0, 2.0, 3.0}) {
    QImage image(40, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Flat caps keep each dash at its own length; square or round ones would reach into the gaps.
    QPen pen(Qt::white, width, Qt::SolidLine, Qt::FlatCap);
    // QPen measures dash patterns in pen widths, so at width 2 the 4 and 3 pixels must be given as
    // 2 and 1.5.
    ApplyDash(pen, DashedEffect);
    painter.setPen(pen);
    painter.drawLine(QPointF(0, 4), QPointF(40, 4));
    painter.end();
    std::string row;
    // Fourteen pixels cover two periods of 7. Any brightness counts as drawn, since a thin line
    // may be dim.
    for (int x = 0; x < 14; ++x) row += qRed(image.pixel(x, 4)) > 0 ? '#' : '.';
    EXPECT_EQ(row, "####...####...") << "width " << width;
  }
}

TEST(FootprintRendererTest, GammaFontsAreMadeOncePerSlot) {
  FootprintRenderer renderer;
  const QFont first = renderer.GammaFont(0, 11, true);
  EXPECT_TRUE(first.bold());
  EXPECT_EQ(first.pixelSize(), 11);
  // A filled slot is returned as it is.
  EXPECT_EQ(renderer.GammaFont(0, 13, false), first);
  EXPECT_FALSE(renderer.GammaFont(3, 9, false).bold());
  renderer.DisposeGammaFonts();
  // With the slots emptied, slot 0 takes the new size; before, the same request returned the 11
  // pixel font.
  EXPECT_EQ(renderer.GammaFont(0, 13, false).pixelSize(), 13);
  // Slot 3 was accepted above, so 4 and -1 are the nearest indices outside the range on either
  // side.
  EXPECT_THROW(renderer.GammaFont(4, 11, false), core::ArgumentOutOfRangeError);
  EXPECT_THROW(renderer.GammaFont(-1, 11, false), core::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace vc::render
