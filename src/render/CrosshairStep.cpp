// The crosshair: dashed lines framing the price row under the pointer and through its column,
// the hint of the order mode, and the price and time labels on the axes.
#include <QString>
#include <algorithm>

#include "core/chart/Crosshair.h"
#include "core/util/NumberFormat.h"
#include "render/ChartPalette.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"

namespace vc::render {
namespace {

// Alpha of the lines outside order mode, out of 255.
constexpr int MutedAlpha = 150;
constexpr double HintGap = 8;
constexpr double HintWidth = 260;  // kept clear of the axis
constexpr double HintBaseline = 30;
constexpr double PriceLabelHalf = 9;
constexpr double PriceTextInset = 6;
constexpr double PriceTextBelowCentre = 4;
constexpr double TimeLabelPadding = 14;
constexpr double TimeLabelBelowVolume = 36;  // into the time axis, under the summary band
constexpr double TimeLabelHeight = 18;
constexpr double TimeTextBaseline = 13;

const QString& OrderModeHint() {
  static const QString hint =
      QStringLiteral("Espacio: clic = orden limitada \u00b7 clic derecho = orden stop");
  return hint;
}

}  // namespace

// Draws the frame of the price row first, then the vertical line, and in order mode the hint, all
// in one colour.
void FootprintRenderer::DrawCrosshairLines(QPainter& painter, const core::CrosshairInfo& crosshair,
                                           const core::FootprintLayout& layout) {
  const QColor color = crosshair.OrderMode
                           ? ChartPalette::Color(ChartPalette::CrosshairOrderMode)
                           : ChartPalette::WithAlpha(ChartPalette::MutedText, MutedAlpha);
  // The row is framed, not crossed, so its cells stay readable.
  const double top = layout.TicksToTop(crosshair.PriceTicks);
  // The two lines lie one row height apart, at the top and bottom edges of the row, and stop where
  // the price axis begins.
  for (const double y : {top, top + layout.RowHeight}) {
    DrawingStrokes::Aliased(painter, QPointF(0, y), QPointF(layout.AxisLeft, y), color, 1,
                            DashedEffect);
  }
  DrawingStrokes::Aliased(painter, QPointF(crosshair.X, 0), QPointF(crosshair.X, layout.PlotHeight),
                          color, 1, DashedEffect);
  if (crosshair.OrderMode) {
    // The hint follows the pointer until it would run into the axis: with AxisLeft 1000 and X 900
    // it starts at 740, not 908. On a plot narrower than HintWidth it starts at 0.
    const double x = std::min(crosshair.X + HintGap, std::max(0.0, layout.AxisLeft - HintWidth));
    texts_.Draw(painter, LabelFont(), x, HintBaseline, OrderModeHint(), color);
  }
}

// Draws the price label, then the time label if the pointer's x has a time.
void FootprintRenderer::DrawCrosshairLabel(QPainter& painter, const core::CrosshairInfo& crosshair,
                                           const core::FootprintLayout& layout,
                                           const core::ChartSnapshot& snapshot) {
  const QColor label = ChartPalette::Color(ChartPalette::CrosshairLabel);
  const QColor text = ChartPalette::Color(ChartPalette::CrosshairLabelText);

  // TicksToTop gives the row's upper edge, so half a row is added. A row at 100 with height 20 has
  // its centre at 110, and the label spans 101 to 119.
  const double centre = layout.TicksToTop(crosshair.PriceTicks) + layout.RowHeight / 2;
  painter.fillRect(QRectF(QPointF(layout.AxisLeft, centre - PriceLabelHalf),
                          QPointF(layout.Width, centre + PriceLabelHalf)),
                   label);
  // Without an instrument the decimals are derived from the layout's tick size.
  const int decimals = snapshot.Instrument ? snapshot.Instrument->PriceDecimals()
                                           : core::PriceMath::DecimalsOf(layout.TickSize);
  texts_.Draw(painter, LabelFont(), layout.AxisLeft + PriceTextInset, centre + PriceTextBelowCentre,
              QString::fromStdString(core::NumberFormat::Fixed(crosshair.Price, decimals)), text);

  // A missing timeframe counts as 0 seconds in both calls below.
  const int bar_seconds = snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
  const std::optional<double> time =
      core::Crosshair::TimeAt(snapshot.Candles, bar_seconds, layout, crosshair.X);
  // The price label is already drawn at this point, so only the time label is dropped.
  if (!time) return;
  const QString time_text = QString::fromStdString(core::Crosshair::TimeText(*time, bar_seconds));
  // The padding is shared by both sides, 7 on each, because the text is centred in the box.
  const double width = texts_.Width(LabelFont(), time_text) + TimeLabelPadding;
  // Centres the label on the pointer but keeps it inside the plot: with AxisLeft 500, width 60 and
  // X 490, the left edge is 440 instead of 460. A plot narrower than the label is handled apart,
  // as std::clamp requires its upper bound not to be below the lower one.
  const double left = layout.AxisLeft < width
                          ? 0
                          : std::clamp(crosshair.X - width / 2, 0.0, layout.AxisLeft - width);
  const double top = layout.VolumeTop() + layout.VolumeHeight + TimeLabelBelowVolume;
  painter.fillRect(QRectF(left, top, width, TimeLabelHeight), label);
  texts_.Draw(painter, LabelFont(), left + width / 2, top + TimeTextBaseline, time_text, text,
              TextAlign::Center);
}

}  // namespace vc::render
