#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStringView>
#include <array>

namespace vc::render {

// Where a text sits relative to the x it is drawn at.
enum class TextAlign { Left, Center, Right };

// A font prepared for drawing many short texts at any pixel size, fractional ones included. The
// glyphs and advances of printable ASCII are looked up once, and such texts are drawn as glyph
// runs without shaping and measured as the sum of their advances (no kerning), which is what a
// footprint cell's numbers need and several times faster than QPainter::drawText. Other texts
// fall back to drawText. Raw fonts belong to the thread that made them: make a GlyphFont on the
// thread that draws with it and drop it there.
class GlyphFont {
 public:
  // typeface: family and weight; pixel_size: the em size in pixels.
  GlyphFont(const QFont& typeface, double pixel_size);

  double PixelSize() const { return pixel_size_; }
  // Distance from the baseline up to the top of the tallest glyphs (positive) and down to the
  // bottom of the lowest (positive).
  double Ascent() const { return ascent_; }
  double Descent() const { return descent_; }
  // The same weight at the same size.
  const QFont& Font() const { return font_; }

  double Measure(QStringView text) const;
  // Draws the text with its baseline at y in the painter's pen colour.
  void Draw(QPainter& painter, double x, double y, QStringView text,
            TextAlign align = TextAlign::Left) const;

 private:
  static constexpr char16_t FirstChar = 32;
  static constexpr char16_t LastChar = 126;
  static constexpr int MaxRunLength = 64;

  bool IsPlain(QStringView text) const;

  double pixel_size_;
  QFont font_;
  QRawFont raw_;
  double ascent_ = 0;
  double descent_ = 0;
  std::array<quint32, LastChar - FirstChar + 1> glyphs_{};
  std::array<double, LastChar - FirstChar + 1> advances_{};
  bool has_glyphs_ = false;
  mutable QGlyphRun run_;  // reused by every Draw: one thread, no allocation per text
};

}  // namespace vc::render
