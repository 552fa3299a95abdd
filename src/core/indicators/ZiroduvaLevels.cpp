/*
 * Builds the overlay of session levels, volume histograms and liquidity lines. Compute gives each
 * candle its RTH key, derives overnight and weekly keys from those, and asks FindSessions for the
 * spans to draw. For each span, LevelBuilder gathers the candles carrying its key and turns their
 * extremes and volume profile into dashed lines, dropping crossed ones if the settings ask for it.
 * Liquidity lines come from the pivots of the whole list and skip that check. Everything lands in
 * the one OverlayBuilder that LevelBuilder owns.
 */
#include <algorithm>
#include <limits>

#include "core/indicators/Liquidity.h"
#include "core/indicators/VolumeProfile.h"
#include "core/indicators/Ziroduva.h"
#include "core/marketdata/PriceMath.h"

namespace vc::core {
namespace {

struct LineStyle {
  std::string Color;
  double Width = 1;
};

// One computation's context: the candles, their RTH keys, and where levels end.
class LevelBuilder {
 public:
  // Needs at least one candle, because the end of the lines is taken from the last one: with
  // 60-second bars they end 180 seconds after its open time. The keys and settings are held by
  // reference and the candles as a view, so all three must outlive the builder.
  LevelBuilder(std::span<const FootprintCandle> candles, const Ziroduva::Keys& keys,
               double tick_size, double bar_seconds, const ZiroduvaSettings& settings)
      : candles_(candles),
        keys_(keys),
        tick_size_(tick_size),
        bar_seconds_(bar_seconds),
        settings_(settings),
        profile_settings_(settings.ToProfileSettings()),
        line_end_(candles.back().OpenTime + Ziroduva::LevelProjectionBars * bar_seconds),
        any_session_(settings.InvalidationMode.value_or("") == "any_session") {}

  OverlayBuilder& Builder() { return builder_; }
  double LineEnd() const { return line_end_; }

  // The span's candles whose key equals the span's key: a view of the list when they lie side by
  // side, as a day's RTH candles do, else a copy.
  class MemberList {
   public:
    // The span is made on demand, so it stays right after the list object itself was moved. When
    // the candles were copied it points into this object and must not outlive it.
    std::span<const FootprintCandle> View() const {
      return copied_ ? std::span<const FootprintCandle>(owned_) : view_;
    }

   private:
    friend class LevelBuilder;
    std::span<const FootprintCandle> view_;
    std::vector<FootprintCandle> owned_;
    bool copied_ = false;
  };

  // The keys must be the ones the span was found with, as weekly and overnight keys differ from
  // the RTH keys held here. Keys 4, 4, 4 give a view; 4, none, 4, as in a week with overnight
  // candles between its RTH days, give a copy of the two matching candles.
  MemberList Members(const SessionSpan& span, const Ziroduva::Keys& keys) const {
    MemberList members;
    const auto first = static_cast<size_t>(span.FirstIndex);
    const auto last = static_cast<size_t>(span.LastIndex);
    bool side_by_side = true;
    // An empty key never equals the span's key, so a candle without a session also ends the run.
    for (size_t i = first; i <= last && side_by_side; ++i) side_by_side = keys[i] == span.Key;
    if (side_by_side) {
      members.view_ = candles_.subspan(first, last - first + 1);
      return members;
    }
    members.copied_ = true;
    for (size_t i = first; i <= last; ++i) {
      if (keys[i] == span.Key) members.owned_.push_back(candles_[i]);
    }
    return members;
  }

  void AddHighLow(const SessionSpan& span, std::span<const FootprintCandle> members,
                  const LineStyle& style, std::string_view high_suffix,
                  std::string_view low_suffix) {
    // Without this the infinities that start the search would be drawn as prices.
    if (members.empty()) return;
    double high = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    for (const FootprintCandle& candle : members) {
      high = std::max(high, candle.High);
      low = std::min(low, candle.Low);
    }
    AddLevel(Ziroduva::LevelLabel(span.Label, high_suffix), high, span, style);
    AddLevel(Ziroduva::LevelLabel(span.Label, low_suffix), low, span, style);
  }

  // VAL, VAH and POC are each checked for a crossing in AddLevel, so one can vanish while the
  // others stay. The histogram is added regardless of crossings.
  void AddValueArea(const SessionSpan& span, std::span<const FootprintCandle> members,
                    const LineStyle& area, const LineStyle& poc, bool with_histogram) {
    const std::optional<SessionProfile> profile =
        VolumeProfile::BuildSessionProfile(members, profile_settings_);
    if (!profile) return;
    AddLevel(Ziroduva::LevelLabel(span.Label, "VAL"), Price(profile->ValTicks), span, area);
    AddLevel(Ziroduva::LevelLabel(span.Label, "VAH"), Price(profile->VahTicks), span, area);
    AddLevel(Ziroduva::LevelLabel(span.Label, "POC"), Price(profile->PocTicks), span, poc);
    if (with_histogram) AddHistogram(span, members, *profile);
  }

  void AddHistogram(const SessionSpan& span, std::span<const FootprintCandle> members,
                    const SessionProfile& profile) {
    // Tested before Accumulate, so a hidden histogram does not cost a second pass over the levels.
    if (!settings_.ShowVolumeProfile) return;
    builder_.Add(
        Histogram{.StartTime = candles_[static_cast<size_t>(span.FirstIndex)].OpenTime,
                  .EndTime = candles_[static_cast<size_t>(span.LastIndex)].OpenTime + bar_seconds_,
                  .Bars = VolumeProfile::Accumulate(members).VolumeByTick(),
                  .ValTicks = profile.ValTicks,
                  .VahTicks = profile.VahTicks});
  }

  void AddLevel(const std::string& label, double price, const SessionSpan& span,
                const LineStyle& style) {
    // The search begins after the session's last candle, so the candles that formed the level
    // cannot invalidate it.
    if (settings_.InvalidateOnPriceCross && Touched(price, span.LastIndex)) return;
    builder_.Add(Segment{.StartTime = candles_[static_cast<size_t>(span.FirstIndex)].OpenTime,
                         .StartPrice = price,
                         .EndTime = line_end_,
                         .EndPrice = price,
                         .Color = style.Color,
                         .Width = style.Width,
                         .Dashed = true,
                         .Label = settings_.ShowLabels ? label : std::string()});
  }

 private:
  double Price(int32_t ticks) const { return PriceMath::TicksToPrice(ticks, tick_size_); }

  // Both ends of a candle's range count as a touch: a candle from 99 to 100 touches a level at
  // 100. A session ending at the newest candle has nothing after it and gives false.
  bool Touched(double price, int32_t after) const {
    for (size_t j = static_cast<size_t>(after) + 1; j < candles_.size(); ++j) {
      // keys_ holds the RTH keys even when the level comes from an overnight or weekly span, so
      // without "any_session" an overnight candle cannot remove a level.
      if (!any_session_ && !keys_[j]) continue;
      if (candles_[j].Low <= price && price <= candles_[j].High) return true;
    }
    return false;
  }

  std::span<const FootprintCandle> candles_;
  const Ziroduva::Keys& keys_;
  double tick_size_;
  double bar_seconds_;
  const ZiroduvaSettings& settings_;
  ProfileSettings profile_settings_;
  double line_end_;
  bool any_session_;
  OverlayBuilder builder_;
};

LineStyle Style(const std::optional<std::string>& color, int32_t width) {
  return {color.value_or(""), static_cast<double>(width)};
}

void AddLiquidityLevels(OverlayBuilder& builder, const ZiroduvaSettings& settings,
                        SessionClock& clock, std::span<const FootprintCandle> candles,
                        double line_end) {
  std::vector<double> highs, lows;
  highs.reserve(candles.size());
  lows.reserve(candles.size());
  for (const FootprintCandle& candle : candles) {
    highs.push_back(candle.High);
    lows.push_back(candle.Low);
  }
  std::vector<LiquidityPivot> above, below;
  for (const LiquidityPivot& pivot : Liquidity::FindUnsweptPivots(
           highs, lows, settings.LiquidityPivotBars, settings.LiquidityLookbackBars)) {
    (pivot.IsHigh ? above : below).push_back(pivot);
  }
  // Highs are sorted upwards and lows downwards, so the per-side limit keeps the lowest highs and
  // the highest lows. Pivots of equal price keep the order in which they were found.
  std::stable_sort(above.begin(), above.end(),
                   [](const auto& a, const auto& b) { return a.Price < b.Price; });
  std::stable_sort(below.begin(), below.end(),
                   [](const auto& a, const auto& b) { return a.Price > b.Price; });
  // A negative setting is raised to 0 first, since the cast would turn it into a huge count.
  const size_t per_side = static_cast<size_t>(std::max(settings.LiquidityLevelsPerSide, 0));
  const std::string color = settings.LiquidityColor.value_or("");
  for (const std::vector<LiquidityPivot>* side : {&above, &below}) {
    for (size_t k = 0; k < side->size() && k < per_side; ++k) {
      const LiquidityPivot& pivot = (*side)[k];
      // The pivot's index refers to the highs and lows lists, which hold one entry per candle in
      // the same order, so it also finds the candle.
      const double time = candles[static_cast<size_t>(pivot.Index)].OpenTime;
      const std::string label = std::string("Liq ") + (pivot.IsHigh ? "H " : "L ") +
                                Ziroduva::DailyLabel(ZoneConverter::DayOf(clock.LocalTime(time)));
      builder.Add(Segment{.StartTime = time,
                          .StartPrice = pivot.Price,
                          .EndTime = line_end,
                          .EndPrice = pivot.Price,
                          .Color = color,
                          .Width = 1,
                          .Dashed = true,
                          .Label = settings.ShowLabels ? label : std::string()});
    }
  }
}

}  // namespace

// The keys must be complete before the LevelBuilder is made and stay unchanged after, because it
// reads them through a reference.
OverlayPtr Ziroduva::Compute(std::span<const FootprintCandle> candles, double tick_size,
                             double bar_seconds, const ZiroduvaSettings& settings) {
  if (candles.size() < 2) return Overlay::Empty();
  SessionClock clock(settings);
  Keys keys;
  keys.reserve(candles.size());
  for (const FootprintCandle& candle : candles) keys.push_back(clock.KeyOf(candle.OpenTime));
  LevelBuilder levels(candles, keys, tick_size, bar_seconds, settings);

  if (settings.ShowOvernight) {
    const Keys overnight = OvernightKeys(keys);
    for (const SessionSpan& span :
         FindSessions(overnight, settings.OvernightSessionsToLoad, "ON", OvernightLabel)) {
      // The temporary member list lives until this whole call ends, so its view stays valid inside
      // AddHighLow.
      levels.AddHighLow(span, levels.Members(span, overnight).View(),
                        Style(settings.OvernightColor, 1), "H", "L");
    }
  }
  if (settings.ShowYesterday) {
    for (const SessionSpan& span :
         FindSessions(keys, settings.DailySessionsToLoad, "Y", DailyLabel)) {
      // Kept in a named variable because the view is used by two calls and may point into the
      // list's own copy.
      const auto list = levels.Members(span, keys);
      const std::span<const FootprintCandle> members = list.View();
      levels.AddHighLow(span, members, Style(settings.YesterdayHighLowColor, settings.LineWidth),
                        "HOD", "LOD");
      levels.AddValueArea(span, members, Style(settings.ValueAreaColor, settings.LineWidth),
                          Style(settings.PocColor, settings.LineWidth), true);
    }
    // FindSessions leaves out the newest candle's own session, so its histogram is added here,
    // without level lines. When the newest candle lies outside RTH its key is empty and nothing is
    // added.
    if (const std::optional<int64_t> current = keys.back()) {
      const auto first = std::find(keys.begin(), keys.end(), current) - keys.begin();
      const SessionSpan span{*current, static_cast<int32_t>(first),
                             static_cast<int32_t>(candles.size() - 1), DailyLabel(*current)};
      const auto list = levels.Members(span, keys);
      const std::span<const FootprintCandle> members = list.View();
      // The profile supplies the value area marked in the histogram; if nothing has traded there
      // is none, and the histogram is left out.
      if (const auto profile =
              VolumeProfile::BuildSessionProfile(members, settings.ToProfileSettings())) {
        levels.AddHistogram(span, members, *profile);
      }
    }
  }
  if (settings.ShowWeekly) {
    Keys weekly(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      // RTH days 4 to 8, a Monday to a Friday, all get key 4. Candles outside RTH keep an empty
      // key, so they stay out of the weekly extremes and volume.
      if (keys[i]) weekly[i] = WeeklyKey(*keys[i]);
    }
    for (const SessionSpan& span :
         FindSessions(weekly, settings.WeeklySessionsToLoad, "W", WeeklyLabel)) {
      const auto list = levels.Members(span, weekly);
      const std::span<const FootprintCandle> members = list.View();
      const LineStyle width = Style(settings.WeeklyHighLowColor, settings.WeeklyLineWidth);
      levels.AddHighLow(span, members, width, "HOD", "LOD");
      levels.AddValueArea(span, members,
                          Style(settings.WeeklyValueAreaColor, settings.WeeklyLineWidth),
                          Style(settings.WeeklyPocColor, settings.WeeklyLineWidth), false);
    }
  }
  if (settings.ShowLiquidity) {
    AddLiquidityLevels(levels.Builder(), settings, clock, candles, levels.LineEnd());
  }
  return levels.Builder().Build();
}

}  // namespace vc::core
