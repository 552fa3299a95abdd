/*
 * Draws an Elliott wave count as chart overlays. ComputeClosed runs the analysis over the closed
 * candles, has AddGroup turn each group into line segments and label tags, and adds a badge for
 * the wave in progress. Nothing is kept between calls, so the overlay depends only on the input
 * and the settings.
 */
#include "core/structure/ElliottIndicator.h"

#include <span>

#include "core/structure/ElliottWaves.h"
#include "core/util/LocaleNumber.h"

namespace vc::core {

std::string ElliottIndicator::Describe(const IndicatorSettings& settings) const {
  const ElliottSettings* typed = Cast(settings);
  // Settings that Cast doesn't accept give an empty description.
  if (!typed) return {};
  return "(" + LocaleNumber::Custom(typed->AtrMultiple, "0.#") + " ATR)";
}

OverlayPtr ElliottIndicator::ComputeClosed(const IndicatorInput& input,
                                           const ElliottSettings& settings) const {
  // A view of the first Closed().Count() candles, without copying them; any later candle stays out
  // of the count.
  const std::span<const FootprintCandle> closed(input.Candles().data(), input.Closed().Count());
  const ElliottAnalysis analysis =
      ElliottWaves::Analyse(closed, settings.AtrMultiple, settings.ShowInProgress);
  OverlayBuilder builder;
  for (const ElliottGroup& group : analysis.Groups) AddGroup(builder, group, settings);
  // The badge needs both its text and a pivot to stand on; with either one absent it is left out.
  if (analysis.Status && analysis.StatusPivot) {
    builder.Add(Marker{.Time = analysis.StatusPivot->Time,
                       .Price = analysis.StatusPivot->Price,
                       .Kind = "badge",
                       .Color = settings.InProgressColor.value_or(""),
                       .Text = *analysis.Status,
                       .Direction = analysis.StatusPivot->IsHigh ? 1 : -1,
                       .Size = 5,
                       .OffsetY = 8,
                       .MinColumnPitch = 0});
  }
  return builder.Build();
}

void ElliottIndicator::AddGroup(OverlayBuilder& builder, const ElliottGroup& group,
                                const ElliottSettings& settings) {
  // Bound by reference to the settings member, so the optional isn't copied; any kind other than
  // impulse or correction takes the in-progress colour.
  const std::optional<std::string>& color =
      group.Kind == ElliottKind::Impulse      ? settings.ImpulseColor
      : group.Kind == ElliottKind::Correction ? settings.CorrectionColor
                                              : settings.InProgressColor;
  const std::string line_color = color.value_or("");
  // Each leg joins a point to the one before it, so counting starts at 1: six points give five
  // legs, and a group with one point or none draws no line.
  for (size_t i = 1; i < group.Points.size(); ++i) {
    const ElliottPivot& from = group.Points[i - 1].Pivot;
    const ElliottPivot& to = group.Points[i].Pivot;
    builder.Add(Segment{.StartTime = from.Time,
                        .StartPrice = from.Price,
                        .EndTime = to.Time,
                        .EndPrice = to.Price,
                        .Color = line_color,
                        .Width = static_cast<double>(settings.LineWidth),
                        .Dashed = group.Kind == ElliottKind::InProgress || group.Points[i].Running,
                        .Label = ""});
  }
  for (const ElliottPoint& point : group.Points) {
    // The starting point of a count has no label, yet it still anchors the first leg above.
    if (point.Text.empty()) continue;
    // The offset is negative at a high and positive at a low, which puts the tag 12 pixels outside
    // the wave on either side.
    builder.Add(Marker{.Time = point.Pivot.Time,
                       .Price = point.Pivot.Price,
                       .Kind = "tag",
                       .Color = line_color,
                       .Text = point.Text,
                       .Direction = 1,
                       .Size = 5,
                       .OffsetY = point.Pivot.IsHigh ? -LabelOffsetPixels : LabelOffsetPixels,
                       .MinColumnPitch = 0});
  }
}

}  // namespace vc::core
