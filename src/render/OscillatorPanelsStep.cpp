// The oscillator panels between the price area and the volume panel: guides, histogram and line
// series scaled to the visible values, the panel's title and the last value of each line.
#include <QLineF>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/indicators/OscillatorPanels.h"
#include "core/util/NumberFormat.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/OverlayColumns.h"
#include "render/PainterSave.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

constexpr double PlotTopInset = 14;  // room for the title
constexpr double PlotBottomInset = 4;
constexpr double MinPlotHeight = 10;
constexpr int SeparatorAlpha = 110;
constexpr int GuideAlpha = 90;
constexpr int MiddleGuideAlpha = 50;  // the 50 line of a 0 … 100 oscillator
constexpr double HistogramShare = 0.6;
constexpr double TextInset = 6;
constexpr double TitleBaseline = 11;
constexpr double ValuePitch = 12;
constexpr double SmallestRange = 1e-9;

// The value range of a panel over the points of the visible columns.
struct ValueRange {
  double Min = 0;
  double Max = 0;
};

ValueRange RangeOf(const core::OscillatorPanel& panel, const core::OverlayProjection& projection,
                   const core::FootprintLayout& layout) {
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  bool histogram = false;
  const OverlayColumns::ColumnTimes outside =
      OverlayColumns::TimesAround(projection.Candles(), layout.StartIndex, layout.EndIndex - 1);
  for (const core::PanelSeries& series : panel.Series) {
    histogram = histogram || series.IsHistogram;
    for (const core::PanelPoint& point : series.Points) {
      if (!std::isfinite(point.Value) || outside.Excludes(point.Time) ||
          !OverlayColumns::IsVisible(OverlayColumns::IndexOf(projection, point.Time), layout)) {
        continue;
      }
      lowest = std::min(lowest, point.Value);
      highest = std::max(highest, point.Value);
    }
  }
  const bool any = lowest <= highest;
  ValueRange range{panel.Minimum.value_or(any ? lowest : -1.0),
                   panel.Maximum.value_or(any ? highest : 1.0)};
  // A histogram without a fixed floor keeps its zero line in view.
  if (!panel.Minimum && histogram) {
    range.Min = std::min(0.0, range.Min);
    range.Max = std::max(0.0, range.Max);
  }
  if (!(range.Max - range.Min >= SmallestRange)) range.Max = range.Min + 1;
  return range;
}

// An anti-aliased line through the points, flat at its ends and round at its joins. Qt strokes a
// long polyline as one self-overlapping outline, several times slower than its pieces: the line is
// stroked segment by segment with a disc of the line's width at each inner point. A flat-capped
// pen strokes the separate lines of one drawLines call one by one, as single drawLine calls would,
// without their cost per call.
void StrokeRoundJoined(QPainter& painter, const std::vector<QPointF>& points,
                       std::vector<QLineF>& lines, const QColor& color, double width) {
  if (points.size() < 2) return;
  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(color);
  pen.setWidthF(width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  lines.clear();
  for (size_t i = 1; i < points.size(); ++i) lines.emplace_back(points[i - 1], points[i]);
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    painter.drawEllipse(points[i], width / 2, width / 2);
  }
}

}  // namespace

void FootprintRenderer::DrawOscillatorPanels(QPainter& painter, const core::ChartSnapshot& snapshot,
                                             const core::FootprintLayout& layout) {
  const double bar_seconds = OverlayColumns::BarSeconds(snapshot);
  if (layout.OscillatorPanels <= 0 ||
      !OverlayColumns::CanProject(snapshot.Candles, layout, bar_seconds)) {
    return;
  }
  const std::vector<core::OscillatorPanel> panels =
      core::OscillatorPanels::Collect(snapshot.Overlays);
  if (panels.empty()) return;
  const core::OverlayProjection projection(snapshot.Candles, layout, bar_seconds);
  const double panel_height = layout.OscillatorPanelHeight();
  const QColor muted = ChartPalette::Color(ChartPalette::MutedText);
  const size_t shown = std::min(panels.size(), static_cast<size_t>(layout.OscillatorPanels));
  const OverlayColumns::ColumnTimes beyond_visible =
      OverlayColumns::TimesAround(snapshot.Candles, layout.StartIndex, layout.EndIndex - 1);
  const OverlayColumns::ColumnTimes beyond_line =
      OverlayColumns::TimesAround(snapshot.Candles, layout.StartIndex - 1, layout.EndIndex);

  for (size_t j = 0; j < shown; ++j) {
    const core::OscillatorPanel& panel = panels[j];
    const double top = layout.PlotHeight + static_cast<double>(j) * panel_height;
    const double plot_top = top + PlotTopInset;
    const double plot_bottom = top + panel_height - PlotBottomInset;
    if (plot_bottom - plot_top < MinPlotHeight) continue;
    PixelShapes::StrokeHorizontal(painter, top, 0, layout.Width,
                                  ChartPalette::WithAlpha(ChartPalette::MutedText, SeparatorAlpha));

    const ValueRange range = RangeOf(panel, projection, layout);
    auto y_of = [&](double value) {
      return OverlayColumns::Pulled(plot_bottom - (value - range.Min) / (range.Max - range.Min) *
                                                      (plot_bottom - plot_top));
    };
    {
      PainterSave clip(painter);
      painter.setClipRect(QRectF(QPointF(0, top + 1), QPointF(layout.AxisLeft, top + panel_height)),
                          Qt::IntersectClip);
      for (const double guide : panel.Guides) {
        if (guide < range.Min || guide > range.Max) continue;
        PixelShapes::StrokeHorizontal(
            painter, y_of(guide), 0, layout.AxisLeft,
            ChartPalette::WithAlpha(ChartPalette::MutedText,
                                    guide == 50 ? MiddleGuideAlpha : GuideAlpha));
      }
      std::vector<QPointF> points;
      std::vector<QLineF> lines;
      for (const core::PanelSeries& series : panel.Series) {
        if (series.Points.empty()) continue;
        if (series.IsHistogram) {
          const double zero = y_of(0);
          const double width = std::max(1.0, layout.ColumnWidth * HistogramShare);
          const QColor positive = ColorOf(series.Color);
          const QColor negative =
              series.NegativeColor.empty() ? positive : ColorOf(series.NegativeColor);
          for (const core::PanelPoint& point : series.Points) {
            if (beyond_visible.Excludes(point.Time)) continue;
            const int32_t i = OverlayColumns::IndexOf(projection, point.Time);
            if (!OverlayColumns::IsVisible(i, layout) || !std::isfinite(point.Value)) continue;
            const double y = y_of(point.Value);
            const double left = layout.ColumnLeft(i) + layout.ColumnWidth / 2 - width / 2;
            const double top_edge = std::min(y, zero);
            PixelShapes::Fill(painter,
                              QRectF(left, top_edge, width, std::max(1.0, std::fabs(zero - y))),
                              point.Value < 0 ? negative : positive);
          }
          continue;
        }
        // One point beyond each edge, so the line leaves the panel at the clip.
        points.clear();
        for (const core::PanelPoint& point : series.Points) {
          if (beyond_line.Excludes(point.Time)) continue;
          const int32_t i = OverlayColumns::IndexOf(projection, point.Time);
          if (i < layout.StartIndex - 1 || i > layout.EndIndex || !std::isfinite(point.Value)) {
            continue;
          }
          points.emplace_back(layout.ColumnLeft(i) + layout.ColumnWidth / 2, y_of(point.Value));
        }
        StrokeRoundJoined(painter, points, lines, ColorOf(series.Color), series.Width);
      }
    }

    DrawLabel(painter, TextInset, top + TitleBaseline, QString::fromStdString(panel.Title), muted);
    // A bounded oscillator (0 … 100) reads to one decimal, an unbounded one to two.
    const char* const pattern = panel.Maximum ? "0.0" : "0.00";
    int k = 0;
    for (const core::PanelSeries& series : panel.Series) {
      if (series.IsHistogram || series.Points.empty()) continue;
      DrawLabel(
          painter, layout.AxisLeft + TextInset, top + TitleBaseline + ValuePitch * k,
          QString::fromStdString(core::NumberFormat::Custom(series.Points.back().Value, pattern)),
          ColorOf(series.Color));
      ++k;
    }
  }
  painter.setPen(text_pen_);
}

}  // namespace vc::render
