#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/marketdata/Tick.h"
#include "storage/TickStore.h"

namespace vc::storage {

// Takes the live trades of one instrument off the feed thread and writes them to the tick store
// on a thread of its own ("Tick recorder <symbol>"), at most once a second, in transactions of
// up to 5000 ticks. Nothing is written until Release opens the gate, so recorded history reads
// the store before the new trades arrive; what was queued meanwhile is kept.
//
// The thread owns its state together with this object: when Dispose gives up waiting for a flush
// blocked on a busy database, the thread finishes that flush on its own and frees nothing the
// other side still uses. FinishAll waits for such threads at the program's exit.
class TickRecorder {
 public:
  static constexpr size_t kBatchSize = 5000;
  static constexpr std::chrono::milliseconds kFlushInterval{1000};
  static constexpr std::chrono::milliseconds kStopWait{5000};

  TickRecorder(std::shared_ptr<TickStore> store, std::string symbol,
               std::chrono::milliseconds stop_wait = kStopWait);
  ~TickRecorder();
  TickRecorder(const TickRecorder&) = delete;
  TickRecorder& operator=(const TickRecorder&) = delete;

  // Feed thread: queues one trade; never waits on the database or the recorder thread. A trade
  // arriving after Dispose is refused and counted; the count is logged once, when the recorder
  // is destroyed.
  void Enqueue(const core::Tick& tick);
  // Opens the gate; idempotent.
  void Release();
  // Stops taking trades and stops the thread after a last flush of what was queued, waiting for
  // it at most the stop wait; idempotent.
  void Dispose();
  // After Dispose: blocks until the thread has written what it held and ended, also when
  // Dispose stopped waiting for it earlier.
  void WaitSaved() const;

  // Blocks until the thread of every recorder has ended, also those Dispose stopped waiting for.
  // For the program's exit, after the last recorder was disposed and before the log and the tick
  // store close; each remaining flush is bounded by what was queued at its stop.
  static void FinishAll();

 private:
  struct State;
  struct Stragglers;
  static void Run(std::shared_ptr<State> state);
  static Stragglers& PendingStragglers();
  // Keeps a thread Dispose stopped waiting for, for FinishAll to join.
  static void KeepStraggler(std::thread thread, std::shared_ptr<State> state);
  static bool Flush(State& state, std::vector<core::Tick>& batch);
  static void ReportUnwritten(State& state);

  std::shared_ptr<State> state_;
  std::atomic<int64_t> refused_{0};
  std::chrono::milliseconds stop_wait_;
  std::thread thread_;
  bool disposed_ = false;
};

}  // namespace vc::storage
