#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vc::core {

// One sampled price of a day line: the start of its five-minute slot (Unix seconds) and the
// price.
struct DayPoint {
  int64_t Time = 0;
  double Price = 0;

  bool operator==(const DayPoint& other) const;
};

std::string ToString(const DayPoint& point);

// The day's prices of one symbol, one per five-minute slot, at most MaxPoints slots (25 hours):
// the oldest go first. Not thread-safe: its owner locks.
class DaySeries {
 public:
  static constexpr int64_t BucketSeconds = 300;
  static constexpr size_t MaxPoints = 300;

  // Above 0 and finite.
  static bool IsValid(double price);
  // The slot of a time: the time divided by BucketSeconds, truncated toward zero.
  static int64_t BucketOf(int64_t epoch_seconds) { return epoch_seconds / BucketSeconds; }

  // History bars as (time, close): each valid close fills its slot only while the slot is
  // empty, so live samples taken before the history arrived stay.
  void Seed(const std::vector<DayPoint>& bars);
  // A valid price replaces what the slot of the time held.
  void Sample(double price, int64_t epoch_seconds);

  // The prices in slot order.
  std::vector<double> Prices() const;
  // Each slot's start time and price, in slot order.
  std::vector<DayPoint> Points() const;

 private:
  void Trim();

  std::map<int64_t, double> price_by_bucket_;
};

}  // namespace vc::core
