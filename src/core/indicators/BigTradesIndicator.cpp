/*
 * Finds trades that are large against the session's mean trade size and draws them as bubbles. The
 * scanner keeps a count and a size sum for the current statistics key; Feed judges a candle
 * against them and then adds it, so candles must arrive oldest first. Closed candles pass through
 * one scanner in order, while the live path rebuilds the sums for the forming candle alone.
 * BuildOverlay turns the bubbles of either path into markers.
 */
#include "core/indicators/BigTradesIndicator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/indicators/Ziroduva.h"
#include "core/marketdata/PriceMath.h"
#include "core/util/NumberFormat.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

// Smaller bubbles get no size label; the diameter is in pixels.
constexpr double kMinDiameterForLabels = 16;

int64_t Millis(TimeSpan span) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

}  // namespace

std::string ToString(const Bubble& bubble) {
  return RecordText("Bubble")
      .Field("OpenTime", bubble.OpenTime)
      .Field("PriceTicks", bubble.PriceTicks)
      .Field("Size", bubble.Size)
      .Field("IsBuy", bubble.IsBuy)
      .Field("Ratio", bubble.Ratio)
      .Str();
}

// The scanner keeps a reference to the settings, so they must outlive it. Zones and times of day
// are converted once here because KeyOf needs them for each candle.
BigTradesScanner::BigTradesScanner(const BigTradesSettings& settings)
    : settings_(settings),
      session_zone_(Ziroduva::Converter(settings.Timezone.value_or(""))),
      new_york_(Ziroduva::Converter("America/New_York")),
      session_start_ms_(Millis(Ziroduva::TimeOfDay(settings.SessionStart, TimeSpan::zero()))),
      rth_open_ms_(Millis(Ziroduva::TimeOfDay(settings.RthOpen, TimeSpan::zero()))),
      rth_close_ms_(Millis(Ziroduva::TimeOfDay(settings.RthClose, TimeSpan::zero()))) {}

BigTradesScanner::Key BigTradesScanner::KeyOf(double time) {
  const int64_t utc = ZoneConverter::ToMillis(time);
  // Subtracting the session start moves the day boundary to it: with a start of 18:00, a candle at
  // 17:59 local time still belongs to the previous day and one at 18:00 begins the new day.
  Key key{.Day = ZoneConverter::DayOf(session_zone_.LocalMillis(utc) - session_start_ms_)};
  if (!settings_.RestartAtRth) return key;
  const int64_t new_york = new_york_.LocalMillis(utc);
  const int64_t new_york_day = ZoneConverter::DayOf(new_york);
  const int64_t time_of_day = ZoneConverter::TimeOfDayMillis(new_york);
  // The opening time counts as inside and the closing time as outside. NewYorkDay stays 0 outside,
  // so candles before the open and after the close can share a key; RTH candles between them still
  // separate the two, since Feed resets on each change and FeedLive stops at the first different
  // key.
  if (time_of_day < rth_open_ms_ || time_of_day >= rth_close_ms_) {
    key.Segment = 1;
  } else {
    key.Segment = 2;
    key.NewYorkDay = new_york_day;
  }
  return key;
}

std::string BigTradesScanner::StatisticsKey(double time) {
  const Key key = KeyOf(time);
  std::string text = ZoneConverter::DateText(key.Day);
  if (key.Segment == 1) text += "|outside_rth";
  if (key.Segment == 2) text += "|rth|" + ZoneConverter::DateText(key.NewYorkDay);
  return text;
}

std::vector<Bubble> BigTradesScanner::Feed(const FootprintCandle& candle) {
  const Key key = KeyOf(candle.OpenTime);
  // A new key clears the sums, so the first candle of a session yields no bubbles. FeedLive sets
  // the key beforehand, which keeps its rebuilt sums from being cleared here.
  if (!has_key_ || !(key == current_)) {
    current_ = key;
    has_key_ = true;
    count_ = 0;
    sum_ = 0;
  }
  std::vector<Bubble> bubbles;
  // The count is tested against 0 as well because a warmup of 0 would otherwise let the mean
  // divide by zero.
  if (!candle.TopTrades.empty() && count_ > 0 && count_ >= settings_.WarmupTrades) {
    // 200 trades with a size sum of 400 have a mean of 2; a multiplier of 10 sets the threshold at
    // 20, unless MinimumSize is higher. A trade of 30 then has the ratio 1.5.
    const double threshold =
        std::max(settings_.MinimumSize, settings_.Multiplier * sum_ / static_cast<double>(count_));
    for (const TopTrade& trade : candle.TopTrades) {
      if (!(trade.Size >= threshold)) continue;
      if (trade.IsBuy ? !settings_.ShowBuys : !settings_.ShowSells) continue;
      bubbles.push_back(
          {candle.OpenTime, trade.PriceTicks, trade.Size, trade.IsBuy, trade.Size / threshold});
    }
  }
  // The candle joins after its trades are judged, so a huge trade cannot raise its own threshold.
  // Candles without bubbles count too.
  count_ += candle.TradeCount;
  sum_ += candle.TradeSizeSum;
  return bubbles;
}

// The ratio 1 maps to the smallest diameter and 4 or more to the largest. Between 10 and 40
// pixels, a ratio of 2.5 gives t = 0.5 and a diameter of 25. A NaN ratio takes the smallest, and a
// maximum below the minimum is raised to it.
double BigTradesIndicator::BubbleDiameter(const Bubble& bubble, const BigTradesSettings& settings) {
  double t = (bubble.Ratio - 1) / 3;
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  const auto min = static_cast<double>(settings.MinDiameter);
  const double max = std::max(static_cast<double>(settings.MaxDiameter), min);
  return min + t * (max - min);
}

std::string BigTradesIndicator::BubbleColor(const std::optional<std::string>& color,
                                            int32_t opacity_percent) {
  // The renderer reads two alpha digits, so an out-of-range opacity from a file is clamped.
  const int64_t alpha = std::clamp<int64_t>(int64_t{opacity_percent} * 255 / 100, 0, 255);
  // Holds "#", two hex digits and the terminator, which is enough because alpha is at most 255.
  char prefix[4];
  std::snprintf(prefix, sizeof prefix, "#%02x", static_cast<unsigned>(alpha));
  const std::string text = color.value_or("");
  // The colour's own alpha is dropped: "#ff2ea67a" at 50 percent becomes "#7f2ea67a", as 50 * 255
  // / 100 is 127.
  return prefix + (text.size() < 6 ? text : text.substr(text.size() - 6));
}

OverlayPtr BigTradesIndicator::BuildOverlay(const std::vector<Bubble>& bubbles, double tick_size,
                                            const BigTradesSettings& settings) {
  const std::string buy = BubbleColor(settings.BuyColor, settings.OpacityPercent);
  const std::string sell = BubbleColor(settings.SellColor, settings.OpacityPercent);
  OverlayBuilder builder;
  for (const Bubble& bubble : bubbles) {
    const double diameter = BubbleDiameter(bubble, settings);
    builder.Add(Marker{.Time = bubble.OpenTime,
                       .Price = PriceMath::TicksToPrice(bubble.PriceTicks, tick_size),
                       .Kind = "bubble",
                       .Color = bubble.IsBuy ? buy : sell,
                       .Text = settings.ShowLabels && diameter >= kMinDiameterForLabels
                                   ? NumberFormat::Custom(bubble.Size, "0.##")
                                   : std::string(),
                       .Direction = 1,
                       .Size = diameter,
                       .OffsetY = 0,
                       .MinColumnPitch = 0});
  }
  return builder.Build();
}

OverlayPtr BigTradesIndicator::ComputeClosed(const IndicatorInput& input,
                                             const BigTradesSettings& settings) const {
  return BuildOverlay(Compute(input.Closed(), settings), input.TickSize(), settings);
}

OverlayPtr BigTradesIndicator::ComputeLive(const IndicatorInput& input,
                                           const BigTradesSettings& settings) const {
  // An empty list has no last candle to read, so this test must come before back().
  if (input.Candles().empty()) return Overlay::Empty();
  BigTradesScanner scanner(settings);
  // Returns the forming candle's bubbles alone; the closed candles add just their counts and sums.
  return BuildOverlay(scanner.FeedLive(input.Closed(), input.Candles().back()), input.TickSize(),
                      settings);
}

}  // namespace vc::core
