#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vc::app {

// Turns the publications of every chart engine of the process into at most four repaints a
// second: a chart that has new data asks here, and one shared 250 ms timer repaints every chart
// that asked. While the user pans a chart the repaints wait until 300 ms after the last pan step,
// so data never stutters a drag. User input does not come here; it repaints at once. UI thread
// only.
class RepaintBatcher {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds Interval{250};
  static constexpr std::chrono::milliseconds PanHold{300};
  // Origin tag of the repaints this batcher asks for, in the render-load counters.
  static constexpr int32_t FlushOrigin = 599;

  // The batcher of every chart of the process.
  static RepaintBatcher& Shared();

  explicit RepaintBatcher(std::function<Clock::time_point()> now = Clock::now);
  ~RepaintBatcher();
  RepaintBatcher(const RepaintBatcher&) = delete;
  RepaintBatcher& operator=(const RepaintBatcher&) = delete;

  // Queues a repaint of the control, counted under chart_key; a control already waiting is
  // queued once. Starts the timer when it is not running.
  void Request(QWidget* control, int32_t chart_key);
  // Records a pan step now.
  void NotePan();
  // Less than 300 ms since the last pan step.
  bool UserPannedRecently() const;
  // The timer's tick: unless the user panned recently, stops the timer and repaints every
  // waiting control that still exists.
  void Flush();

  bool IsWaiting(const QWidget* control) const;
  bool TimerRunning() const;

 private:
  std::function<Clock::time_point()> now_;
  std::vector<std::pair<QPointer<QWidget>, int32_t>> waiting_;
  QPointer<QTimer> timer_;  // owned by the application, which may end first
  std::optional<Clock::time_point> last_pan_;
};

}  // namespace vc::app
