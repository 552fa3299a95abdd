/*
 * Paints the day's price line and lets a crosshair follow the pointer. Show replaces the data and
 * the mouse handlers record or clear the pointer's x; each then asks for a repaint. paintEvent
 * hands the widget's size and the system time zone to Paint, which builds a fresh DayChartScale
 * and draws from back to front, so the order of its steps decides what covers what. Paint changes
 * no member, so it can also draw on another painter, at another size or on another clock.
 */
#include "VelmorinCharts.App/quotes/DayLineChart.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainterPath>
#include <algorithm>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

namespace {

const QLocale& Spanish() {
  static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
  return spanish;
}

QString TimeText(int64_t epoch_seconds, const QTimeZone& zone) {
  return Spanish().toString(QDateTime::fromSecsSinceEpoch(epoch_seconds, zone), u"HH:mm");
}

QColor WithAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

// Text whose top-left corner is at the point.
void DrawTextAt(QPainter& painter, QPointF top_left, const QString& text, const QColor& colour) {
  painter.setPen(colour);
  // The box is far larger than a label, so only its top-left corner matters and its edges do not
  // cut the text.
  painter.drawText(QRectF(top_left, QSizeF(1e5, 1e5)), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

DayLineChart::DayLineChart(int decimals, QWidget* parent)
    : QWidget(parent), decimals_(std::clamp(decimals, 0, 6)), font_(KitFont(12)) {
  setCursor(Qt::CrossCursor);
  // Without tracking, Qt reports pointer moves only while a button is held, and the crosshair
  // would not follow a plain hover.
  setMouseTracking(true);
}

void DayLineChart::Show(std::vector<core::DayPoint> points, std::optional<double> previous_close,
                        bool rising) {
  points_ = std::move(points);
  // Zero and negative closes are dropped here, because the crosshair headline divides by this
  // value.
  previous_close_ = previous_close && *previous_close > 0 ? previous_close : std::nullopt;
  rising_ = rising;
  update();
}

std::string DayLineChart::Format(double price) const {
  // With two decimals, 12345.5 becomes "12.345,50".
  return core::LocaleNumber::Localize(core::NumberFormat::Number(price, decimals_), Spanish());
}

void DayLineChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  Paint(painter, size(), QTimeZone::systemTimeZone());
}

void DayLineChart::mouseMoveEvent(QMouseEvent* event) {
  // Only x is kept: the crosshair's height comes from the price of the nearest point, not from the
  // pointer.
  pointer_x_ = event->position().x();
  update();
}

void DayLineChart::leaveEvent(QEvent*) {
  pointer_x_.reset();
  update();
}

void DayLineChart::Paint(QPainter& painter, QSizeF size, const QTimeZone& zone) const {
  // Both ways out of this method restore the painter, so the caller gets back its own font, pen
  // and brush.
  painter.save();
  painter.setFont(font_);
  const std::optional<DayChartScale> scale =
      DayChartScale::For(size.width(), size.height(), points_, previous_close_);
  if (!scale) {
    const QRectF plot = DayChartScale::PlotOf(size.width(), size.height());
    // Text is placed by its top-left corner, so 70 px to the left brings it near the centre.
    DrawTextAt(painter, QPointF(plot.width() / 2 - 70, plot.height() / 2),
               QString::fromUtf8(NoDataText), TextColour);
    painter.restore();
    return;
  }
  const QRectF plot = scale->Plot();

  // Price grid.
  for (const double price : scale->GridPrices()) {
    const double y = scale->Y(price);
    painter.setPen(QPen(GridColour, 1));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    // The labels go into the band to the right of the plot, raised 8 px so that the line meets
    // them near mid-height.
    DrawTextAt(painter, QPointF(plot.right() + 8, y - 8), QString::fromStdString(Format(price)),
               TextColour);
  }
  DrawTimeAxis(painter, *scale, zone);

  const QColor colour = rising_ ? Rising : Falling;
  QPainterPath line;
  // Starts at the bottom edge and takes the smallest y, which is the highest point of the line,
  // since y grows downwards.
  double top_of_line = plot.bottom();
  for (size_t i = 0; i < points_.size(); ++i) {
    const QPointF point(scale->X(static_cast<double>(points_[i].Time)), scale->Y(points_[i].Price));
    top_of_line = std::min(top_of_line, point.y());
    if (i == 0) {
      line.moveTo(point);
    } else {
      line.lineTo(point);
    }
  }
  // The area under the line, fading out downwards.
  QPainterPath area = line;
  // Runs down to the bottom edge under the last point and back to under the first, which closes
  // the shape to be filled.
  area.lineTo(scale->X(static_cast<double>(points_.back().Time)), plot.bottom());
  area.lineTo(scale->X(static_cast<double>(points_.front().Time)), plot.bottom());
  area.closeSubpath();
  // Starting at the line's highest point rather than the plot's top gives the strongest shade,
  // about 27 % opacity, to the peak even when the line runs low.
  QLinearGradient gradient(0, top_of_line, 0, plot.bottom());
  gradient.setColorAt(0, WithAlpha(colour, 70 / 255.0));
  gradient.setColorAt(1, WithAlpha(colour, 0));
  painter.fillPath(area, gradient);

  if (previous_close_) {
    // This line stays inside the plot, because the scale's range was widened to include the same
    // previous close.
    const double y = scale->Y(*previous_close_);
    painter.setPen(QPen(WithAlpha(TextColour, 0.6), 1, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    DrawTextAt(
        painter, QPointF(plot.left() + 6, y - 16),
        QStringLiteral("Cierre anterior ") + QString::fromStdString(Format(*previous_close_)),
        TextColour);
  }

  // Stroked after the area and the dashed line, so neither covers it.
  QPen line_pen(colour, 2);
  line_pen.setJoinStyle(Qt::RoundJoin);
  painter.strokePath(line, line_pen);

  // A scale exists only with two or more points, so back() is valid here.
  const core::DayPoint& last = points_.back();
  const QPointF last_point(scale->X(static_cast<double>(last.Time)), scale->Y(last.Price));
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(last_point, 4.5, 4.5);
  DrawPriceTag(painter, plot, last_point.y(), last.Price, colour, Qt::black);

  // Over the label band there is no crosshair. Inside the plot it snaps to a real point, so the
  // time and price it shows belong to the data and are not interpolated.
  if (pointer_x_ && *pointer_x_ >= plot.left() && *pointer_x_ <= plot.right()) {
    DrawCrosshair(painter, *scale, points_[scale->NearestPoint(points_, *pointer_x_)], colour,
                  zone);
  }
  painter.restore();
}

void DayLineChart::DrawPriceTag(QPainter& painter, const QRectF& plot, double y, double price,
                                const QColor& background, const QColor& text) const {
  const QString label = QString::fromStdString(Format(price));
  const QFontMetricsF metrics(font_);
  // Centres the box on y: with a text height of 16 it runs from y - 11 to y + 11. The 12 px of
  // extra width are the 6 px margins on either side of the text.
  const QRectF box(plot.right() + 2, y - metrics.height() / 2 - 3,
                   metrics.horizontalAdvance(label) + 12, metrics.height() + 6);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(box, 3, 3);
  DrawTextAt(painter, box.topLeft() + QPointF(6, 3), label, text);
}

void DayLineChart::DrawTimeAxis(QPainter& painter, const DayChartScale& scale,
                                const QTimeZone& zone) const {
  const QRectF plot = scale.Plot();
  for (const int64_t mark : scale.TimeMarks(zone)) {
    const double x = scale.X(static_cast<double>(mark));
    painter.setPen(QPen(GridColour, 1));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    // Shifts the label 16 px left so that the hour sits roughly centred under its line.
    DrawTextAt(painter, QPointF(x - 16, plot.bottom() + 6), TimeText(mark, zone), TextColour);
  }
}

void DayLineChart::DrawCrosshair(QPainter& painter, const DayChartScale& scale,
                                 const core::DayPoint& point, const QColor& colour,
                                 const QTimeZone& zone) const {
  const QRectF plot = scale.Plot();
  const double x = scale.X(static_cast<double>(point.Time));
  const double y = scale.Y(point.Price);
  painter.setPen(QPen(WithAlpha(CrosshairColour, 0.55), 1, Qt::DashLine));
  painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(colour);
  painter.drawEllipse(QPointF(x, y), 5, 5);
  // Drawn after the last price's tag, so it covers that one where the two meet.
  DrawPriceTag(painter, plot, y, point.Price, TagBackground, Qt::white);

  const QString time = TimeText(point.Time, zone);
  const QFontMetricsF metrics(font_);
  const double text_width = metrics.horizontalAdvance(time);
  const double box_width = text_width + 12;
  // Centres the time box on x but holds it within the plot. With a text 30 px wide the box takes
  // 42 px: in a plot from 0 to 600, x = 5 puts it at 0 and x = 600 at 558.
  double box_x = std::max(plot.left(), x - text_width / 2 - 6);
  box_x = std::min(box_x, plot.right() - text_width - 12);
  // In a plot narrower than the box the right-hand limit would push it past the left edge, so the
  // left edge wins.
  if (plot.width() < box_width) box_x = plot.left();
  const QRectF box(box_x, plot.bottom() + 2, box_width, metrics.height() + 6);
  painter.setPen(Qt::NoPen);
  painter.setBrush(TagBackground);
  painter.drawRoundedRect(box, 3, 3);
  DrawTextAt(painter, box.topLeft() + QPointF(6, 3), time, Qt::white);

  QString headline = time + QStringLiteral("   ") + QString::fromStdString(Format(point.Price));
  if (previous_close_) {
    // A price of 101.5 against a close of 100 gives 1.5. The three parts of the pattern serve
    // positive, negative and zero values, so a rise carries a plus sign.
    headline += QStringLiteral("   ") +
                QString::fromStdString(core::LocaleNumber::Custom(
                    (point.Price / *previous_close_ - 1) * 100, "+0.00;-0.00;0.00")) +
                QStringLiteral(" % sobre el cierre anterior");
  }
  DrawTextAt(painter, QPointF(plot.left() + 6, plot.top()), headline, Qt::white);
}

}  // namespace vc::app
