#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QString>
#include <thread>

#include "render/GlyphFont.h"

namespace vc::render {

// Texts laid out once and drawn as glyph runs in later frames: shaping a text costs more than
// drawing its glyphs, and most labels of a frame (the HUD, the gamma levels, ...) are the same as
// in the frame before. A text is drawn and measured exactly as QPainter::drawText and
// QFontMetricsF would, fallback fonts included. At most MaxTexts texts are kept; a full cache
// starts afresh. Glyph runs hold raw fonts, which belong to the thread that made them: on another
// thread the cache starts afresh too. One thread at a time.
class TextLayouts {
 public:
  static constexpr qsizetype MaxTexts = 1024;

  // What a font's QFontMetricsF says, asked once per font.
  struct Metrics {
    double Ascent = 0;
    double Descent = 0;
    double LineSpacing = 0;
  };

  // The text with its baseline at y, starting at x, centred on it or ending at it, in the colour;
  // the painter's pen is left as it was.
  void Draw(QPainter& painter, const QFont& font, double x, double y, const QString& text,
            const QColor& color, TextAlign align = TextAlign::Left);
  // The advance width of the text in the font.
  double Width(const QFont& font, const QString& text);
  const Metrics& MetricsOf(const QFont& font);

  qsizetype Count() const { return texts_.size(); }
  void Clear();

 private:
  struct Key {
    QFont Font;
    QString Text;
    Qt::LayoutDirection Direction = Qt::LayoutDirectionAuto;

    bool operator==(const Key&) const = default;
    friend size_t qHash(const Key& key, size_t seed = 0) {
      return qHashMulti(seed, key.Font, key.Text, key.Direction);
    }
  };

  struct Laid {
    QList<QGlyphRun> Runs;  // positions relative to the start of the baseline
    double Width = 0;
  };

  // Laid out in the direction as the painter and the font metrics lay out a text (both Auto
  // unless set: from the text's first strongly directed character).
  const Laid& LaidOut(const QFont& font, const QString& text, Qt::LayoutDirection direction);
  void StartAfreshOnAnotherThread();

  QHash<Key, Laid> texts_;
  QHash<QFont, Metrics> metrics_;
  std::thread::id thread_;
};

}  // namespace vc::render
