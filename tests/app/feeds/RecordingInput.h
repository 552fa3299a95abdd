/*
 * Stands in for a chart in the feed tests: each recorded post becomes one Event, appended under a
 * lock, so the list keeps the order of arrival across threads. Tests read copies or counts of the
 * list, or wait for a count to be reached.
 */
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/marketdata/IChartInput.h"

namespace vc::app {

// A chart input that writes down everything posted into it, from any thread.
class RecordingInput : public core::IChartInput {
 public:
  // The posts fill this by position, as in {Quote, {}, bid, ask}, so reordering the fields would
  // put values in the wrong place.
  struct Event {
    enum Kind { Ticks, Quote, Reset, History, Recorded } What;
    std::vector<core::Tick> Trades;  // Ticks
    double Bid = 0;                  // Quote
    double Ask = 0;
    std::string Symbol;                          // Reset
    const core::Timeframe* Timeframe = nullptr;  // Reset
    std::vector<core::FootprintCandle> Candles;  // History, Recorded
  };

  // Called inside PostTicks for every batch of at most six trades (a burst), on the feed's thread.
  std::function<void()> OnBurst;

  void PostTick(const core::Tick& tick) override { Add({Event::Ticks, {tick}}); }
  void PostTicks(core::TickBatch ticks) override {
    Add({Event::Ticks, *ticks});
    // The event is already stored and the lock released, so the hook may call Events or Count
    // without a deadlock.
    if (ticks->size() <= 6 && OnBurst) OnBurst();
  }
  void PostQuote(double bid, double ask) override { Add({Event::Quote, {}, bid, ask}); }
  void PostHistory(std::vector<core::FootprintCandle> candles) override {
    Add({.What = Event::History, .Candles = std::move(candles)});
  }
  void PostRecordedCandles(std::vector<core::FootprintCandle> candles) override {
    Add({.What = Event::Recorded, .Candles = std::move(candles)});
  }
  // Dropped on purpose from the record: these posts change no count.
  void PostMissingCandles(std::vector<core::FootprintCandle>) override {}
  void Reset(core::InstrumentPtr instrument, const core::Timeframe& timeframe) override {
    // Keeps the address of the timeframe, which must outlive the event; tests compare it with the
    // Timeframes constants.
    Add({Event::Reset, {}, 0, 0, instrument->Symbol, &timeframe});
  }

  std::vector<Event> Events() {
    std::lock_guard lock(gate_);
    return events_;
  }
  size_t Count() {
    std::lock_guard lock(gate_);
    return events_.size();
  }
  size_t CountOf(Event::Kind kind) {
    std::lock_guard lock(gate_);
    size_t count = 0;
    for (const Event& event : events_) count += event.What == kind ? 1 : 0;
    return count;
  }
  // count is a total since construction, not a number of new events: after three Ticks events,
  // waiting for one more means passing 4.
  bool WaitFor(Event::Kind kind, size_t count,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (CountOf(kind) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

 private:
  void Add(Event event) {
    std::lock_guard lock(gate_);
    events_.push_back(std::move(event));
  }

  std::mutex gate_;
  std::vector<Event> events_;
};

}  // namespace vc::app
