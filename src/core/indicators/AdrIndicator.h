#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/AdrSettings.h"
#include "core/indicators/Averages.h"
#include "core/indicators/Indicator.h"

namespace vc::core {

// Levels at each day's open plus and minus a share of the average range of the previous days;
// today's upper level tells the average and how much of it today has used. Days start at a fixed
// UTC hour.
class AdrIndicator final : public IndicatorOf<AdrSettings> {
 public:
  std::string_view Key() const override { return "adr"; }
  std::string_view Title() const override { return "ADR"; }
  std::string Describe(const IndicatorSettings& settings) const override;
  bool HasLivePart() const override { return true; }

  using IndicatorOf::ComputeClosed;
  using IndicatorOf::ComputeLive;
  OverlayPtr ComputeClosed(const IndicatorInput& input, const AdrSettings& settings) const override;
  OverlayPtr ComputeLive(const IndicatorInput& input, const AdrSettings& settings) const override;

  // One day of candles: its first and last candle indexes, open, high and low.
  struct Day {
    int First = 0;
    int Last = 0;
    double Open = 0;
    double High = 0;
    double Low = 0;

    bool operator==(const Day& other) const = default;
  };

  // The days of the candles, oldest first, each starting at `day_start_hour_utc`.
  static std::vector<Day> GroupByDay(Averages::Candles candles, int day_start_hour_utc);
  // The mean range of the up to `count` days before day `index`; the oldest loaded day counts as
  // incomplete once a second day exists, so it never enters an average.
  static std::optional<double> AdrBefore(const std::vector<Day>& days, int index, int count);
  // The levels of days from .. to; with `live`, the last day of the list carries the label.
  static OverlayPtr Build(Averages::Candles candles, const IndicatorInput& input,
                          const std::vector<Day>& days, const AdrSettings& settings, int64_t from,
                          int64_t to, bool live);
};

}  // namespace vc::core
