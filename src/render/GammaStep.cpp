// The gamma levels of an index's option chains on its futures chart: level lines with stacked
// labels at the price axis, the strike profile beside the axis and the information box.
#include <QBrush>
#include <QPen>
#include <QString>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/marketdata/PriceMath.h"
#include "core/options/GammaCalculation.h"
#include "core/options/GammaOverlay.h"
#include "core/options/GammaSnapshots.h"
#include "core/util/NumberFormat.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/GammaLabels.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

// QRgb keeps alpha in its top byte: the label box and the profile axis are translucent, the text
// colours opaque.
constexpr QRgb LabelBox = 0xAA121212;
constexpr QRgb ProfileAxis = 0x5AA0A0A0;
constexpr QRgb CallColor = 0xFF26A69A;
constexpr QRgb PutColor = 0xFFEF5350;
constexpr QRgb RegimePositive = 0xFF4CAF50;
constexpr QRgb RegimeNegative = 0xFFE53935;
constexpr QRgb RegimeUnknown = 0xFF9E9E9E;
constexpr QRgb DetailColor = 0xFFDCDCDC;
constexpr QRgb WarningColor = 0xFFFF6A3D;
constexpr int BarAlpha = 200;
constexpr double LabelAxisGap = 12;
constexpr double LabelPadding = 4;
constexpr double BarLabelGap = 4;
constexpr double MinThickness = 3;
constexpr double BoxMargin = 10;
constexpr double BoxPadding = 7;
constexpr double RowGap = 2;

// The renderer's gamma font slots.
enum Slot { LevelSlot = 0, RegimeSlot = 1, DetailSlot = 2, StatusSlot = 3 };

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Both ends count as visible, so a level on the lowest or highest row is still drawn.
bool WithinRows(int32_t ticks, const core::FootprintLayout& layout) {
  return ticks >= layout.LowestTicks && ticks <= layout.HighestTicks;
}

// One line of the information box, kept with its font so that measuring and drawing use the same
// one.
struct InfoRow {
  QString Text;
  QFont Font;
  QColor Color;
};

}  // namespace

// Draws from back to front: the strike profile first, then level lines with their labels, and the
// information box on top. Without an overlay nothing is drawn; without a snapshot only the box can
// appear.
void FootprintRenderer::DrawGamma(QPainter& painter, const core::ChartSnapshot& snapshot,
                                  const core::FootprintLayout& layout,
                                  const core::GammaOverlay* gamma) {
  if (!gamma) return;
  // Read once, so the basis and the status text are judged at the same moment.
  const double now = Now();
  // Stays at its default when there is no snapshot, and the box below still receives it.
  core::GammaBasis basis;
  if (gamma->Snapshot) {
    const core::GammaSnapshot& gamma_snapshot = *gamma->Snapshot;
    basis = core::GammaSnapshots::ResolveBasis(gamma->Settings, gamma_snapshot.Underlying,
                                               gamma_snapshot.Levels.Spot, now);
    if (gamma->Settings.ShowStrikeProfile) {
      DrawGammaStrikeProfile(painter, layout, gamma_snapshot, gamma->Settings, basis.Points);
    }
    // Highest futures price first, so each label can only push the ones below it down.
    std::vector<std::pair<double, core::GammaLine>> lines;
    for (core::GammaLine& line : core::GammaSnapshots::Lines(gamma_snapshot, gamma->Settings)) {
      // The same rounding as in DrawGammaLevel, so the sort follows the prices at which the lines
      // are really drawn. Levels that land on one tick compare equal and keep the order Lines gave
      // them.
      const double key =
          core::GammaSnapshots::RoundToStep(line.IndexLevel + basis.Points, layout.TickSize);
      lines.emplace_back(key, std::move(line));
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Carries the lowest y already taken by a label from one call to the next; 0 is the top of the
    // plot.
    double bottom = 0;
    for (const auto& [key, line] : lines) {
      bottom = DrawGammaLevel(painter, layout, gamma->Settings, line.Label, line.IndexLevel,
                              basis.Points, ColorOf(line.Color), bottom);
    }
  }
  // Outside the snapshot branch on purpose: the status row has to show even when no snapshot has
  // arrived.
  if (gamma->Settings.ShowRegime || gamma->Settings.ShowStatus) {
    DrawGammaInfoBox(painter, snapshot, layout, *gamma, basis, now);
  }
}

// Draws one level and returns the y where the next label may start. With a line spacing of 14, a
// level at y 100 gets a box from 83 to 99 and returns 100; the next level at y 105 would like its
// box at 88 but is pushed to 100 and returns 117. The calls must therefore come in descending
// price order.
double FootprintRenderer::DrawGammaLevel(QPainter& painter, const core::FootprintLayout& layout,
                                         const core::GammaLevelsSettings& settings,
                                         const std::string& label, double index_level,
                                         double basis_points, const QColor& color,
                                         double previous_bottom) {
  const double price =
      core::GammaSnapshots::RoundToStep(index_level + basis_points, layout.TickSize);
  const int32_t ticks = core::PriceMath::PriceToTicks(price, layout.TickSize);
  // A level outside the visible rows takes no label space, so the limit passes through unchanged.
  if (!WithinRows(ticks, layout)) return previous_bottom;
  // Half a row down from the row's top puts the line through the middle of its price row.
  const double y = layout.PriceToTop(price) + layout.RowHeight / 2;
  PixelShapes::StrokeHorizontal(painter, y, 0, layout.AxisLeft, color, settings.LineWidth);

  // Shows the index level and the futures price it maps to: level 5000 with a basis of 20.25 and a
  // tick of 0.25 ends in "5000 → 5020.25".
  const QString text = Text(label) + QLatin1Char(' ') +
                       Text(core::NumberFormat::Custom(index_level, "0")) +
                       QStringLiteral(" \u2192 ") + Text(core::NumberFormat::Custom(price, "0.00"));
  const QFont font = GammaFont(LevelSlot, 11, true);
  const TextLayouts::Metrics& metrics = texts_.MetricsOf(font);
  const double spacing = metrics.LineSpacing;
  const double width = texts_.Width(font, text);
  const double top = std::max(previous_bottom, y - (spacing + 2) - 1);
  const double bottom = top + spacing + 2;
  // Boxes share this right edge and grow leftwards with their text.
  const double right = layout.AxisLeft - LabelAxisGap;
  const double left = right - (width + 2 * LabelPadding);
  PixelShapes::Fill(painter, QRectF(QPointF(left, top), QPointF(right, bottom)),
                    ChartPalette::Color(LabelBox));
  texts_.Draw(painter, font, left + LabelPadding, bottom - metrics.Descent - 1, text, color);
  return bottom + 1;
}

void FootprintRenderer::DrawGammaStrikeProfile(QPainter& painter,
                                               const core::FootprintLayout& layout,
                                               const core::GammaSnapshot& snapshot,
                                               const core::GammaLevelsSettings& settings,
                                               double basis_points) {
  // An absent expiry setting, or one other than "0dte", takes the strikes in Levels.
  const std::vector<core::StrikeExposure>& strikes =
      settings.StrikeProfileExpiry.value_or("") == "0dte" ? snapshot.ZeroDteStrikes
                                                          : snapshot.Levels.Strikes;
  if (strikes.empty()) return;
  const bool split = settings.StrikeProfileMode.value_or("") == "split";
  double peak = 0;
  for (const core::StrikeExposure& s : strikes) {
    // The longest bar sets the scale. With calls at 30 and puts at 50, split mode counts 50 and
    // net mode the difference, 20. Strikes outside the visible rows count too, so bar lengths
    // don't change as the price range moves.
    peak = std::max(peak, split ? std::max(s.CallGex, s.PutGex) : std::fabs(s.CallGex - s.PutGex));
  }
  // The peak divides each bar's value below, so a profile without a positive one stops here.
  if (!(peak > 0)) return;

  // The percentage covers both sides together, hence 200: 20% of a 1000 pixel plot gives 100 per
  // side. The centre line then stands at 898 and the longest right bar ends at 998, 2 pixels short
  // of the price axis.
  const double half = settings.StrikeProfileWidthPercent * layout.AxisLeft / 200.0;
  const double axis_x = layout.AxisLeft - 2 - half;
  PixelShapes::StrokeVertical(painter, axis_x, 0, layout.PlotHeight,
                              ChartPalette::Color(ProfileAxis));
  // A strike bucket's height in pixels, scaled by the setting: 5 points at a tick of 0.25 are 20
  // rows, which at 2 pixels each and 50% give 20. The minimum keeps bars visible when rows are
  // very thin.
  const double thickness =
      std::max(MinThickness, snapshot.Underlying.BucketPoints / layout.TickSize * layout.RowHeight *
                                 settings.StrikeProfileThicknessPercent / 100);
  // In net mode at most one side of a strike is above zero: calls 30 and puts 50 give 0 on the
  // right and 20 on the left.
  const auto right_of = [split](const core::StrikeExposure& s) {
    return split ? s.CallGex : std::max(s.CallGex - s.PutGex, 0.0);
  };
  const auto left_of = [split](const core::StrikeExposure& s) {
    return split ? s.PutGex : std::max(s.PutGex - s.CallGex, 0.0);
  };
  // Chosen among all strikes before the visibility test, so a hidden strike keeps its place and no
  // smaller one is labelled instead.
  const std::set<double> labelled =
      LargestStrikesPerSide(strikes, settings.StrikeProfileLabelsPerSide, right_of, left_of);
  const QFont font = GammaFont(DetailSlot, 11, false);
  for (const core::StrikeExposure& s : strikes) {
    const double price =
        core::GammaSnapshots::RoundToStep(s.Strike + basis_points, layout.TickSize);
    const int32_t ticks = core::PriceMath::PriceToTicks(price, layout.TickSize);
    if (!WithinRows(ticks, layout)) continue;
    const double y = layout.TicksToTop(ticks) + layout.RowHeight / 2;
    const bool chosen = labelled.contains(s.Strike);
    const double right_value = right_of(s);
    const double left_value = left_of(s);
    // The set doesn't record which side chose a strike, so in split mode a strike picked for one
    // side has both its positive values labelled.
    DrawGammaProfileBar(painter, axis_x, y, thickness, right_value / peak * half, true, right_value,
                        font, chosen && right_value > 0);
    DrawGammaProfileBar(painter, axis_x, y, thickness, left_value / peak * half, false, left_value,
                        font, chosen && left_value > 0);
  }
}

// Draws one bar outwards from the centre line at x, with its amount beyond the outer end if asked.
// The caller passes lengths already scaled to pixels.
void FootprintRenderer::DrawGammaProfileBar(QPainter& painter, double x, double y, double thickness,
                                            double length, bool right, double value,
                                            const QFont& font, bool label) {
  // A bar under one pixel is dropped together with its label; the negated test also catches a NaN
  // length.
  if (!(length >= 1)) return;
  const double h = thickness / 2;
  const QRgb color = right ? CallColor : PutColor;
  // Either way the corners run from left to right, so bar.left() and bar.right() are true edges
  // for placing the label.
  const QRectF bar = right ? QRectF(QPointF(x, y - h), QPointF(x + length, y + h))
                           : QRectF(QPointF(x - length, y - h), QPointF(x, y + h));
  // Only the pen and brush change: a saved painter state per bar would cost more than the bar.
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ChartPalette::WithAlpha(color, BarAlpha));
  painter.drawRoundedRect(bar, h, h);
  // Restored before the early return below, so the painter leaves as it came whether or not a
  // label follows.
  painter.setBrush(brush);
  painter.setPen(pen);
  if (!label) return;
  const TextLayouts::Metrics& metrics = texts_.MetricsOf(font);
  // Qt's ascent is positive: centring the glyphs' box on y puts the baseline this far below.
  const double baseline = y + (metrics.Ascent - metrics.Descent) / 2;
  // Put amounts arrive positive and are negated for the text, so the sign tells the side: 2500000
  // reads "+2.5M" on the right and "-2.5M" on the left.
  const QString text = Text(CompactDollars(right ? value : -value));
  if (right) {
    texts_.Draw(painter, font, bar.right() + BarLabelGap, baseline, text,
                ChartPalette::Color(color));
  } else {
    texts_.Draw(painter, font, bar.left() - BarLabelGap, baseline, text, ChartPalette::Color(color),
                TextAlign::Right);
  }
}

// Gathers the rows first, because the box needs their widths and heights before it can be filled,
// and the text has to go on top of the fill.
void FootprintRenderer::DrawGammaInfoBox(QPainter& painter, const core::ChartSnapshot& snapshot,
                                         const core::FootprintLayout& layout,
                                         const core::GammaOverlay& gamma,
                                         const core::GammaBasis& basis, double now) {
  const core::GammaLevelsSettings& settings = gamma.Settings;
  std::vector<InfoRow> rows;
  // Remains the border colour when no regime row is added.
  QColor border = ChartPalette::Color(RegimeUnknown);
  if (settings.ShowRegime && gamma.Snapshot && !gamma.Snapshot->Underlying.IsRuvuroOnly() &&
      snapshot.LastPrice) {
    // Undoes the shift applied to the levels: a last price of 5020.25 with a basis of 20.25 is
    // compared with the index levels as 5000.
    const double index_price = *snapshot.LastPrice - basis.Points;
    const core::GammaRegime regime =
        core::GammaCalculation::ClassifyRegime(gamma.Snapshot->Levels, index_price);
    // These values stand for a regime that is neither positive nor negative.
    QRgb regime_color = RegimeUnknown;
    QString regime_text = QStringLiteral("GAMMA SIN DETERMINAR");
    if (regime == core::GammaRegime::Positive) {
      regime_color = RegimePositive;
      regime_text = QStringLiteral("GAMMA POSITIVA \u00b7 sticky");
    } else if (regime == core::GammaRegime::Negative) {
      regime_color = RegimeNegative;
      regime_text = QStringLiteral("GAMMA NEGATIVA \u00b7 volatile");
    }
    border = ChartPalette::Color(regime_color);
    rows.push_back({regime_text, GammaFont(RegimeSlot, 13, true), border});
    rows.push_back({Text(core::GammaSnapshots::FlipDetail(*gamma.Snapshot, index_price,
                                                          basis.Points, layout.TickSize)),
                    GammaFont(DetailSlot, 11, false), ChartPalette::Color(DetailColor)});
  }
  if (settings.ShowStatus) {
    // This row doesn't depend on a snapshot; the pointer passed is null when there is none.
    const core::GammaSnapshots::Status status =
        core::GammaSnapshots::StatusText(gamma.Snapshot.get(), gamma.Error, settings, basis, now);
    rows.push_back({Text(status.Text), GammaFont(StatusSlot, 10, false),
                    ChartPalette::Color(status.Warning ? WarningColor : DetailColor)});
  }
  // Besides avoiding an empty box, this keeps rows.size() - 1 below from wrapping around.
  if (rows.empty()) return;

  double width = 0;
  // Gaps lie only between rows: three rows start from 14 of padding plus 4 of gaps, before their
  // line spacings are added.
  double height = 2 * BoxPadding + static_cast<double>(rows.size() - 1) * RowGap;
  for (const InfoRow& row : rows) {
    width = std::max(width, texts_.Width(row.Font, row.Text));
    height += texts_.MetricsOf(row.Font).LineSpacing;
  }
  width += 2 * BoxPadding;
  // The box sits at the bottom left, a margin above the plot's end; in a plot too short for it, it
  // starts at the top edge instead.
  const double top = std::max(0.0, layout.PlotHeight - height - BoxMargin);
  // The cap keeps the box's right edge at least one margin away from the price axis.
  const QRectF box(
      QPointF(BoxMargin, top),
      QPointF(std::min(width, layout.AxisLeft - 2 * BoxMargin) + BoxMargin, top + height));
  PixelShapes::Fill(painter, box, ChartPalette::Color(LabelBox));
  PixelShapes::StrokeRect(painter, box, border, 2);
  double y = top + BoxPadding;
  for (const InfoRow& row : rows) {
    const TextLayouts::Metrics& metrics = texts_.MetricsOf(row.Font);
    // The row's glyphs hang from y: the baseline lies one ascent below it.
    texts_.Draw(painter, row.Font, BoxMargin + BoxPadding, y + metrics.Ascent, row.Text, row.Color);
    // Advances by the same spacing and gap that were summed into the height, so the last row ends
    // at the bottom padding.
    y += metrics.LineSpacing + RowGap;
  }
}

}  // namespace vc::render
