/*
 * Keeps a symbol's recent prices in a map ordered by time slot, fed by history through Seed and by
 * live samples through Sample. Both discard invalid prices and end with Trim.
 */
#include "core/market/DaySeries.h"

#include <cmath>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

bool DayPoint::operator==(const DayPoint& other) const {
  return Time == other.Time && SameDouble(Price, other.Price);
}

std::string ToString(const DayPoint& point) {
  return RecordText("DayPoint")
      .Raw("Time", std::to_string(point.Time))
      .Field("Price", point.Price)
      .Str();
}

// A price that is not a number fails the first comparison; infinity passes it and is stopped by
// the second.
bool DaySeries::IsValid(double price) { return price > 0 && std::isfinite(price); }

void DaySeries::Seed(const std::vector<DayPoint>& bars) {
  for (const DayPoint& bar : bars) {
    if (IsValid(bar.Price)) price_by_bucket_.try_emplace(BucketOf(bar.Time), bar.Price);
  }
  Trim();
}

void DaySeries::Sample(double price, int64_t epoch_seconds) {
  if (!IsValid(price)) return;
  price_by_bucket_[BucketOf(epoch_seconds)] = price;
  Trim();
}

// The map's first key is the oldest slot, so a late sample older than a full series is itself
// removed at once.
void DaySeries::Trim() {
  while (price_by_bucket_.size() > MaxPoints) price_by_bucket_.erase(price_by_bucket_.begin());
}

std::vector<double> DaySeries::Prices() const {
  std::vector<double> prices;
  prices.reserve(price_by_bucket_.size());
  for (const auto& [bucket, price] : price_by_bucket_) prices.push_back(price);
  return prices;
}

std::vector<DayPoint> DaySeries::Points() const {
  std::vector<DayPoint> points;
  points.reserve(price_by_bucket_.size());
  for (const auto& [bucket, price] : price_by_bucket_) {
    // Gives the slot's start, not the sample's time: 1000 / 300 is slot 3, returned as 900.
    points.push_back({bucket * BucketSeconds, price});
  }
  return points;
}

}  // namespace vc::core
