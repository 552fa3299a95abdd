#include "storage/FootprintCandleLoader.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <span>

#include "storage/FootprintCandleCache.h"
#include "storage/StorageFailure.h"

namespace vc::storage {
namespace {

std::vector<core::FootprintCandle> ReadCache(const TickStore& store,
                                             const FootprintCandleCache& cache,
                                             const core::Instrument& instrument,
                                             const core::Timeframe& timeframe, double from) {
  try {
    return cache.Load(instrument.Symbol, timeframe, instrument.TickSize, timeframe.OpenTime(from));
  } catch (const std::exception& error) {
    if (!IsStorageFailure(error)) throw;
    store.CacheFailures().Report(CacheOperation::Read, instrument.Symbol, std::current_exception());
    return {};
  }
}

// Rebuilds [from, to) from the ticks and caches what is complete: closed at `to`, and not the
// first candle when `from` cuts into it (its earlier trades were not read).
std::vector<core::FootprintCandle> Rebuild(const TickStore& store,
                                           const FootprintCandleCache* cache,
                                           const core::Instrument& instrument,
                                           const core::Timeframe& timeframe, double from,
                                           double to) {
  const std::vector<core::Tick> ticks = store.Load(instrument.Symbol, from, to);
  std::vector<core::FootprintCandle> candles =
      TickStore::ToCandles(ticks, instrument.TickSize, timeframe);
  if (!cache || candles.empty()) return candles;
  std::span<const core::FootprintCandle> complete(candles);
  if (complete.front().OpenTime < from) complete = complete.subspan(1);
  const auto open = std::find_if(complete.begin(), complete.end(), [&](const auto& candle) {
    return !FootprintCandleCache::IsClosed(candle, timeframe, to);
  });
  complete = complete.first(static_cast<size_t>(open - complete.begin()));
  try {
    cache->Store(instrument.Symbol, timeframe, instrument.TickSize, complete);
  } catch (const std::exception& error) {
    if (!IsStorageFailure(error)) throw;
    store.CacheFailures().Report(CacheOperation::Write, instrument.Symbol,
                                 std::current_exception());
  }
  return candles;
}

void Append(std::vector<core::FootprintCandle>& to, std::vector<core::FootprintCandle>&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

std::vector<core::FootprintCandle> FootprintCandleLoader::Load(const TickStore& store,
                                                               const core::Instrument& instrument,
                                                               const core::Timeframe& timeframe,
                                                               double from, double to) {
  const std::shared_ptr<const FootprintCandleCache> cache = store.FootprintCache();
  std::vector<core::FootprintCandle> cached;
  if (cache) cached = ReadCache(store, *cache, instrument, timeframe, from);
  if (cached.empty()) return Rebuild(store, cache.get(), instrument, timeframe, from, to);

  // The cache only knows candles, not which spans it covers: ticks before its first candle are
  // rebuilt too, so a window wider than an earlier one loses nothing.
  std::vector<core::FootprintCandle> candles;
  const double first = cached.front().OpenTime;
  if (from < first) candles = Rebuild(store, cache.get(), instrument, timeframe, from, first);
  // The newest cached candle may have been cut short by the load that cached it: rebuilt always.
  const double last = cached.back().OpenTime;
  cached.pop_back();
  Append(candles, std::move(cached));
  Append(candles, Rebuild(store, cache.get(), instrument, timeframe, std::max(from, last), to));
  return candles;
}

}  // namespace vc::storage
