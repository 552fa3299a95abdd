// The summary band under the volume panel: the delta and volume of each candle and the open
// times of every few candles.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>

#include "core/util/Rounding.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/NumberText.h"

namespace vc::render {
namespace {

constexpr double TimeLabelSpacing = 56;  // pixels at least between neighbouring time labels
constexpr double StatsBaseline = 14;     // below the top of the band
constexpr double TimeBaseline = 51;
constexpr double OneLinePitch = 100;  // from this pitch on, delta and volume share a line
constexpr double LabelledPitch = 44;  // from this pitch on, the lines carry their "Δ " and "V "
constexpr double LinePitch = 11;
// Left free on each side of a statistics text within its column, so neighbours never run
// together.
constexpr double StatsSideMargin = 3;

QString LocalTime(double seconds) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(core::SaturatingToInt64(seconds * 1000));
  return QLocale::c().toString(local, QStringLiteral("HH:mm"));
}

}  // namespace

void FootprintRenderer::DrawSummaries(QPainter& painter, const core::CandleList& candles,
                                      const core::FootprintLayout& layout) {
  const int32_t start = std::max(layout.StartIndex, 0);
  const int32_t end = std::min(layout.EndIndex, candles.Count());
  if (start >= end || !(layout.ColumnPitch > 0)) return;
  const double band = layout.VolumeTop() + layout.VolumeHeight;
  const int32_t every = std::max<int32_t>(
      1, core::SaturatingToInt32(std::ceil(TimeLabelSpacing / layout.ColumnPitch)));
  const bool stats = layout.ShowFootprint && layout.ShowBarStats;
  const QColor muted = ChartPalette::Color(ChartPalette::MutedText);
  for (int32_t i = start; i < end; ++i) {
    const core::FrozenCandle& candle = candles[i];
    const double cx = layout.ColumnLeft(i) + layout.ColumnWidth / 2;
    if (stats) {
      painter.setPen(candle.Delta > 0 ? up_pen_ : candle.Delta < 0 ? down_pen_ : muted_pen_);
      DrawBarStats(painter, candle.Delta, candle.TotalVolume, layout.ColumnPitch,
                   layout.ColumnWidth, cx, band + StatsBaseline);
    }
    // Counted from the first candle of the list, so the labelled candles stay while scrolling.
    if (i % every == 0) {
      const QString time = LocalTime(candle.OpenTime);
      DrawLabel(painter, cx, band + TimeBaseline, time, muted, TextAlign::Center);
      NoteText(TextBox(LabelGlyphs(false), cx, band + TimeBaseline, time, TextAlign::Center), time);
    }
  }
  painter.setPen(text_pen_);
}

void FootprintRenderer::DrawBarStats(QPainter& painter, double delta, double volume, double pitch,
                                     double column_width, double x, double y) {
  const QString d = NumberText::Signed(delta);
  const QString v = NumberText::Plain(volume);
  const double room = column_width - 2 * StatsSideMargin;
  // Draws the text when it fits the column.
  const auto draw = [&](bool small, double baseline, const QString& text) {
    const GlyphFont& font = LabelGlyphs(small);
    if (font.Measure(text) > room) return false;
    font.Draw(painter, x, baseline, text, TextAlign::Center);
    NoteText(TextBox(font, x, baseline, text, TextAlign::Center), text);
    return true;
  };
  if (pitch >= OneLinePitch &&
      draw(false, y, QStringLiteral("\u0394 ") + d + QStringLiteral("  V ") + v)) {
    return;
  }
  // A labelled line too wide for its column shortens to the bare number in the small font, and
  // a number wider still is left out.
  const bool labelled = pitch >= LabelledPitch;
  if (!(labelled && draw(false, y, QStringLiteral("\u0394 ") + d))) draw(true, y, d);
  if (!(labelled && draw(false, y + LinePitch, QStringLiteral("V ") + v))) {
    draw(true, y + LinePitch, v);
  }
}

}  // namespace vc::render
