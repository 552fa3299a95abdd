/*
 * Finds breakouts of pivot levels on the closed candles and draws them as boxes, lines, arrows and
 * structure tags. Every computation starts with a new engine and classifier and replays the
 * candles in order, collecting the classified events as it goes. Drawing comes after the replay,
 * because boxes and lines are read from the engine's final state while the markers come from the
 * collected events.
 */
#include "core/structure/KeyCandleIndicator.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// A view of the first Closed().Count() candles, without copying them, so it is valid only as long
// as the input's candle storage.
std::span<const FootprintCandle> ClosedOf(const IndicatorInput& input) {
  return {input.Candles().data(), input.Closed().Count()};
}

}  // namespace

OverlayPtr KeyCandleIndicator::ComputeClosed(const IndicatorInput& input,
                                             const KeyCandleSettings& settings) const {
  const std::span<const FootprintCandle> closed = ClosedOf(input);
  if (closed.size() < 3) return Overlay::Empty();
  SignificantBreakoutEngine engine;
  engine.PivotLeftBars = settings.PivotLeftBars;
  engine.PivotRightBars = settings.PivotRightBars;
  engine.MaxActiveLevels = settings.MaxActiveLevels;
  engine.BreakoutStrengthMultiplier = settings.BreakoutStrengthMultiplier;
  engine.FvgBoxExtendBars = settings.FvgBoxExtendBars;
  engine.MaxLevelAgeBars = settings.MaxLevelAgeBars;
  BreakoutStructureClassifier classifier(settings.StructureReactionAtr);
  std::optional<TrendHistory> trend;
  SignificantBreakoutEngine::TrendFilter filter;
  // The trend history is filled before the replay starts, and the filter keeps a pointer to it, so
  // it has to stay alive and in place until the loop is done. With the option off, the filter is
  // passed on default-constructed.
  if (settings.OnlyWithTrend) {
    trend.emplace(input.Timeframe());
    trend->Update(closed, static_cast<int>(closed.size()));
    filter = TrendAgreement{&*trend};
  }
  std::vector<ClassifiedBreakout> classified;
  for (size_t i = 0; i < closed.size(); ++i) {
    // The classifier gets candle i before the engine does, so its structure already includes that
    // candle when the events reported on it are classified.
    classifier.Feed(closed[i]);
    for (BreakoutEvent& event : engine.ProcessClosedBar(static_cast<int32_t>(i), closed, filter)) {
      // Expired events get no arrow or tag; expired boxes and lines are still drawn, from the
      // engine's own lists.
      if (event.IsExpired) continue;
      // Events come from the candle after their breakout candle, so i >= 1 here.
      const BreakoutStructureKind kind = classifier.Classify(event, closed[i - 1]);
      // The kind has to be worked out before this move, which hands the event's contents to the
      // list.
      classified.push_back({std::move(event), kind});
    }
  }
  return BuildOverlay(input, settings, engine, classified);
}

OverlayPtr KeyCandleIndicator::BuildOverlay(const IndicatorInput& input,
                                            const KeyCandleSettings& settings,
                                            const SignificantBreakoutEngine& engine,
                                            std::span<const ClassifiedBreakout> classified) {
  const std::span<const FootprintCandle> closed = ClosedOf(input);
  OverlayBuilder builder;
  if (closed.empty()) return builder.Build();
  const auto last = static_cast<int64_t>(closed.size()) - 1;
  const double seconds = input.Timeframe().Seconds;
  // Bars past the newest closed candle (the boxes reach beyond it) are extrapolated by the
  // timeframe, and so is a bar before the first one.
  const auto time_of = [&](int64_t bar) {
    if (bar > last) return closed.back().OpenTime + static_cast<double>(bar - last) * seconds;
    if (bar < 0) return closed.front().OpenTime + static_cast<double>(bar) * seconds;
    return closed[static_cast<size_t>(bar)].OpenTime;
  };
  const std::string resistance = settings.ResistanceColor.value_or("");
  const std::string support = settings.SupportColor.value_or("");
  const std::string expired = settings.ExpiredColor.value_or("");
  // The explicit return type keeps this a reference to one of the strings above; a plain auto
  // would copy the string on each call.
  const auto color_of = [&](BreakoutLevelType type) -> const std::string& {
    return type == BreakoutLevelType::Resistance ? resistance : support;
  };
  const auto line = [&](double price, double start, double end, const std::string& color,
                        bool dashed) {
    builder.Add(Segment{start, price, end, price, color, 2, dashed, ""});
  };
  // A stored transparency outside 0 to 100 is held to it, so the alpha stays two digits.
  const double opacity = 100 - std::clamp(settings.BoxBackgroundTransparency, 0, 100);
  // A transparency of 80 leaves an opacity of 20 and an alpha of 51. Halves go to the even number:
  // 90 gives 25.5 and so 26, while 70 gives 76.5 and so 76.
  const auto alpha = static_cast<int>(RoundHalfEven(opacity * 255 / 100));

  for (const FvgBox& box : engine.FvgBoxes()) {
    const std::string& color = box.IsExpired ? expired : color_of(box.Type);
    // Sorting the two prices gives the zone a bottom no higher than its top, whichever way round
    // the box stores them.
    builder.Add(Zone{time_of(box.StartBar), time_of(box.EndBar), std::min(box.Top, box.Bottom),
                     std::max(box.Top, box.Bottom), WithAlpha(color, alpha), color, ""});
  }
  for (const BreakoutLine& resolved : engine.ResolvedLines()) {
    line(resolved.Price, time_of(resolved.PivotBar), time_of(resolved.EndBar),
         resolved.IsExpired ? expired : color_of(resolved.Type), false);
  }
  for (const BreakoutLevel& level : engine.CrossedLevelsWithoutSignal()) {
    // A level without a crossing bar falls back to its pivot, which gives a line of no length.
    line(level.Price(), time_of(level.PivotBar()),
         time_of(level.CrossedAtBar().value_or(level.PivotBar())), color_of(level.Type()), true);
  }
  // Taken from all candles, not just the closed ones, so uncrossed levels reach a candle that is
  // still forming. The list can't be empty here, since closed is a prefix of it and was checked
  // above.
  const double newest_time = input.Candles().back().OpenTime;
  for (const BreakoutLevel& level : engine.ActiveLevels()) {
    // A level can be crossed and still be active; its line then stops at the crossing bar.
    line(level.Price(), time_of(level.PivotBar()),
         level.CrossedAtBar() ? time_of(*level.CrossedAtBar()) : newest_time,
         color_of(level.Type()), true);
  }

  const double tick = input.TickSize();
  for (const ClassifiedBreakout& breakout : classified) {
    const FootprintCandle& c = closed[static_cast<size_t>(breakout.Event.ConfirmBar)];
    const bool bullish = breakout.Event.IsBullish();
    const std::string& arrow_color = bullish ? resistance : support;
    const auto marker = [&](double price, const char* kind, const std::string& color,
                            std::string text, int32_t direction, double offset) {
      builder.Add(
          Marker{c.OpenTime, price, kind, color, std::move(text), direction, ArrowSize, offset, 0});
    };
    // The arrow's distance is part of its price, counted in ticks, so its pixel offset is 0.
    // Bullish arrows sit below the low, bearish ones above the high.
    marker(bullish ? c.Low - ArrowTickDistance * tick : c.High + ArrowTickDistance * tick, "arrow",
           arrow_color, "", bullish ? 1 : -1, 0);
    // Skips only the tag, as the arrow has been added by now.
    if (!settings.ShowStructureLabels) continue;
    const auto [text, color] = [&]() -> std::pair<const char*, std::string> {
      switch (breakout.Kind) {
        case BreakoutStructureKind::StructuralBos:
          return {"BOS", arrow_color};
        case BreakoutStructureKind::MinorPivotBreak:
          return {"pivot", expired};
        case BreakoutStructureKind::Choch:
          return {"CHoCH", std::string(ChochColor)};
        case BreakoutStructureKind::NoStructure:
          break;
      }
      // Reached by NoStructure, and by any value the switch doesn't name, so the lambda returns on
      // every path.
      return {"S/E", expired};
    }();
    // Unlike the arrow, the tag is anchored on the candle's low or high itself and kept clear of
    // it by a pixel offset, whose sign follows the side.
    marker(bullish ? c.Low : c.High, "tag", color, text, 1,
           bullish ? LabelOffsetPixels : -LabelOffsetPixels);
  }
  return builder.Build();
}

// Puts a new alpha in front of the colour digits, replacing one that is already there: with alpha
// 51, both "#2ea67a" and "#e62ea67a" become "#332ea67a".
std::string KeyCandleIndicator::WithAlpha(std::string_view color, int alpha) {
  const size_t digits = color.find_first_not_of('#');
  // Without any digit the search returns npos, and substr would throw on that position.
  std::string_view rest =
      digits == std::string_view::npos ? std::string_view() : color.substr(digits);
  if (rest.size() == 8) rest.remove_prefix(2);
  // Two hex digits and the terminator; the clamp to 0 to 255 keeps the number from needing a third
  // digit.
  char alpha_digits[3];
  std::snprintf(alpha_digits, sizeof alpha_digits, "%02X",
                static_cast<unsigned>(std::clamp(alpha, 0, 255)));
  return "#" + std::string(alpha_digits) + std::string(rest);
}

}  // namespace vc::core
