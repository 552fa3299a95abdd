#pragma once

#include <QFuture>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/HistoryRequestPlanner.h"
#include "core/marketdata/IHistoryCache.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "rithmic/marketdata/RithmicSideHistory.h"
#include "rithmic/proto/request_time_bar_replay.pb.h"

namespace vc::rithmic {

class RithmicPlant;

// The time-bar history of one chart feed: for each timeframe in turn a quick depth of about 200
// candles, then the full depth, each taken from the history cache as far as it reaches and
// downloaded from the history plant for the rest. Runs as a chain of continuations on pool
// threads, so no thread waits for the network; deliveries never overlap.
class RithmicHistoryLoader : public std::enable_shared_from_this<RithmicHistoryLoader> {
 public:
  struct Job {
    const core::Timeframe* Timeframe = nullptr;
    int Days = 0;
    RithmicHistoryCallback Deliver;
  };

  // on_unavailable receives the user's text when a download fails.
  RithmicHistoryLoader(std::shared_ptr<RithmicPlant> history_plant, core::Instrument instrument,
                       std::string trading_symbol, std::shared_ptr<const core::IHistoryCache> cache,
                       std::function<double()> clock, std::stop_token stop,
                       std::function<void(const std::string&)> on_unavailable);

  // Loads the jobs one after another. A broker failure of one depth is reported and the next
  // timeframe still loads; the stop token ends the loading with OperationCanceledError; other
  // failures end it too.
  QFuture<void> LoadAllAsync(std::vector<Job> jobs);

  // The replay request of the bars of a timeframe between two times (whole seconds, at most the
  // largest 32-bit value).
  static rti::RequestTimeBarReplay ReplayRequest(const std::string& trading_symbol,
                                                 const std::string& exchange,
                                                 const core::Timeframe& timeframe, double from,
                                                 double to);

 private:
  QFuture<void> LoadFrom(std::shared_ptr<const std::vector<Job>> jobs, size_t index);
  QFuture<void> LoadTimeframeAsync(const Job& job);
  // True when delivered (an empty download counts); false when the broker failed.
  QFuture<bool> TryDeliverAsync(const Job& job, int days);
  QFuture<core::SharedCandles> DownloadHistoryAsync(const core::Timeframe& timeframe, int days);
  QFuture<std::vector<core::FootprintCandle>> RequestBarsAsync(const core::Timeframe& timeframe,
                                                               double from, double to);
  void StoreInCache(const core::Timeframe& timeframe,
                    const std::vector<core::FootprintCandle>& bars, double covered_from,
                    double now) const;
  void ThrowIfStopped() const;

  const std::shared_ptr<RithmicPlant> history_;
  const core::Instrument instrument_;
  const std::string trading_symbol_;
  const std::shared_ptr<const core::IHistoryCache> cache_;
  const std::function<double()> clock_;
  const std::stop_token stop_;
  const std::function<void(const std::string&)> on_unavailable_;
};

}  // namespace vc::rithmic
