#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

// Three candles whose first and third ranges do not overlap: the price band the middle candle
// jumped. Times are open times of candles, Unix seconds.
struct FairValueGap {
  int32_t Direction = 0;  // 1 price jumped up, -1 price jumped down
  double Bottom = 0;
  double Top = 0;
  double StartTime = 0;              // the middle candle
  std::optional<double> FilledTime;  // the candle that traded through it; absent while open

  bool operator==(const FairValueGap& other) const;
};

std::string ToString(const FairValueGap& gap);

// A fair value gap that price crossed against its direction and closed beyond: its band now
// reads the other way, until a close back through it.
struct InverseFairValueGap {
  int32_t Direction = 0;  // 1 bullish (from a bearish gap), -1 bearish (from a bullish gap)
  double Bottom = 0;
  double Top = 0;
  double StartTime = 0;           // the candle that completed the inversion
  std::optional<double> EndTime;  // the candle that closed back through; absent while it holds
  double OriginTime = 0;          // the origin gap's middle candle

  bool operator==(const InverseFairValueGap& other) const;
};

std::string ToString(const InverseFairValueGap& gap);

}  // namespace vc::core
