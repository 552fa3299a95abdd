#pragma once

#include <atomic>
#include <cstdint>

namespace vc::app {

// The only state of a chart control that its engine's thread touches. A publication costs the
// engine one atomic exchange, and at most one repaint request per control is on its way to the
// UI thread however fast the engine publishes. A control that is off screen only notes that it
// missed a publication. Shared by the control and its engine subscription, so a publication that
// races the control's destruction touches live memory.
class PublicationGate {
 public:
  // Engine thread. True when the caller must post one repaint request to the UI thread.
  bool OnPublished() {
    if (on_screen_.load() == 0) {
      missed_publication_.store(true);
      return false;
    }
    return repaint_pending_.exchange(1) == 0;
  }
  // UI thread, when the posted request arrives: the next publication may post again.
  void RequestArrived() { repaint_pending_.store(0); }

  // UI thread.
  void SetOnScreen(bool on_screen) { on_screen_.store(on_screen ? 1 : 0); }
  bool OnScreen() const { return on_screen_.load() != 0; }
  // UI thread: whether a publication was missed, forgetting it.
  bool TakeMissedPublication() { return missed_publication_.exchange(false); }
  bool MissedPublication() const { return missed_publication_.load(); }
  bool RepaintPending() const { return repaint_pending_.load() != 0; }

 private:
  std::atomic<int32_t> repaint_pending_{0};
  std::atomic<int32_t> on_screen_{1};
  std::atomic<bool> missed_publication_{false};
};

}  // namespace vc::app
