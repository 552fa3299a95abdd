/*
 * Turns text into positioned glyphs from tables the constructor fills, and hands whatever the
 * tables can't serve to Qt's ordinary text calls. IsPlain makes that choice for both Measure and
 * Draw, so a text's width and its drawing come from the same path. If the constructor stops early,
 * has_glyphs_ stays false and every non-empty text takes the ordinary path.
 */
#include "render/GlyphFont.h"

#include <QFontMetricsF>
#include <QPointF>

#include "core/util/Rounding.h"
#include "render/ChartFonts.h"

namespace vc::render {

// A size that is zero, negative or NaN becomes 1. The members initialise in declaration order,
// each from the one before.
GlyphFont::GlyphFont(const QFont& typeface, double pixel_size)
    : pixel_size_(pixel_size > 0 ? pixel_size : 1),
      font_(ChartFonts::Sized(typeface,
                              core::SaturatingToInt32(core::RoundAwayFromZero(pixel_size_)))),
      raw_(QRawFont::fromFont(font_)) {
  if (!raw_.isValid()) {
    const QFontMetricsF metrics(font_);
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    return;
  }
  // font_ has a whole pixel size, so the exact size must be set before metrics and advances are
  // read.
  raw_.setPixelSize(pixel_size_);
  run_.setRawFont(raw_);
  ascent_ = raw_.ascent();
  descent_ = raw_.descent();

  constexpr int count = LastChar - FirstChar + 1;
  std::array<QChar, count> chars;
  for (int i = 0; i < count; ++i) chars[static_cast<size_t>(i)] = QChar(FirstChar + i);
  int glyph_count = count;
  if (!raw_.glyphIndexesForChars(chars.data(), count, glyphs_.data(), &glyph_count) ||
      glyph_count != count) {
    return;
  }
  std::array<QPointF, count> advances;
  if (!raw_.advancesForGlyphIndexes(glyphs_.data(), advances.data(), count)) return;
  for (int i = 0; i < count; ++i) {
    advances_[static_cast<size_t>(i)] = advances[static_cast<size_t>(i)].x();
  }
  has_glyphs_ = true;
}

bool GlyphFont::IsPlain(QStringView text) const {
  // The length limit keeps Draw within its fixed arrays.
  if (!has_glyphs_ || text.size() > MaxRunLength) return false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // A glyph index of 0 is the font's "missing" box: let drawText find a fallback font.
    if (u < FirstChar || u > LastChar || glyphs_[u - FirstChar] == 0) return false;
  }
  return true;
}

double GlyphFont::Measure(QStringView text) const {
  if (!IsPlain(text)) return QFontMetricsF(font_).horizontalAdvance(text.toString());
  double width = 0;
  for (QChar c : text) width += advances_[c.unicode() - FirstChar];
  return width;
}

void GlyphFont::Draw(QPainter& painter, double x, double y, QStringView text,
                     TextAlign align) const {
  if (text.isEmpty()) return;
  if (!IsPlain(text)) {
    const QString owned = text.toString();
    double left = x;
    if (align != TextAlign::Left) {
      const double width = QFontMetricsF(font_).horizontalAdvance(owned);
      left -= align == TextAlign::Right ? width : width / 2;
    }
    painter.setFont(font_);
    painter.drawText(QPointF(left, y), owned);
    return;
  }
  std::array<quint32, MaxRunLength> glyphs;
  std::array<QPointF, MaxRunLength> positions;
  double pen = 0;
  const auto length = static_cast<int>(text.size());
  for (int i = 0; i < length; ++i) {
    const size_t slot = text[i].unicode() - FirstChar;
    glyphs[static_cast<size_t>(i)] = glyphs_[slot];
    positions[static_cast<size_t>(i)] = QPointF(pen, 0);
    // Advances 6, 6 and 3 give positions 0, 6 and 12 and a width of 15; right-aligned at x 100,
    // the text starts at 85.
    pen += advances_[slot];
  }
  double left = x;
  if (align == TextAlign::Right) left -= pen;
  if (align == TextAlign::Center) left -= pen / 2;
  // The run points at these local arrays without copying them, so each Draw must set them again.
  run_.setRawData(glyphs.data(), positions.data(), length);
  painter.drawGlyphRun(QPointF(left, y), run_);
}

}  // namespace vc::render
