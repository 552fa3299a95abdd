/*
 * Produces made-up trades by drawing from one generator and moving one stored bid. Next makes a
 * single trade, and the history and burst calls loop over it, so their output depends on the calls
 * made before them. Draws are mapped from raw generator output here because the standard
 * distributions may differ between libraries.
 */
#include "core/marketdata/SimulatedTickSource.h"

#include "core/marketdata/PriceMath.h"

namespace vc::core {
namespace {

uint32_t SeedOf(std::optional<int32_t> seed) {
  if (seed) return static_cast<uint32_t>(*seed);
  std::random_device system;
  return system();
}

}  // namespace

SimulatedTickSource::SimulatedTickSource(const Instrument& instrument, std::optional<int32_t> seed)
    : random_(SeedOf(seed)),
      tick_size_(instrument.TickSize),
      mid_price_(instrument.SimulatedStartPrice) {}

uint32_t SimulatedTickSource::UniformBelow(uint32_t bound) {
  // Multiply and keep the high word; reject the few low words that would favour some values.
  uint64_t product = uint64_t{static_cast<uint32_t>(random_())} * bound;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < bound) {
    // Equals 2^32 mod bound, since the unsigned negation is 2^32 - bound. For bound 6 it is 4, so
    // low words 0 to 3 are drawn again.
    const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    while (low < threshold) {
      product = uint64_t{static_cast<uint32_t>(random_())} * bound;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint32_t>(product >> 32);
}

double SimulatedTickSource::UniformUnit() {
  const uint32_t high = static_cast<uint32_t>(random_()) >> 5;  // 27 bits
  const uint32_t low = static_cast<uint32_t>(random_()) >> 6;   // 26 bits
  // Joins the parts as (high * 2^26 + low) / 2^53; the largest result is (2^53 - 1) / 2^53, still
  // below 1.
  return (high * 67108864.0 + low) / 9007199254740992.0;
}

double SimulatedTickSource::Snap(double price) const {
  return PriceMath::TicksToPrice(PriceMath::PriceToTicks(price, tick_size_), tick_size_);
}

Tick SimulatedTickSource::Next(double time) {
  // The draws run in a fixed order (step, side, size); reordering them would change the trades of
  // a given seed.
  const int32_t step = DriftSteps[UniformBelow(6)];
  // Snapping after each move keeps floating-point noise from piling up over a long walk.
  mid_price_ = Snap(mid_price_ + step * tick_size_);
  const double ask = Snap(mid_price_ + tick_size_);
  const double u = UniformUnit();
  const double size = Sizes[UniformBelow(10)];
  return Tick{time, u < 0.5 ? ask : mid_price_, size, mid_price_, ask};
}

std::vector<Tick> SimulatedTickSource::InitialTicks(const Timeframe& timeframe, int candles,
                                                    double now, int ticks_per_candle) {
  if (candles <= 0 || ticks_per_candle <= 0) return {};
  const double start = now - static_cast<double>(int64_t{candles} * timeframe.Seconds);
  // For 2 candles of 60 s with 3 trades each, the start is now - 120 and the step 20, so the last
  // trade falls at now - 20.
  const double step = static_cast<double>(timeframe.Seconds) / ticks_per_candle;
  const int64_t total = int64_t{candles} * ticks_per_candle;
  std::vector<Tick> ticks;
  ticks.reserve(static_cast<size_t>(total));
  for (int64_t i = 0; i < total; ++i) ticks.push_back(Next(start + static_cast<double>(i) * step));
  return ticks;
}

std::vector<Tick> SimulatedTickSource::Burst(double now) {
  const uint32_t count = 1 + UniformBelow(6);
  std::vector<Tick> ticks;
  ticks.reserve(count);
  for (uint32_t i = 0; i < count; ++i) ticks.push_back(Next(now));
  return ticks;
}

}  // namespace vc::core
