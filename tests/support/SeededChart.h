#pragma once

#include "core/marketdata/ChartSnapshot.h"

namespace vc::test {

// 2025-01-15 15:00 UTC: a fixed "now", so seeded charts are the same in every run.
inline constexpr double SeededNow = 1'736'953'200;

// The chart of simulated ES trades the PNG snapshot mode shows: seed 3, `candles` five-minute
// candles of 900 trades each ending at `now`, aggregated by a real chart engine. The last candle
// is still forming.
core::ChartSnapshotPtr SeededEsSnapshot(int candles, double now = SeededNow);

}  // namespace vc::test
