#include "storage/TickRecorder.h"

#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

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

// The threads Dispose stopped waiting for, with their states, until FinishAll joins them.
struct TickRecorder::Stragglers {
  std::mutex Lock;
  std::vector<std::pair<std::thread, std::shared_ptr<State>>> Threads;
};

TickRecorder::Stragglers& TickRecorder::PendingStragglers() {
  static auto* stragglers = new Stragglers();  // never destroyed: joined at exit, if at all
  return *stragglers;
}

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

TickRecorder::~TickRecorder() {
  Dispose();
  const int64_t refused = refused_.load(std::memory_order_relaxed);
  if (refused > 0) {
    core::AppLog::Warning("Grabación de ticks " + state_->Symbol + ": " + std::to_string(refused) +
                          " ticks llegados después de detenerse; ticks perdidos");
  }
}

void TickRecorder::Enqueue(const core::Tick& tick) {
  if (!state_->Pending.TryWrite(tick)) refused_.fetch_add(1, std::memory_order_relaxed);
}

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
  // Trades from here on are refused, so the last flush ends with what was queued at the stop
  // however fast the feed keeps posting.
  state_->Pending.Complete();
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
    KeepStraggler(std::move(thread_), state_);  // it ends after its flush; FinishAll joins it
  }
}

void TickRecorder::WaitSaved() const {
  std::unique_lock lock(state_->Lock);
  state_->Wake.wait(lock, [this] { return state_->Finished; });
}

void TickRecorder::KeepStraggler(std::thread thread, std::shared_ptr<State> state) {
  Stragglers& stragglers = PendingStragglers();
  std::lock_guard lock(stragglers.Lock);
  // Those that have ended meanwhile are joined now rather than kept until the exit.
  std::erase_if(stragglers.Threads, [](auto& straggler) {
    {
      std::lock_guard state_lock(straggler.second->Lock);
      if (!straggler.second->Finished) return false;
    }
    straggler.first.join();
    return true;
  });
  stragglers.Threads.emplace_back(std::move(thread), std::move(state));
}

void TickRecorder::FinishAll() {
  Stragglers& stragglers = PendingStragglers();
  std::vector<std::pair<std::thread, std::shared_ptr<State>>> threads;
  {
    std::lock_guard lock(stragglers.Lock);
    threads.swap(stragglers.Threads);
  }
  if (threads.empty()) return;
  core::AppLog::Info("Esperando a que la grabación de ticks termine de guardar");
  for (auto& [thread, state] : threads) thread.join();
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
