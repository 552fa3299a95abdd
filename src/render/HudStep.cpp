// The head-up display at the top of the price area: a line describing the candle under the
// crosshair (or the newest one) and a box with the trend, confluence and volatility rows.
#include <QFontMetricsF>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/chart/ChartHud.h"
#include "core/structure/HudTracker.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"

namespace vc::render {
namespace {

constexpr double HeaderX = 8;
constexpr double HeaderBaseline = 14;
constexpr double HeaderGap = 6;  // between the header's end and what it gives way to
constexpr double RowsTop = 32;
constexpr double RightGap = 8;  // between the box and the price axis
constexpr double LabelColumn = 84;
constexpr double SegmentGap = 10;
constexpr double MinLeft = 14;
constexpr double BoxPadding = 6;
constexpr double AboveBaseline = 14;
constexpr double RowPitch = 17;
constexpr double BoxRadius = 4;
constexpr double BoxGap = 4;  // between the box and what it moved below
constexpr QStringView FieldSeparator = u"  ";

bool IsLarge(const core::HudCell& cell) { return cell.SizeFactor > 1; }

// The header without its last field.
QString WithoutLastField(const QString& header) {
  const qsizetype cut = header.lastIndexOf(FieldSeparator);
  return cut <= 0 ? QString() : header.left(cut).trimmed();
}

// The rows' box for rows whose first baseline is `top`.
QRectF HudBox(double left, double width, double right, double top, size_t rows) {
  return QRectF(QPointF(left - BoxPadding, top - AboveBaseline),
                QPointF(std::min(right, left + width + BoxPadding),
                        top - AboveBaseline + RowPitch * static_cast<double>(rows) + BoxPadding));
}

QRectF HudRectOf(const core::ChartRect& rect) {
  return QRectF(rect.Left, rect.Top, rect.Width, rect.Height);
}

}  // namespace

QFont FootprintRenderer::HudCellFont(const core::HudCell& cell, const QString& text) {
  const QFont& sized = IsLarge(cell) ? LargeFont() : LabelFont();
  return RegularTypefaceCovers(text) ? sized : FallbackFont(text, sized.pixelSize());
}

void FootprintRenderer::DrawHud(QPainter& painter, const core::ChartSnapshot& snapshot,
                                const core::FootprintLayout& layout,
                                const core::CrosshairInfo* crosshair,
                                std::span<const core::ChartRect> keep_clear) {
  const std::optional<int32_t> candle =
      core::ChartHud::DescribedCandle(snapshot.Candles, crosshair);
  if (!candle) return;
  DrawHudHeader(painter, QString::fromStdString(core::ChartHud::Header(snapshot, *candle)), layout,
                keep_clear);
  if (snapshot.Hud) {
    DrawHudRows(painter, core::HudTracker::BuildRows(*snapshot.Hud, std::nullopt), RowsTop,
                layout.AxisLeft - RightGap, keep_clear, layout.PlotHeight);
  }
}

void FootprintRenderer::DrawHudHeader(QPainter& painter, QString header,
                                      const core::FootprintLayout& layout,
                                      std::span<const core::ChartRect> keep_clear) {
  const TextLayouts::Metrics& metrics = texts_.MetricsOf(LabelFont());
  const QRectF line(HeaderX, HeaderBaseline - metrics.Ascent, layout.AxisLeft - HeaderX,
                    metrics.Ascent + metrics.Descent);
  // The header ends before the price axis and before anything right of its start it would meet.
  double end = layout.AxisLeft - HeaderGap;
  for (const core::ChartRect& area : keep_clear) {
    const QRectF rect = HudRectOf(area);
    if (rect.right() > HeaderX && rect.top() < line.bottom() && rect.bottom() > line.top()) {
      end = std::min(end, rect.left() - HeaderGap);
    }
  }
  const double room = end - HeaderX;
  // Whole fields are left out from the end; a first field that is too long is elided.
  while (texts_.Width(LabelFont(), header) > room && header.contains(FieldSeparator)) {
    header = WithoutLastField(header);
  }
  if (texts_.Width(LabelFont(), header) > room) {
    header =
        room > 0 ? QFontMetricsF(LabelFont()).elidedText(header, Qt::ElideRight, room) : QString();
  }
  if (header.isEmpty()) return;
  texts_.Draw(painter, LabelFont(), HeaderX, HeaderBaseline, header,
              ChartPalette::Color(ChartPalette::MutedText));
  NoteText(QRectF(line.left(), line.top(), texts_.Width(LabelFont(), header), line.height()),
           header);
}

void FootprintRenderer::DrawHudRows(QPainter& painter, std::vector<core::HudRow> rows, double top,
                                    double right, std::span<const core::ChartRect> keep_clear,
                                    double bottom) {
  // Each row as wide as its cells in the fonts they are drawn with; a row too wide for the room
  // left of `right` leaves out its last segments.
  const double room = right - MinLeft - BoxPadding;
  double width = LabelColumn;
  for (core::HudRow& row : rows) {
    double row_width = LabelColumn;
    size_t fitting = 0;
    for (const std::vector<core::HudCell>& segment : row.Segments) {
      double segment_width = 0;
      for (const core::HudCell& cell : segment) {
        const QString text = QString::fromStdString(cell.Text);
        segment_width += texts_.Width(HudCellFont(cell, text), text);
      }
      if (row_width + segment_width > room) break;
      row_width += segment_width + SegmentGap;
      ++fitting;
    }
    row.Segments.resize(fitting);
    width = std::max(width, row_width);
  }
  if (rows.empty() || width > room) return;

  const double left = std::max(MinLeft, right - width - BoxPadding);
  // The box goes down past whatever it would cover, and leaves out its last rows where it would
  // reach below `bottom`.
  for (bool moved = true; moved;) {
    moved = false;
    const QRectF box = HudBox(left, width, right, top, rows.size());
    for (const core::ChartRect& area : keep_clear) {
      const QRectF rect = HudRectOf(area);
      if (rect.intersects(box)) {
        top = rect.bottom() + BoxGap + AboveBaseline;
        moved = true;
      }
    }
  }
  while (!rows.empty() && HudBox(left, width, right, top, rows.size()).bottom() > bottom) {
    rows.pop_back();
  }
  if (rows.empty()) return;
  const QRectF box = HudBox(left, width, right, top, rows.size());

  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ChartPalette::Color(ChartPalette::HudBox));
  painter.drawRoundedRect(box, BoxRadius, BoxRadius);
  QPen border(ChartPalette::Color(ChartPalette::HudBorder));
  border.setWidthF(1);
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box, BoxRadius, BoxRadius);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setClipRect(box, Qt::IntersectClip);
  QString texts;
  for (const core::HudRow& row : rows) texts += QString::fromStdString(row.Label) + u'\n';
  NoteText(box, texts);

  const QColor muted = ChartPalette::Color(ChartPalette::MutedText);
  double y = top;
  for (const core::HudRow& row : rows) {
    texts_.Draw(painter, LabelFont(), left, y, QString::fromStdString(row.Label), muted);
    double x = left + LabelColumn;
    for (const std::vector<core::HudCell>& segment : row.Segments) {
      for (const core::HudCell& cell : segment) {
        const QString text = QString::fromStdString(cell.Text);
        const QFont font = HudCellFont(cell, text);
        texts_.Draw(painter, font, x, y, text, ColorOf(cell.Color));
        x += texts_.Width(font, text);
      }
      x += SegmentGap;
    }
    y += RowPitch;
  }
}

}  // namespace vc::render
