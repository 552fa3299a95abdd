#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Tick.h"
#include "core/marketdata/Timeframe.h"
#include "storage/CacheFailureLog.h"
#include "storage/ConnectionPool.h"

namespace vc::storage {

class FootprintCandleCache;

// The recorded trades of every instrument ("ticks.sqlite", write-ahead journal). One per process,
// shared by the recorders, back-fill, recorded-history loads and the exporter: every operation
// has a connection of its own for as long as it runs (idle ones are pooled), so any thread may
// call it. Failures throw.
class TickStore {
 public:
  // Switches the database to the write-ahead journal and creates the table when missing. The
  // folder must exist.
  explicit TickStore(std::string path);
  TickStore(const TickStore&) = delete;
  TickStore& operator=(const TickStore&) = delete;
  ~TickStore();

  const std::string& Path() const { return path_; }

  // Writes the ticks under the symbol in one transaction, each with a fresh sequence number, so
  // identical trades are all kept; nothing of the batch stays on failure.
  void Save(const std::string& symbol, std::span<const core::Tick> ticks);
  // The ticks of the symbol with from <= time < to, by time and then by arrival.
  std::vector<core::Tick> Load(const std::string& symbol, double from, double to) const;
  std::optional<double> NewestTime(const std::string& symbol) const;
  std::optional<double> OldestTime(const std::string& symbol) const;
  // (previous time, time) of consecutive ticks from `since` on at least `minimum` seconds apart,
  // the newest first.
  std::vector<std::pair<double, double>> Gaps(const std::string& symbol, double since,
                                              double minimum) const;

  // Footprint candles of the ticks in the given order. A stored tick the aggregator cannot take
  // (zero size, not a number) is skipped rather than failing the whole rebuild.
  static std::vector<core::FootprintCandle> ToCandles(std::span<const core::Tick> ticks,
                                                      double tick_size,
                                                      const core::Timeframe& timeframe);

  // The footprint candle cache beside the database, created on first use; null when it could
  // not be created for a storage failure (logged through CacheFailures). Any other failure of
  // that creation is raised again on every call.
  std::shared_ptr<const FootprintCandleCache> FootprintCache() const;
  // Where the users of the footprint candle cache report the failures they survive.
  CacheFailureLog& CacheFailures() const { return cache_failures_; }

 private:
  // The first of `count` consecutive sequence numbers, taken under one lock.
  int64_t ReserveSeqs(int64_t count);
  std::optional<double> Scalar(const char* sql, const std::string& symbol) const;

  std::string path_;
  mutable ConnectionPool connections_;
  std::mutex seq_lock_;
  int64_t last_seq_ = 0;

  mutable std::mutex cache_lock_;
  mutable bool cache_attempted_ = false;
  mutable std::shared_ptr<const FootprintCandleCache> cache_;
  mutable std::exception_ptr cache_error_;
  mutable CacheFailureLog cache_failures_;
};

}  // namespace vc::storage
