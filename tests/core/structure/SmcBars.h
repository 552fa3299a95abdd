#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "core/structure/SmcRecords.h"

namespace vc::test {

// Bars of the SMC tests: one minute apart from 2025-01-15 15:00 UTC, all on that trading date.
struct HighLow {
  double High = 0;
  double Low = 0;
};

inline constexpr double kSmcStart = 1'736'953'200;

inline core::CalendarDate SmcTestDate() {
  using namespace std::chrono;
  return core::CalendarDate{2025y / January / 15};
}

// Bars closing at the middle of their range, opening at the previous bar's close.
inline std::vector<core::SmcBar> MidBars(const std::vector<HighLow>& ranges) {
  std::vector<core::SmcBar> bars;
  double open = ranges.empty() ? 0 : (ranges[0].High + ranges[0].Low) / 2;
  for (size_t i = 0; i < ranges.size(); ++i) {
    const double close = (ranges[i].High + ranges[i].Low) / 2;
    bars.push_back(core::SmcBar{kSmcStart + 60.0 * static_cast<double>(i), open, ranges[i].High,
                                ranges[i].Low, close, SmcTestDate()});
    open = close;
  }
  return bars;
}

// A seeded random walk on a 0.25 grid. Symmetric bars open and close at the middle of their
// range, so their upper and lower wicks are equal.
inline std::vector<core::SmcBar> WalkBars(int count, bool symmetric, uint64_t seed = 7) {
  std::mt19937_64 rng(seed);
  std::vector<core::SmcBar> bars;
  double close = 5000;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    close += 0.25 * (static_cast<double>(rng() % 17) - 8);
    double high = std::max(open, close) + 0.25 * static_cast<double>(rng() % 5);
    double low = std::min(open, close) - 0.25 * static_cast<double>(rng() % 5);
    core::SmcBar bar{kSmcStart + 60.0 * i, open, high, low, close, SmcTestDate()};
    if (symmetric) {
      const double half = std::max(high - close, close - low);
      bar.Open = close;
      bar.High = close + half;
      bar.Low = close - half;
    }
    bars.push_back(bar);
  }
  return bars;
}

// Swing length 2: a pivot low 9 at bar 0, a pivot high 20 at bar 3, a lower low 8 at bar 7, a
// lower high 16 at bar 10 (confirmed on bar 12), a low 9 at bar 12; bar 15 closes above 16 (the
// first swing break, a BOS) and bar 16 below 9 (a CHoCH).
inline std::vector<core::SmcBar> HandSwings() {
  return MidBars({{10, 9},
                  {11, 10},
                  {12, 11},
                  {20, 12},
                  {15, 13},
                  {14, 12},
                  {13, 10},
                  {12, 8},
                  {13, 9},
                  {14, 10},
                  {16, 11},
                  {15, 10},
                  {14, 9},
                  {13, 10},
                  {14, 11},
                  {18, 16},
                  {17, 0}});
}

}  // namespace vc::test
