#include "core/marketdata/PriceMath.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

int ComputeDecimals(double tick_size) {
  const std::string text = NumberFormat::Custom(tick_size, "0.################");
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

int CachedDecimals(double tick_size) {
  static std::shared_mutex mutex;
  static std::unordered_map<double, int> cache;
  {
    std::shared_lock lock(mutex);
    auto it = cache.find(tick_size);
    if (it != cache.end()) return it->second;
  }
  const int decimals = ComputeDecimals(tick_size);
  std::unique_lock lock(mutex);
  cache.emplace(tick_size, decimals);
  return decimals;
}

}  // namespace

int PriceMath::DecimalsOf(double tick_size) {
  // The hot path asks for one or two grids again and again: remember the last per thread.
  thread_local double last_tick_size = std::nan("");
  thread_local int last_decimals = 0;
  if (tick_size == last_tick_size) return last_decimals;
  const int decimals = CachedDecimals(tick_size);
  last_tick_size = tick_size;
  last_decimals = decimals;
  return decimals;
}

int32_t PriceMath::PriceToTicks(double price, double tick_size) {
  double q = price / tick_size;
  if (std::fabs(q) < 1e16) q = RoundAwayFromZero(q, 9);
  return SaturatingToInt32(std::floor(q + 0.5));
}

double PriceMath::TicksToPrice(int32_t ticks, double tick_size) {
  const int decimals = DecimalsOf(tick_size);
  if (decimals > 15) {
    throw ArgumentOutOfRangeError("El tamaño de tick necesita más de 15 decimales");
  }
  const double x = static_cast<double>(ticks) * tick_size;
  if (std::fabs(x) < 1e16) return RoundAwayFromZero(x, decimals);
  return x;
}

}  // namespace vc::core
