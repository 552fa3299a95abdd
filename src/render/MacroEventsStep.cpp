// The week's macro-economic events: a dashed vertical line at each event's time with its
// currency and local time at the top of the chart, coloured by its impact.
#include <QString>

#include "core/chart/OverlayProjection.h"
#include "core/market/MacroEventLines.h"
#include "core/market/MacroImpact.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"

namespace vc::render {
namespace {

constexpr double LabelGap = 2;
constexpr double LabelBaseline = 13;

}  // namespace

void FootprintRenderer::DrawMacroEvents(QPainter& painter, const core::ChartSnapshot& snapshot,
                                        const core::FootprintLayout& layout,
                                        const std::vector<core::MacroEvent>* events) {
  if (!events || events->empty() || snapshot.Candles.Count() == 0) return;
  const double bar_seconds = snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
  const core::OverlayProjection projection(snapshot.Candles, layout, bar_seconds);
  for (const core::MacroLine& line :
       core::MacroEventLines::Layout(*events, projection, layout.AxisLeft)) {
    const QColor color = ColorOf(core::MacroImpact::ColorOf(line.Event.Impact));
    DrawingStrokes::Aliased(painter, QPointF(line.X, 0), QPointF(line.X, layout.PlotHeight), color,
                            1, DashedEffect);
    DrawLabel(painter, line.X + LabelGap, LabelBaseline, QString::fromStdString(line.Label), color);
  }
  painter.setPen(text_pen_);
}

}  // namespace vc::render
