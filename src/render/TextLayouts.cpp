/*
 * Draws and measures text through a cache of shaped glyph runs. Draw and Width both go through
 * LaidOut, which lays a text out on a miss, while MetricsOf keeps a separate table per font. Both
 * lookups check the thread first. The references they return point into the hashes, so use them
 * before the next call that may insert or clear.
 */
#include "render/TextLayouts.h"

#include <QFontMetricsF>
#include <QPointF>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>

namespace vc::render {

void TextLayouts::Draw(QPainter& painter, const QFont& font, double x, double y,
                       const QString& text, const QColor& color, TextAlign align) {
  if (text.isEmpty()) return;
  const Laid& laid = LaidOut(font, text, painter.layoutDirection());
  if (align == TextAlign::Right) {
    x -= laid.Width;
  } else if (align == TextAlign::Center) {
    x -= laid.Width / 2;
  }
  const QPen previous = painter.pen();
  painter.setPen(color);
  // Glyph runs are painted in the pen's colour, so the pen is set before and put back after.
  for (const QGlyphRun& run : laid.Runs) painter.drawGlyphRun(QPointF(x, y), run);
  painter.setPen(previous);
}

double TextLayouts::Width(const QFont& font, const QString& text) {
  if (text.isEmpty()) return 0;
  // The direction is part of the key, so a text measured here shares its entry with Draw only when
  // the painter's direction is Auto as well.
  return LaidOut(font, text, Qt::LayoutDirectionAuto).Width;
}

const TextLayouts::Metrics& TextLayouts::MetricsOf(const QFont& font) {
  StartAfreshOnAnotherThread();
  if (const auto found = metrics_.constFind(font); found != metrics_.constEnd()) return *found;
  const QFontMetricsF metrics(font);
  return *metrics_.insert(font, {metrics.ascent(), metrics.descent(), metrics.lineSpacing()});
}

void TextLayouts::Clear() {
  texts_.clear();
  metrics_.clear();
}

const TextLayouts::Laid& TextLayouts::LaidOut(const QFont& font, const QString& text,
                                              Qt::LayoutDirection direction) {
  StartAfreshOnAnotherThread();
  Key key{font, text, direction};
  if (const auto found = texts_.constFind(key); found != texts_.constEnd()) return *found;
  if (texts_.size() >= MaxTexts) texts_.clear();

  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(direction);
  layout.setTextOption(option);
  layout.beginLayout();
  // One line is enough because wrapping is off.
  QTextLine line = layout.createLine();
  layout.endLayout();
  Laid laid;
  if (line.isValid()) {
    laid.Width = line.horizontalAdvance();
    // The runs are placed below the line's top; drawn from the baseline, they sit at y 0.
    const double baseline = line.y() + line.ascent();
    for (QGlyphRun run : line.glyphRuns()) {
      QList<QPointF> positions = run.positions();
      for (QPointF& position : positions) position.ry() -= baseline;
      run.setPositions(positions);
      laid.Runs.push_back(std::move(run));
    }
  }
  return *texts_.insert(std::move(key), std::move(laid));
}

void TextLayouts::StartAfreshOnAnotherThread() {
  // A default thread id matches no running thread, so the first call also passes through here and
  // records its thread.
  if (thread_ == std::this_thread::get_id()) return;
  Clear();
  thread_ = std::this_thread::get_id();
}

}  // namespace vc::render
