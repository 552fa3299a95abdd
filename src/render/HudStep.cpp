// The head-up display at the top of the price area: a line describing the candle under the
// crosshair (or the newest one) and a box with the trend, confluence and volatility rows.
#include <QString>
#include <algorithm>

#include "core/chart/ChartHud.h"
#include "core/structure/HudTracker.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"

namespace vc::render {
namespace {

constexpr double HeaderX = 8;
constexpr double HeaderBaseline = 14;
constexpr double RowsTop = 32;
constexpr double RightGap = 8;  // between the box and the price axis
constexpr double LabelColumn = 84;
constexpr double SegmentGap = 10;
constexpr double LargeCellEstimate = 1.3;  // large cells are measured with the small font
constexpr double MinLeft = 14;
constexpr double BoxPadding = 6;
constexpr double AboveBaseline = 14;
constexpr double RowPitch = 17;
constexpr double BoxRadius = 4;

bool IsLarge(const core::HudCell& cell) { return cell.SizeFactor > 1; }

}  // namespace

void FootprintRenderer::DrawHud(QPainter& painter, const core::ChartSnapshot& snapshot,
                                const core::FootprintLayout& layout,
                                const core::CrosshairInfo* crosshair) {
  const std::optional<int32_t> candle =
      core::ChartHud::DescribedCandle(snapshot.Candles, crosshair);
  if (!candle) return;
  texts_.Draw(painter, LabelFont(), HeaderX, HeaderBaseline,
              QString::fromStdString(core::ChartHud::Header(snapshot, *candle)),
              ChartPalette::Color(ChartPalette::MutedText));
  if (snapshot.Hud) {
    DrawHudRows(painter, core::HudTracker::BuildRows(*snapshot.Hud, std::nullopt), RowsTop,
                layout.AxisLeft - RightGap);
  }
}

void FootprintRenderer::DrawHudRows(QPainter& painter, const std::vector<core::HudRow>& rows,
                                    double top, double right) {
  if (rows.empty()) return;
  double width = LabelColumn;
  for (const core::HudRow& row : rows) {
    double row_width = LabelColumn;
    for (const std::vector<core::HudCell>& segment : row.Segments) {
      for (const core::HudCell& cell : segment) {
        const double measured = texts_.Width(LabelFont(), QString::fromStdString(cell.Text));
        row_width += IsLarge(cell) ? measured * LargeCellEstimate : measured;
      }
      row_width += SegmentGap;
    }
    width = std::max(width, row_width);
  }

  const double left = std::max(MinLeft, right - width - BoxPadding);
  const QRectF box(
      QPointF(left - BoxPadding, top - AboveBaseline),
      QPointF(std::min(right, left + width + BoxPadding),
              top - AboveBaseline + RowPitch * static_cast<double>(rows.size()) + BoxPadding));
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
  // The estimate may fall short of the large cells: a row that is too wide is cut at the box.
  painter.setClipRect(box, Qt::IntersectClip);

  const QColor muted = ChartPalette::Color(ChartPalette::MutedText);
  double y = top;
  for (const core::HudRow& row : rows) {
    texts_.Draw(painter, LabelFont(), left, y, QString::fromStdString(row.Label), muted);
    double x = left + LabelColumn;
    for (const std::vector<core::HudCell>& segment : row.Segments) {
      for (const core::HudCell& cell : segment) {
        const QString text = QString::fromStdString(cell.Text);
        const QFont& sized = IsLarge(cell) ? LargeFont() : LabelFont();
        const QFont font =
            RegularTypefaceCovers(text) ? sized : FallbackFont(text, sized.pixelSize());
        texts_.Draw(painter, font, x, y, text, ColorOf(cell.Color));
        x += texts_.Width(font, text);
      }
      x += SegmentGap;
    }
    y += RowPitch;
  }
}

}  // namespace vc::render
