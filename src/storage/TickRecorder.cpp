#include "storage/TickRecorder.h"

#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "core/util/AppLog.h"
#include "core/util/MpscQueue.h"

namespace vc::storage {

struct TickRecorder::State {
  std::shared_ptr<TickStore> Store;
  std::string Symbol;
  core::MpscQueue<core::Tick> Pending;
  std::mutex Lock;
  std::condition_variable Wake;
  bool GateOpen = false;
  bool StopRequested = false;
  bool Finished = false;
};

namespace {

// SQLite stores NaN as null, which the not-null columns of time, price and size refuse: one
// such trade would fail its whole batch, so it is left out on its own.
bool IsStorable(const core::Tick& tick) {
  return !std::isnan(tick.Timestamp) && !std::isnan(tick.Price) && !std::isnan(tick.Size);
}

void ReportUnusable(const std::string& symbol, size_t unusable) {
  if (unusable == 0) return;
  core::AppLog::Error("Grabación de ticks " + symbol + ": " + std::to_string(unusable) +
                      " ticks sin hora, precio o tamaño válidos; ticks perdidos");
}

}  // namespace

// Writes everything queued, one transaction per batch. A failed batch is lost, and said so; what
// is still queued waits for the next flush. False when a batch failed.
bool TickRecorder::Flush(State& state, std::vector<core::Tick>& batch) {
  core::Tick tick;
  size_t unusable = 0;
  for (;;) {
    batch.clear();
    while (batch.size() < kBatchSize && state.Pending.TryRead(tick)) {
      if (IsStorable(tick)) {
        batch.push_back(tick);
      } else {
        ++unusable;
      }
    }
    if (batch.empty()) {
      ReportUnusable(state.Symbol, unusable);
      return true;
    }
    try {
      state.Store->Save(state.Symbol, batch);
    } catch (...) {
      core::AppLog::Error("Grabación de ticks " + state.Symbol + ": no se pudo guardar un lote; " +
                              std::to_string(batch.size()) + " ticks perdidos",
                          std::current_exception());
      ReportUnusable(state.Symbol, unusable);
      return false;
    }
  }
}

// After the last flush failed nothing writes what is still queued: it is counted and said lost.
void TickRecorder::ReportUnwritten(State& state) {
  core::Tick tick;
  size_t unwritten = 0;
  while (state.Pending.TryRead(tick)) ++unwritten;
  if (unwritten == 0) return;
  core::AppLog::Error("Grabación de ticks " + state.Symbol + ": detenida con " +
                      std::to_string(unwritten) + " ticks sin guardar; ticks perdidos");
}

TickRecorder::TickRecorder(std::shared_ptr<TickStore> store, std::string symbol,
                           std::chrono::milliseconds stop_wait)
    : state_(std::make_shared<State>()), stop_wait_(stop_wait) {
  state_->Store = std::move(store);
  state_->Symbol = std::move(symbol);
  thread_ = std::thread(&TickRecorder::Run, state_);
}

TickRecorder::~TickRecorder() { Dispose(); }

void TickRecorder::Enqueue(const core::Tick& tick) { state_->Pending.TryWrite(tick); }

void TickRecorder::Release() {
  {
    std::lock_guard lock(state_->Lock);
    state_->GateOpen = true;
  }
  state_->Wake.notify_all();
}

void TickRecorder::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  bool finished = false;
  {
    std::unique_lock lock(state_->Lock);
    state_->StopRequested = true;
    state_->Wake.notify_all();
    finished = state_->Wake.wait_for(lock, stop_wait_, [this] { return state_->Finished; });
  }
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();  // it still holds the state and the store; it ends after its flush
  }
}

void TickRecorder::Run(std::shared_ptr<State> state) {
  core::AppLog::SetCurrentThreadName("Tick recorder " + state->Symbol);
  try {
    std::vector<core::Tick> batch;
    batch.reserve(kBatchSize);
    {
      std::unique_lock lock(state->Lock);
      state->Wake.wait(lock, [&] { return state->GateOpen || state->StopRequested; });
    }
    for (;;) {
      {
        std::lock_guard lock(state->Lock);
        if (state->StopRequested) break;
      }
      Flush(*state, batch);
      std::unique_lock lock(state->Lock);
      if (state->Wake.wait_for(lock, kFlushInterval, [&] { return state->StopRequested; })) break;
    }
    if (!Flush(*state, batch)) ReportUnwritten(*state);
  } catch (...) {
    core::AppLog::Uncaught("grabación de ticks", std::current_exception());
  }
  {
    std::lock_guard lock(state->Lock);
    state->Finished = true;
  }
  state->Wake.notify_all();
}

}  // namespace vc::storage
