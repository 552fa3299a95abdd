/*
 * Finds how many decimals a tick size needs by formatting it and counting the characters after the
 * point, and remembers each answer in one map for all threads.
 */
#include "core/marketdata/PriceMath.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

int PriceMath::CachedDecimals(double tick_size) {
  static std::shared_mutex mutex;
  static std::unordered_map<double, int> cache;
  {
    std::shared_lock lock(mutex);
    auto it = cache.find(tick_size);
    if (it != cache.end()) return it->second;
  }
  const std::string text = NumberFormat::Custom(tick_size, "0.################");
  const size_t point = text.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  // The shared lock is gone by now, so two threads may have computed the same size; emplace keeps
  // the first entry.
  std::unique_lock lock(mutex);
  cache.emplace(tick_size, decimals);
  return decimals;
}

void PriceMath::ThrowTooManyDecimals() {
  throw ArgumentOutOfRangeError("El tamaño de tick necesita más de 15 decimales");
}

}  // namespace vc::core
