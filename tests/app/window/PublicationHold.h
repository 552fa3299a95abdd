#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/marketdata/ChartEngine.h"

namespace vc::app {

// Holds a chart engine's thread inside its next publication until Release, so the engine's
// latest snapshot stays what it was while the window goes on.
class PublicationHold {
 public:
  explicit PublicationHold(core::ChartEngine& engine) {
    // A publication already under way keeps the state it waits on.
    connection_ = QObject::connect(
        &engine, &core::ChartEngine::Published, &engine,
        [state = state_](const core::ChartSnapshotPtr&) {
          std::unique_lock lock(state->Mutex);
          if (state->Released) return;
          state->Held = true;
          state->Changed.notify_all();
          state->Changed.wait(lock, [&] { return state->Released; });
        },
        Qt::DirectConnection);
  }
  ~PublicationHold() {
    QObject::disconnect(connection_);
    Release();
  }

  // False when no publication came within the time-out.
  bool WaitUntilHeld(int timeout_ms) {
    std::unique_lock lock(state_->Mutex);
    return state_->Changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [&] { return state_->Held; });
  }
  void Release() {
    std::lock_guard lock(state_->Mutex);
    state_->Released = true;
    state_->Changed.notify_all();
  }

 private:
  struct State {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Held = false;
    bool Released = false;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
  QMetaObject::Connection connection_;
};

}  // namespace vc::app
