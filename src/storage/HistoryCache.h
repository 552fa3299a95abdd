#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/marketdata/IHistoryCache.h"

namespace vc::storage {

// The closed bars the broker feeds downloaded, and how far back each series is complete
// ("history.sqlite"). Holds no connection between operations, so any thread may call it and
// several instances may share the file. Every failure throws.
class HistoryCache : public core::IHistoryCache {
 public:
  // Creates the folder and the tables when missing. A bars table from before the volume column
  // is dropped with every coverage record, so that history is downloaded again.
  explicit HistoryCache(std::string path);

  const std::string& Path() const { return path_; }

  std::optional<double> NewestOpenTime(const std::string& symbol, const std::string& contract,
                                       std::string_view timeframe_code) const override;
  std::optional<double> CoveredFrom(const std::string& symbol, const std::string& contract,
                                    std::string_view timeframe_code) const override;
  std::vector<core::FootprintCandle> Load(const std::string& symbol, const std::string& contract,
                                          std::string_view timeframe_code, double since,
                                          double tick_size) const override;
  // The bar still forming at `now` is never written; coverage only ever moves earlier.
  int Store(const std::string& symbol, const std::string& contract,
            const core::Timeframe& timeframe, std::span<const core::FootprintCandle> bars,
            double covered_from, std::optional<double> now) const override;

  // The contract of the symbol's newest bar over every contract and timeframe.
  std::optional<std::string> LatestContract(const std::string& symbol) const;
  // Each returns the number of bars deleted.
  int ForgetSymbol(const std::string& symbol) const;
  int ForgetTimeframe(const std::string& symbol, std::string_view timeframe_code) const;
  int Clear() const;

 private:
  std::string path_;
};

}  // namespace vc::storage
