#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/RangeStrategySettings.h"

namespace vc::test {

inline constexpr double kRangeTick = 0.25;
// 2025-01-15 14:15 UTC: candle 17, where the base range validates, opens at 19:30 in Madrid.
inline constexpr double kRangeStart = 1'736'950'500;
inline constexpr double kRangeBar = 900;

// A candle body; the wicks reach a quarter beyond it unless given.
struct Body {
  double Open = 0;
  double Close = 0;
  double High = NAN;
  double Low = NAN;
};

// Fifteen-minute candles from kRangeStart with these bodies.
inline std::vector<core::FootprintCandle> RangeCandles(const std::vector<Body>& bodies) {
  std::vector<core::FootprintCandle> candles;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const Body& b = bodies[i];
    const double high = std::isnan(b.High) ? std::max(b.Open, b.Close) + 0.25 : b.High;
    const double low = std::isnan(b.Low) ? std::min(b.Open, b.Close) - 0.25 : b.Low;
    candles.emplace_back(kRangeStart + kRangeBar * static_cast<double>(i), b.Open, high, low,
                         b.Close, kRangeTick);
  }
  return candles;
}

// Five flat candles at 100, an impulse to 104 over candles 5 to 8 (its last candle ends it), then
// bodies between 101 and 104: the top is touched on candles 11-12 (one touch) and 15, the bottom
// on 13 and 17. With BaseRangeSettings (MinRangeCandles 9) the range validates at candle 17 with
// both sides confirmed; with MinRangeCandles 7 at candle 15 with only the top.
inline std::vector<Body> BaseRange() {
  return {{100, 100}, {100, 100},   {100, 100},    {100, 100},    {100, 100},   // 0-4
          {100, 101}, {101, 102},   {102, 103},    {103, 104},                  // 5-8
          {104, 101}, {101, 102},   {102, 103.75}, {103.75, 102},               // 9-12
          {102, 101}, {101, 103.5}, {103.5, 104},  {104, 102},    {102, 101}};  // 13-17
}

inline core::RangeStrategySettings BaseRangeSettings(int32_t min_range_candles = 9) {
  core::RangeStrategySettings s;
  s.MinTouches = 2;
  s.MinRangeCandles = min_range_candles;
  s.MaxRangeCandles = 40;
  s.MinRiskRewardFalseBreakout = 1;
  return s;
}

inline std::vector<Body> Then(std::vector<Body> bodies, const std::vector<Body>& more) {
  bodies.insert(bodies.end(), more.begin(), more.end());
  return bodies;
}

inline std::vector<Body> Prefix(const std::vector<Body>& bodies, size_t count) {
  return std::vector<Body>(bodies.begin(), bodies.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace vc::test
