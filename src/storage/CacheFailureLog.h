#pragma once

#include <exception>
#include <string>

#include "core/util/RepeatedErrorThrottle.h"

namespace vc::storage {

// What the footprint candle cache was doing when it failed.
enum class CacheOperation { Open, Read, Write };

// The log of the footprint candle cache's failures, which charts survive by rebuilding their
// candles from the ticks, only more slowly: each cause (operation, exception type and message)
// is logged at Warning the first time and then every RepeatedErrorThrottle::ReportEvery-th time,
// so a slow chart shows why without a line per load. Any thread.
class CacheFailureLog {
 public:
  explicit CacheFailureLog(std::string cache_path) : cache_path_(std::move(cache_path)) {}

  // symbol: the instrument whose candles were read or written; empty for Open.
  void Report(CacheOperation operation, const std::string& symbol, std::exception_ptr error);

 private:
  std::string cache_path_;
  core::RepeatedErrorThrottle opens_;
  core::RepeatedErrorThrottle reads_;
  core::RepeatedErrorThrottle writes_;
};

}  // namespace vc::storage
