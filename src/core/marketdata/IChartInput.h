#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Tick.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {

// A batch of trades in time order. Immutable once posted: one batch may reach several engines,
// whose threads read it at the same time.
using TickBatch = std::shared_ptr<const std::vector<Tick>>;

// Where one side pane's history goes, and how many days of it to load.
struct SideHistorySink {
  const vc::core::Timeframe* Timeframe = nullptr;
  std::function<void(std::vector<FootprintCandle>)> Sink;  // the pane engine's PostHistory
  int32_t Days = 0;
};

// Where one side pane's recorded candles go.
struct SideRecordedSink {
  const vc::core::Timeframe* Timeframe = nullptr;
  std::function<void(std::vector<FootprintCandle>)> Sink;  // the pane engine's PostRecordedCandles
};

// The sink every feed writes into: a chart engine, a chart group, or a wrapper around them.
// Every call may come from any thread and only hands the data over.
class IChartInput {
 public:
  virtual ~IChartInput() = default;

  // One live trade.
  virtual void PostTick(const Tick& tick) = 0;
  // A batch of trades in time order (simulated and replayed data).
  virtual void PostTicks(TickBatch ticks) = 0;
  virtual void PostQuote(double bid, double ask) = 0;
  // History candles from a broker download or the bar cache.
  virtual void PostHistory(std::vector<FootprintCandle> candles) = 0;
  // Candles rebuilt from recorded ticks or read from the footprint-candle cache.
  virtual void PostRecordedCandles(std::vector<FootprintCandle> candles) = 0;
  // Candles to add only where the chart has no candle of that open time.
  virtual void PostMissingCandles(std::vector<FootprintCandle> candles) = 0;
  // The chart changes instrument or timeframe: drop every candle and start over.
  virtual void Reset(InstrumentPtr instrument, const Timeframe& timeframe) = 0;
  virtual std::vector<SideHistorySink> SideHistorySinks(const Timeframe& main_timeframe);
  virtual std::vector<SideRecordedSink> SideRecordedSinks(const Timeframe& main_timeframe);
};

}  // namespace vc::core
