#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/TickBackfill.h"
#include "core/marketdata/Timeframe.h"
#include "storage/TickStore.h"

namespace vc::app {

// Downloads the trades the program did not record and stores them as if it had: the hole
// between the newest stored trade and the current recording, up to seven whole days before the
// oldest stored trade (down to the history depth), and holes of 4,200 s or more between stored
// trades. Every stored batch is rebuilt into footprint candles for the chart's main timeframe
// and each side pane and posted as recorded candles.
//
// No trade is stored twice: the windows of one run do not overlap, and before a batch is
// stored its trades in seconds for which the store already holds trades of the symbol are
// dropped (another run, a chart of the same symbol, the live recording).
class TickBackfiller {
 public:
  static constexpr double SecondsPerDay = 86400;
  static constexpr double MinimumHoleSeconds = 4200;

  struct CandleSink {
    const core::Timeframe* Timeframe = nullptr;
    std::function<void(std::vector<core::FootprintCandle>)> Post;  // as recorded candles
  };
  // A Spanish progress text; empty at the end of a run. Called on the run's thread.
  using Status = std::function<void(const std::string&)>;

  // `now` gives the wall clock in seconds since the Unix epoch; the system clock when empty.
  TickBackfiller(std::shared_ptr<storage::TickStore> store, core::InstrumentPtr instrument,
                 int days, core::TickBatchSource source, std::vector<CandleSink> sinks,
                 Status status, std::function<double()> now = {});

  // One run on the calling thread; recording_start is when the current live recording began,
  // live_until the last trade an earlier recording of this chart posted live (none when there
  // was none): the chart has the trades up to it, so the recent gap starts after it.
  // A failure ends the run with a log entry and an "interrumpido" status; a stop request ends
  // it silently. Windows saved before stay saved.
  void Run(double recording_start, std::stop_token stop,
           std::optional<double> live_until = std::nullopt);

 private:
  struct PlannedWindow {
    bool Earlier = false;  // false for the recent gap, whose batches are saved as they arrive
    core::BackfillWindow Window;
  };

  std::vector<PlannedWindow> Plan(double recording_start, double now,
                                  std::optional<double> live_until) const;
  void FillWindow(const PlannedWindow& planned, int index, int count, std::stop_token stop);
  // own_last_second: the last second the current window stored, whose other trades may follow
  // in the next batch.
  void SaveAndPublish(const std::vector<core::Tick>& ticks,
                      std::optional<int64_t>& own_last_second);
  std::vector<core::Tick> WithoutStoredSeconds(const std::vector<core::Tick>& ticks,
                                               std::optional<int64_t> own_last_second) const;
  void InvalidateCachedCandles(const std::vector<core::Tick>& ticks);

  std::shared_ptr<storage::TickStore> store_;
  core::InstrumentPtr instrument_;
  int days_;
  core::TickBatchSource source_;
  std::vector<CandleSink> sinks_;
  Status status_;
  std::function<double()> now_;
};

}  // namespace vc::app
