// The user's closed trades on the chart: an arrow at each entry and, when asked, a dashed line
// to the exit ending in a dot coloured by the trade's result.
#include <QPainterPath>
#include <algorithm>

#include "core/chart/TradesOverlay.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"

namespace vc::render {
namespace {

constexpr double ExitDotRadius = 3.5;

}  // namespace

void FootprintRenderer::DrawTrades(QPainter& painter, const core::TradesOverlay* overlay) {
  if (!overlay || overlay->Marks.empty()) return;
  const core::TradesOnChartSettings& settings = overlay->Settings;
  const double size = settings.ArrowSize;
  const double half = size / 2;
  QColor line = ColorOf(settings.LineColor.value_or(""));
  line.setAlpha(std::clamp(settings.LineOpacityPercent, 0, 100) * 255 / 100);
  const QColor buy = ColorOf(settings.BuyColor.value_or(""));
  const QColor sell = ColorOf(settings.SellColor.value_or(""));

  for (const core::TradeMark& mark : overlay->Marks) {
    if (settings.ShowExit) {
      DrawingStrokes::Aliased(painter, QPointF(mark.EntryX, mark.EntryY),
                              QPointF(mark.ExitX, mark.ExitY), line, 1, DashedEffect);
      // Green for a win and red for a loss, whichever side the trade took.
      PainterSave save(painter);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(Qt::NoPen);
      painter.setBrush(mark.Trade.Points() >= 0 ? buy : sell);
      painter.drawEllipse(QPointF(mark.ExitX, mark.ExitY), ExitDotRadius, ExitDotRadius);
    }
    // A buy's arrow sits below its entry pointing up at it; a sell's hangs above pointing down.
    const double g = mark.Trade.IsBuy ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(mark.EntryX, mark.EntryY);
    arrow.lineTo(mark.EntryX - half, mark.EntryY + g * size);
    arrow.lineTo(mark.EntryX + half, mark.EntryY + g * size);
    arrow.closeSubpath();
    PainterSave save(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(arrow, mark.Trade.IsBuy ? buy : sell);
  }
}

}  // namespace vc::render
