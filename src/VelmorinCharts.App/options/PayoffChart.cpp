/*
 * Paints a payoff curve with its axes, spot line, break-even dots and hover readout. Setters and
 * mouse handlers only store state and request a repaint; paintEvent then runs Render, which
 * derives the plot rectangle and both value ranges afresh from the curve. One Mapping built from
 * these turns values into pixels for the axes, curve and markers. ReadingAt goes the other way for
 * a pointer x with the same rectangle and ranges, so the hover text agrees with the drawn curve.
 * Both paths must pass Drawable before they divide by a range's span.
 */
#include "VelmorinCharts.App/options/PayoffChart.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "core/marketdata/Money.h"
#include "core/options/PayoffScale.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"
#include "render/ChartFonts.h"

namespace vc::app {

namespace {

using core::PayoffScale::Range;

constexpr double kLabelSize = 11;
constexpr double kHoverSize = 12;
constexpr double kEmptySize = 13;
constexpr double kCurveWidth = 2.2;
constexpr double kFillOpacity = 0.16;
constexpr double kBreakEvenDiameter = 9;
constexpr double kBreakEvenOutline = 1.5;
constexpr double kHoverBoxHeight = 22;
constexpr double kHoverBoxRadius = 4;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

QString Invariant(double value, std::string_view pattern) {
  return FromUtf8(core::NumberFormat::Custom(value, pattern));
}

// The switch is read at each call, so a repaint is enough to mask or reveal amounts. Prices are
// drawn without passing through here.
QString MoneyOr(const QString& text) {
  return core::Money::Hidden() ? FromUtf8(std::string(core::Money::HiddenText)) : text;
}

// A text whose top left corner is at the point, as the chart lays its labels out.
void DrawText(QPainter& painter, const QString& text, double size, const QColor& colour,
              QPointF top_left) {
  const QFont font = PayoffChart::Typeface(size);
  painter.setFont(font);
  painter.setPen(colour);
  // drawText takes the baseline, so the ascent is added to get there from the top edge.
  painter.drawText(QPointF(top_left.x(), top_left.y() + QFontMetricsF(font).ascent()), text);
}

// 1-pixel lines fall on pixel centres, so they stay one crisp pixel wide.
double PixelCentre(double v) { return std::floor(v) + 0.5; }

// Two points are the least that make a segment. Mapping and ReadingAt divide by the spans, so a
// zero, negative or non-finite span is refused, as is a curve with one NaN or infinite point.
bool Drawable(const std::vector<core::PayoffPoint>& curve, const Range& price,
              const Range& profit) {
  if (curve.size() < 2) return false;
  const bool finite = std::ranges::all_of(curve, [](const core::PayoffPoint& point) {
    return std::isfinite(point.Price) && std::isfinite(point.Profit);
  });
  return finite && std::isfinite(price.Span()) && price.Span() > 0 &&
         std::isfinite(profit.Span()) && profit.Span() > 0;
}

// The chart's two value-to-pixel mappings.
struct Mapping {
  QRectF Plot;
  Range Price;
  Range Profit;

  // With the plot starting at 70 and 600 wide, and prices from 100 to 200, a price of 150 lands at
  // 70 + 0.5 * 600 = 370.
  double X(double price) const {
    return Plot.left() + (price - Price.Low) / Price.Span() * Plot.width();
  }
  // Pixel y grows downwards, so the profit is measured up from the bottom edge. With top 14,
  // height 200 and profits from -100 to 300, zero lands at 214 - 50 = 164.
  double Y(double profit) const {
    return Plot.top() + Plot.height() - (profit - Profit.Low) / Profit.Span() * Plot.height();
  }
};

void DrawProfitAxis(QPainter& painter, const Mapping& map) {
  for (const double t :
       core::PayoffScale::Ticks(map.Profit.Low, map.Profit.High, PayoffChart::ProfitTickCount)) {
    const double y = map.Y(t);
    painter.setPen(QPen(PayoffChart::GridColour, 1));
    painter.drawLine(QPointF(map.Plot.left(), PixelCentre(y)),
                     QPointF(map.Plot.right(), PixelCentre(y)));
    const QString label = MoneyOr(Invariant(t, "#,##0"));
    const double width = PayoffChart::Measure(label, kLabelSize);
    // Subtracting the text's width makes the label end 8 pixels left of the plot, and the 7 pixels
    // up put its middle near the grid line.
    DrawText(painter, label, kLabelSize, PayoffChart::AxisColour,
             QPointF(map.Plot.left() - 8 - width, y - 7));
  }
}

void DrawPriceAxis(QPainter& painter, const Mapping& map) {
  for (const double u :
       core::PayoffScale::Ticks(map.Price.Low, map.Price.High, PayoffChart::PriceTickCount)) {
    const QString label = Invariant(u, "0.##");
    const double width = PayoffChart::Measure(label, kLabelSize);
    DrawText(painter, label, kLabelSize, PayoffChart::AxisColour,
             QPointF(map.X(u) - width / 2, map.Plot.bottom() + 6));
  }
}

// Draws each segment as its own filled area and line, so the colour can change along the curve.
void DrawCurve(QPainter& painter, const Mapping& map, const std::vector<core::PayoffPoint>& curve) {
  const double zero = map.Y(0);
  for (size_t i = 1; i < curve.size(); ++i) {
    const core::PayoffPoint& a = curve[i - 1];
    const core::PayoffPoint& b = curve[i];
    // A segment has one colour, chosen by the mean of its ends: -20 and 60 average 20, so all of
    // it takes the profit colour.
    const QColor colour =
        (a.Profit + b.Profit) / 2 >= 0 ? PayoffChart::ProfitColour : PayoffChart::LossColour;
    const QPointF from(map.X(a.Price), map.Y(a.Profit));
    const QPointF to(map.X(b.Price), map.Y(b.Profit));
    // The outline runs from the zero line up or down to the segment and back. When the segment
    // crosses zero the outline crosses itself and fills a triangle on each side.
    QPainterPath area;
    area.moveTo(from.x(), zero);
    area.lineTo(from);
    area.lineTo(to);
    area.lineTo(to.x(), zero);
    area.closeSubpath();
    QColor fill = colour;
    fill.setAlphaF(kFillOpacity);
    painter.fillPath(area, fill);
    painter.setPen(QPen(colour, kCurveWidth));
    painter.drawLine(from, to);
  }
}

void DrawSpot(QPainter& painter, const Mapping& map, double spot) {
  // The negated test also skips a NaN spot. A spot exactly on either end of the range is not
  // drawn.
  if (!(map.Price.Low < spot && spot < map.Price.High)) return;
  const double x = PixelCentre(map.X(spot));
  QPen dashed(PayoffChart::AxisColour, 1);
  // Dash lengths count in pen widths, so with a pen of 1 these are 4 pixels on and 4 off.
  dashed.setDashPattern({4, 4});
  painter.setPen(dashed);
  painter.drawLine(QPointF(x, map.Plot.top()), QPointF(x, map.Plot.bottom()));
  DrawText(painter, Invariant(spot, "0.##"), kLabelSize, PayoffChart::AxisColour,
           QPointF(map.X(spot) + 4, map.Plot.top()));
}

void DrawBreakEvens(QPainter& painter, const Mapping& map, const std::vector<double>& prices) {
  const double zero = map.Y(0);
  for (const double b : prices) {
    if (!(map.Price.Low < b && b < map.Price.High)) continue;
    const double x = map.X(b);
    // The outline in the background colour sets the dot apart from the curve and zero line beneath
    // it.
    painter.setPen(QPen(PayoffChart::Background, kBreakEvenOutline));
    painter.setBrush(PayoffChart::BreakEvenColour);
    painter.drawEllipse(QPointF(x, zero), kBreakEvenDiameter / 2, kBreakEvenDiameter / 2);
    painter.setBrush(Qt::NoBrush);
    const QString label = Invariant(b, "0.##");
    DrawText(painter, label, kLabelSize, PayoffChart::BreakEvenColour,
             QPointF(x - PayoffChart::Measure(label, kLabelSize) / 2, zero - 20));
  }
}

void DrawHover(QPainter& painter, const QRectF& plot, double x,
               const PayoffChart::Reading& reading) {
  const double line_x = PixelCentre(x);
  painter.setPen(QPen(PayoffChart::AxisColour, 1));
  painter.drawLine(QPointF(line_x, plot.top()), QPointF(line_x, plot.bottom()));
  // The 16 extra pixels are 8 of padding on each side, matching the text's start at box_x + 8.
  // With a plot from 70 to 670 and a box 120 wide, a pointer at 600 gets its box at 550 instead of
  // 610.
  const double box_width = PayoffChart::Measure(reading.Label, kHoverSize) + 16;
  // Kept inside the plot; a box wider than the plot starts at its left edge.
  const double box_x = std::max(plot.left(), std::min(x + 10, plot.right() - box_width));
  painter.setPen(Qt::NoPen);
  painter.setBrush(PayoffChart::HoverBoxColour);
  painter.drawRoundedRect(QRectF(box_x, plot.top() + 2, box_width, kHoverBoxHeight),
                          kHoverBoxRadius, kHoverBoxRadius);
  painter.setBrush(Qt::NoBrush);
  DrawText(painter, reading.Label, kHoverSize,
           reading.Profit >= 0 ? PayoffChart::ProfitColour : PayoffChart::LossColour,
           QPointF(box_x + 8, plot.top() + 5));
}

}  // namespace

PayoffChart::PayoffChart(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events arrive only while a button is held and the hover readout would
  // not follow the pointer.
  setMouseTracking(true);
  // Qt no longer clears the widget before painting, so Render must fill the whole area on every
  // path.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PayoffChart::SetCurve(std::vector<core::PayoffPoint> curve) {
  curve_ = std::move(curve);
  update();
}

void PayoffChart::SetBreakEvens(std::vector<double> break_evens) {
  break_evens_ = std::move(break_evens);
  update();
}

void PayoffChart::SetSpot(double spot) {
  spot_ = spot;
  update();
}

QFont PayoffChart::Typeface(double size) {
  // Resolved once, on the first call, which needs the GUI application to exist already.
  static const QFont typeface = render::ChartFonts::Typeface(false);
  return render::ChartFonts::Sized(typeface, static_cast<int>(std::lround(size)));
}

double PayoffChart::Measure(const QString& text, double size) {
  return QFontMetricsF(Typeface(size)).horizontalAdvance(text);
}

// A 400 by 300 control gives a plot 316 wide and 260 high. The minimum side keeps both positive in
// a tiny control, so ReadingAt can divide by the width.
QRectF PayoffChart::PlotArea(QSizeF size) {
  const double width = std::max(PlotMinimumSide, size.width() - PlotLeft - PlotRightMargin);
  const double height = std::max(PlotMinimumSide, size.height() - PlotTop - PlotBottomMargin);
  return {PlotLeft, PlotTop, width, height};
}

double PayoffChart::ProfitAtPrice(double price) const {
  return core::PayoffScale::ProfitAtPrice(curve_, price);
}

std::optional<PayoffChart::Reading> PayoffChart::ReadingAt(double x, QSizeF size) const {
  const QRectF plot = PlotArea(size);
  const Range price = core::PayoffScale::PriceRange(curve_);
  if (!Drawable(curve_, price, core::PayoffScale::ProfitRange(curve_))) return std::nullopt;
  if (!(plot.left() <= x && x <= plot.right())) return std::nullopt;
  Reading reading;
  // The inverse of Mapping::X: with the plot at 70 and 600 wide, and prices from 100 to 200, x =
  // 220 reads 125.
  reading.Price = price.Low + (x - plot.left()) / plot.width() * price.Span();
  reading.Profit = ProfitAtPrice(reading.Price);
  reading.Label = QStringLiteral("Precio ") +
                  FromUtf8(core::LocaleNumber::Custom(reading.Price, "0.##")) +
                  QStringLiteral("  ·  ") + MoneyOr(Invariant(reading.Profit, "+#,##0;-#,##0;0"));
  return reading;
}

void PayoffChart::Render(QPainter& painter, QSizeF size) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillRect(QRectF(QPointF(0, 0), size), Background);
  // Building the mapping divides nothing, so it can precede the check; its X and Y are used only
  // after it.
  const Mapping map{PlotArea(size), core::PayoffScale::PriceRange(curve_),
                    core::PayoffScale::ProfitRange(curve_)};
  if (!Drawable(curve_, map.Price, map.Profit)) {
    DrawText(painter, QString::fromUtf8(EmptyText), kEmptySize, AxisColour,
             QPointF(16, size.height() / 2 - 8));
    // Matches the save at the top; each way out of this method has to restore the caller's
    // painter.
    painter.restore();
    return;
  }
  // Later steps paint over earlier ones: grid, zero line, curve, spot, break-evens, then the hover
  // box on top.
  DrawProfitAxis(painter, map);
  DrawPriceAxis(painter, map);
  const double zero = PixelCentre(map.Y(0));
  painter.setPen(QPen(ZeroColour, 1));
  painter.drawLine(QPointF(map.Plot.left(), zero), QPointF(map.Plot.right(), zero));
  DrawCurve(painter, map, curve_);
  DrawSpot(painter, map, spot_);
  DrawBreakEvens(painter, map, break_evens_);
  if (hover_) {
    // The pointer may rest over the axis margins, where there is no reading and nothing is drawn.
    if (const std::optional<Reading> reading = ReadingAt(hover_->x(), size)) {
      DrawHover(painter, map.Plot, hover_->x(), *reading);
    }
  }
  painter.restore();
}

void PayoffChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, size());
}

void PayoffChart::mouseMoveEvent(QMouseEvent* event) {
  hover_ = event->position();
  update();
  QWidget::mouseMoveEvent(event);
}

void PayoffChart::leaveEvent(QEvent* event) {
  hover_.reset();
  update();
  QWidget::leaveEvent(event);
}

void PayoffChart::showEvent(QShowEvent* event) {
  // The check keeps repeated show events from connecting twice. The slot only repaints, as the
  // labels are rebuilt while drawing.
  if (!privacy_) {
    privacy_ =
        connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, this, [this] { update(); });
  }
  QWidget::showEvent(event);
}

void PayoffChart::hideEvent(QHideEvent* event) {
  // A hidden chart needs no repaint when the switch changes; the next show connects again and
  // paints with the current setting.
  disconnect(privacy_);
  privacy_ = {};
  QWidget::hideEvent(event);
}

}  // namespace vc::app
