#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vc::core {

enum class CrtStatus : int32_t { Pending = 0, Confirmed = 1, Invalidated = 2 };

// The level that finished a confirmed CRT trade.
enum class CrtHit : int32_t { Target = 0, Stop = 1 };

// One candle-range setup as the chart shows it. Times are Unix seconds, levels prices.
struct CrtResult {
  int32_t Direction = 0;  // 1 long (the sweep went below the range), -1 short
  CrtStatus Status = CrtStatus::Pending;
  double RangeTime = 0;
  double RangeHigh = 0;
  double RangeLow = 0;
  double SweepTime = 0;
  double EntryLevel = 0;
  double StopLevel = 0;
  double TargetLevel = 0;
  std::optional<double> EntryTime;
  double EndTime = 0;
  bool Closed = false;
  std::optional<CrtHit> Hit;

  bool operator==(const CrtResult& other) const;
};

std::string ToString(CrtStatus status);
std::string ToString(CrtHit hit);
// "CrtResult { Direction = 1, Status = Pending, ... }"; an absent time or hit shows as nothing.
std::string ToString(const CrtResult& result);

}  // namespace vc::core
