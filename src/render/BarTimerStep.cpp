// The countdown box of the forming candle: the time left to its close, in the warning colours
// near the end, with a progress bar of the elapsed part.
#include <QPen>
#include <QString>
#include <algorithm>

#include "core/indicators/BarTimer.h"
#include "render/ChartFonts.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/GlyphFont.h"
#include "render/PainterSave.h"

namespace vc::render {
namespace {

constexpr double FontShare = 0.34;  // of the volume panel's height
constexpr double MinFontSize = 11;
constexpr double MaxFontSize = 18;
constexpr double PaddingWithProgress = 12;
constexpr double PaddingWithoutProgress = 8;
constexpr double MinPanelForBox = 20;  // a lower volume panel cannot hold the box
constexpr double PanelMargin = 6;
constexpr double HorizontalPadding = 26;
constexpr double AxisGap = 10;
constexpr double AbovePriceAreaBottom = 6;
constexpr double BoxRadius = 7;
constexpr double TrackInset = 8;
constexpr double TrackTop = 6;  // above the box's bottom
constexpr double TrackBottom = 3;
constexpr double TrackRadius = 1.5;

void FillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                 bool smooth) {
  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace

void FootprintRenderer::DrawBarTimer(QPainter& painter, const core::ChartSnapshot& snapshot,
                                     const core::FootprintLayout& layout,
                                     const core::BarTimerSettings& settings, bool no_live_data) {
  if (snapshot.Candles.empty()) return;
  const double period = snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
  double left_seconds = period;
  bool warning = false;
  QString text = QStringLiteral("--:--");
  if (!no_live_data) {
    const double now = Now();
    const double open_time = snapshot.Candles[snapshot.Candles.Count() - 1].OpenTime;
    left_seconds = core::BarTimer::SecondsLeft(open_time, period, now);
    warning = core::BarTimer::IsWarning(settings, left_seconds);
    text = QString::fromStdString(core::BarTimer::Format(left_seconds));
  }
  const QColor text_color =
      ColorOf(warning ? settings.WarningColor.value_or("") : settings.TextColor.value_or(""));

  const GlyphFont font(ChartFonts::MonoTypeface(true),
                       std::clamp(layout.VolumeHeight * FontShare, MinFontSize, MaxFontSize));
  double height = font.Ascent() + font.Descent() +
                  (settings.ShowProgress ? PaddingWithProgress : PaddingWithoutProgress);
  if (layout.VolumeHeight >= MinPanelForBox) {
    height = std::min(height, layout.VolumeHeight - PanelMargin);
  }
  const double width = font.Measure(text) + HorizontalPadding;
  const double right = layout.AxisLeft - AxisGap;
  const double left = right - width;
  double top = 0;
  if (settings.BottomInset > 0) {
    // The frame's clip has ended: the bottom of the clip is the bottom of the control.
    top = layout.Height - settings.BottomInset - height;
  } else if (layout.VolumeHeight >= MinPanelForBox) {
    top = layout.VolumeTop() + (layout.VolumeHeight - height) / 2;
  } else {
    top = layout.PlotHeight - height - AbovePriceAreaBottom;
  }
  const double bottom = top + height;
  const QRectF box(QPointF(left, top), QPointF(right, bottom));

  FillRounded(painter, box, BoxRadius, ColorOf(settings.BackgroundColor.value_or("")), true);
  {
    PainterSave save(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen border(warning ? text_color : ChartPalette::Color(ChartPalette::Grid));
    border.setWidthF(1);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, BoxRadius, BoxRadius);
  }

  const double text_bottom = bottom - (settings.ShowProgress ? TrackTop : 1);
  painter.setPen(text_color);
  font.Draw(painter, (left + right) / 2,
            ((top + 1) + text_bottom) / 2 + (font.Ascent() - font.Descent()) / 2, text,
            TextAlign::Center);
  painter.setPen(text_pen_);

  if (!settings.ShowProgress) return;
  const QRectF track(QPointF(left + TrackInset, bottom - TrackTop),
                     QPointF(right - TrackInset, bottom - TrackBottom));
  FillRounded(painter, track, TrackRadius, ChartPalette::Color(ChartPalette::Grid), false);
  const double progress =
      std::clamp(core::BarTimer::Progress(left_seconds, period), 0.0, 1.0) * track.width();
  if (!(progress > 0)) return;
  FillRounded(
      painter, QRectF(track.left(), track.top(), progress, track.height()), TrackRadius,
      ColorOf(warning ? settings.WarningColor.value_or("") : settings.ProgressColor.value_or("")),
      false);
}

}  // namespace vc::render
