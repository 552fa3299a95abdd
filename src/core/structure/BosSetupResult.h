#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// Stage of a break-of-structure pullback setup.
enum class BosStatus : int32_t {
  Developing = 0,  // open, the retest not seen yet
  Pullback = 1,    // open, the retest seen
  Confirmed = 2,   // completed by a close beyond the extreme
};

// "Developing", "Pullback" or "Confirmed".
std::string_view ToString(BosStatus status);

// One break-of-structure pullback setup. Times are open times of candles, Unix seconds.
struct BosSetupResult {
  int32_t Direction = 0;  // 1 a swing high broken upwards, -1 a swing low broken downwards
  BosStatus Status = BosStatus::Developing;
  double Reference = 0;  // price of the broken swing
  double ReferenceTime = 0;
  double Target = 0;  // extreme reached after the break
  double ExtremeTime = 0;
  std::optional<double> RetestTime;
  // Completed setups: the completing candle; open ones: the last closed candle.
  double EndTime = 0;

  bool operator==(const BosSetupResult& other) const;
};

std::string ToString(const BosSetupResult& result);

}  // namespace vc::core
