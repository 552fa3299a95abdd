// The countdown box of the forming candle: the time left to its close, in the warning colours
// near the end, with a progress bar of the elapsed part.
#include <QPen>
#include <QString>
#include <algorithm>
#include <optional>

#include "core/chart/ChartGeometry.h"
#include "core/indicators/BarTimer.h"
#include "render/ChartFonts.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/GlyphFont.h"
#include "render/PainterSave.h"

namespace vc::render {
namespace {

// The limits below take over at both ends: a panel 30 px high would give 10.2 and gets 11, one of
// 40 gives 13.6, one of 60 would give 20.4 and gets 18.
constexpr double FontShare = 0.34;  // of the volume panel's height
constexpr double MinFontSize = 11;
constexpr double MaxFontSize = 18;
constexpr double PaddingWithProgress = 12;
constexpr double PaddingWithoutProgress = 8;
constexpr double MinPanelForBox = 20;  // a lower volume panel cannot hold the box
constexpr double PanelMargin = 6;
constexpr double HorizontalPadding = 26;
constexpr double MinHorizontalPadding = 8;
constexpr double AxisGap = 10;
constexpr double ColumnMargin = 3;  // between the box and the sides of the price axis' column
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
  // The newest candle is read at Count() - 1 below, which needs at least one.
  if (snapshot.Candles.empty()) return;
  const double period = snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
  // Without live data this stays at the whole period, the text stays a placeholder and no warning
  // colour is used.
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

  const double size = std::clamp(layout.VolumeHeight * FontShare, MinFontSize, MaxFontSize);
  // Without a positive bottom inset the box sits in the price axis' column; otherwise it stands
  // left of the axis, raised from the bottom by the inset.
  const bool in_axis = !(settings.BottomInset > 0);
  double left = 0;
  double right = 0;
  double padding = HorizontalPadding;
  // Empty until a branch below has settled the size; both branches fill it, so the dereference
  // after them is valid.
  std::optional<GlyphFont> sized;
  if (in_axis) {
    // The price axis' column beside the volume panel holds nothing else: there the box covers
    // neither the newest candle's volume nor any text. Too long a time gets a smaller font.
    left = layout.AxisLeft + ColumnMargin;
    right = layout.Width - ColumnMargin;
    const double room = right - left;
    const double measured = GlyphFont(ChartFonts::MonoTypeface(true), size).Measure(text);
    // Scales the font on the assumption that text width grows in step with size. With a room of
    // 54, a text 60 wide at size 18 gets 18 * (54 - 8) / 60 = 13.8. The test for measured > 0
    // guards the division.
    const double fitting = measured + MinHorizontalPadding > room && measured > 0
                               ? size * (room - MinHorizontalPadding) / measured
                               : size;
    // A column narrower than the minimum padding would give a size of zero or less, hence the
    // floor of 1.
    sized.emplace(ChartFonts::MonoTypeface(true), std::max(1.0, fitting));
    // The box takes the spare width only up to the full padding: in a room of 70, a text of 50
    // gets 20, one of 30 gets 26 instead of 40.
    padding = std::clamp(room - sized->Measure(text), MinHorizontalPadding, HorizontalPadding);
    const double middle = (left + right) / 2;
    left = middle - (sized->Measure(text) + padding) / 2;
    right = middle + (sized->Measure(text) + padding) / 2;
  } else {
    sized.emplace(ChartFonts::MonoTypeface(true), size);
    // The right edge is fixed and the box grows to the left with its text; the font is not shrunk
    // here.
    right = layout.AxisLeft - AxisGap;
    left = right - (sized->Measure(text) + padding);
  }
  const GlyphFont& font = *sized;
  double height = font.Ascent() + font.Descent() +
                  (settings.ShowProgress ? PaddingWithProgress : PaddingWithoutProgress);
  // When the volume panel is too low, a box in the axis column moves down to the summary row
  // beneath it, and that row's height becomes the limit.
  const bool beside_volume = layout.VolumeHeight >= MinPanelForBox;
  const double band = beside_volume ? layout.VolumeHeight : core::ChartGeometry::SummaryHeight;
  // Centred in the band, the capped box keeps at least 3 px free above and below, half of
  // PanelMargin each.
  if (beside_volume || in_axis) height = std::min(height, band - PanelMargin);
  double top = 0;
  if (!in_axis) {
    // The frame's clip has ended: the bottom of the clip is the bottom of the control.
    top = layout.Height - settings.BottomInset - height;
  } else if (beside_volume) {
    top = layout.VolumeTop() + (layout.VolumeHeight - height) / 2;
  } else {
    top = layout.VolumeTop() + layout.VolumeHeight +
          (core::ChartGeometry::SummaryHeight - height) / 2;
  }
  const double bottom = top + height;
  const QRectF box(QPointF(left, top), QPointF(right, bottom));
  NoteText(box, text);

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

  // The text is centred in what remains above the progress track; without a track, 1 px is left
  // out at the bottom as at the top.
  const double text_bottom = bottom - (settings.ShowProgress ? TrackTop : 1);
  painter.setPen(text_color);
  // The y passed is the baseline, so it lies below the middle by half the difference of ascent and
  // descent. With 12 and 4 it is 4 px lower, and the glyphs reach 8 px to either side of the
  // middle.
  font.Draw(painter, (left + right) / 2,
            ((top + 1) + text_bottom) / 2 + (font.Ascent() - font.Descent()) / 2, text,
            TextAlign::Center);
  // The text colour was set outside any PainterSave block, so the pen is put back by hand for the
  // drawing that follows.
  painter.setPen(text_pen_);

  if (!settings.ShowProgress) return;
  const QRectF track(QPointF(left + TrackInset, bottom - TrackTop),
                     QPointF(right - TrackInset, bottom - TrackBottom));
  FillRounded(painter, track, TrackRadius, ChartPalette::Color(ChartPalette::Grid), false);
  // Clamped so that the bar cannot leave its track, even when the time left lies outside the
  // period. A share of 0.25 on a track 40 px wide fills 10 px.
  const double progress =
      std::clamp(core::BarTimer::Progress(left_seconds, period), 0.0, 1.0) * track.width();
  // Written as a negation so that NaN is skipped along with zero and negative widths.
  if (!(progress > 0)) return;
  FillRounded(
      painter, QRectF(track.left(), track.top(), progress, track.height()), TrackRadius,
      ColorOf(warning ? settings.WarningColor.value_or("") : settings.ProgressColor.value_or("")),
      false);
}

}  // namespace vc::render
