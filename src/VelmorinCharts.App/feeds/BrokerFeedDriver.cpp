/*
 * Connects a broker's callbacks to the chart input, the live trade span and, when there is a
 * store, a tick recorder with its recorded history. Starting and stopping go through control_,
 * which is given hooks for subscribing, binding and forgetting. MakeLiveSide() builds the
 * callbacks of one binding, and each of them passes through that binding's gate. SaveRecording()
 * ends the recording part, and retirements_ lets a new binding's history follow the tear-downs of
 * earlier ones.
 */
#include "VelmorinCharts.App/feeds/BrokerFeedDriver.h"

#include <optional>
#include <utility>

namespace vc::app {

BrokerFeedDriver::BrokerFeedDriver(std::function<QMetaObject::Connection()> watch,
                                   core::IChartInput& input,
                                   std::shared_ptr<storage::TickStore> store,
                                   std::shared_ptr<const core::IHistoryCache> cache,
                                   QObject* parent)
    : QObject(parent),
      input_(input),
      store_(std::move(store)),
      cache_(std::move(cache)),
      control_(input, {.Subscribe = [this] { subscription_ = watch_(); },
                       .Unsubscribe = [this] { disconnect(subscription_); },
                       .Bind = [this] { Bind(); },
                       .Unbind = [this] { Unbind(); },
                       .Forget = [this] { live_.Clear(); }}),
      watch_(std::move(watch)) {}

void BrokerFeedDriver::Start(const core::InstrumentPtr& instrument,
                             const core::Timeframe& timeframe, int days) {
  control_.Start(instrument, timeframe, days);
}

// Blocks until the tear-downs queued so far have ended, so the caller must not hold anything they
// wait for.
void BrokerFeedDriver::Stop() {
  control_.Stop();
  retirements_.WaitAll();
}

void BrokerFeedDriver::Close() {
  changes_.Close();
  Stop();
}

void BrokerFeedDriver::Status(const std::string& text) {
  emit StatusChanged(QString::fromStdString(text));
}

BrokerFeedDriver::LiveSide BrokerFeedDriver::MakeLiveSide(const std::shared_ptr<CallbackGate>& gate,
                                                          const core::InstrumentPtr& instrument,
                                                          const core::Timeframe& timeframe,
                                                          int days) {
  LiveSide side;
  if (store_) {
    side.Recorder = std::make_shared<storage::TickRecorder>(store_, instrument->Symbol);
    side.Recorded = std::make_unique<RecordedHistory>(store_, instrument, timeframe, days,
                                                      side.Recorder, input_);
    // The trades posted live before are in the store once the earlier bindings are torn down.
    if (const std::optional<double> first = live_.First()) {
      // The limit is the timeframe's OpenTime for the first live trade, not the trade's own
      // timestamp.
      side.Recorded->LeaveOutFrom(timeframe.OpenTime(*first));
    }
    // Passes the future on instead of waiting for it here, so building the live side does not
    // block on earlier recordings.
    side.Recorded->Begin(retirements_.Done());
  }
  // The callbacks share ownership of the gate only. The input, span, recorder and history are
  // captured as raw pointers, so no callback may get through the gate once one of those is gone.
  // Without a store the recorder and history pointers are null, and ticks and candles are only
  // posted and noted.
  core::IChartInput* input = &input_;
  LiveTradeSpan* live = &live_;
  storage::TickRecorder* recorder = side.Recorder.get();
  RecordedHistory* recorded = side.Recorded.get();
  side.OnTick = [gate, input, live, recorder](const core::Tick& tick) {
    gate->Run([&] {
      input->PostTick(tick);
      live->Note(tick.Timestamp);
      if (recorder) recorder->Enqueue(tick);
    });
  };
  side.OnQuote = [gate, input](double bid, double ask) {
    gate->Run([&] { input->PostQuote(bid, ask); });
  };
  side.OnHistory = [gate, input, recorded](std::vector<core::FootprintCandle> candles) {
    // The inner lambda captures the candles by reference, so it must run before this callback
    // returns. The candles are posted before the recorded history is told that they arrived.
    gate->Run([&] {
      input->PostHistory(std::move(candles));
      if (recorded) recorded->HistoryArrived();
    });
  };
  return side;
}

// The returned sink owns its own copy of the wrapped one and a share of the gate, so it can
// outlive the caller's variables.
BrokerFeedDriver::CandleSink BrokerFeedDriver::Gated(const std::shared_ptr<CallbackGate>& gate,
                                                     CandleSink sink) {
  return [gate, sink = std::move(sink)](std::vector<core::FootprintCandle> candles) {
    gate->Run([&] { sink(std::move(candles)); });
  };
}

// Waits until the recorder has saved, so it can block the calling thread. The history was built
// with the recorder and is released before this hold on it. Both pointers are left null, which
// makes a second call do nothing.
void BrokerFeedDriver::SaveRecording(std::shared_ptr<storage::TickRecorder>& recorder,
                                     std::unique_ptr<RecordedHistory>& recorded) {
  if (recorder) {
    recorder->Dispose();
    recorder->WaitSaved();
  }
  recorded.reset();
  recorder.reset();
}

}  // namespace vc::app
