/*
 * Collects the controls that asked for a repaint and updates them together on a timer tick.
 * Request fills the list and starts the timer; Flush empties the list and stops it, unless a
 * recent NotePan makes it leave both for the next tick.
 */
#include "VelmorinCharts.App/chart/RepaintBatcher.h"

#include <QCoreApplication>
#include <algorithm>

#include "VelmorinCharts.App/diagnostics/RenderLoad.h"

namespace vc::app {

RepaintBatcher& RepaintBatcher::Shared() {
  static RepaintBatcher batcher;
  return batcher;
}

RepaintBatcher::RepaintBatcher(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

// The pointer is null if the application deleted the timer first; otherwise deleting it also ends
// the connection that captures this.
RepaintBatcher::~RepaintBatcher() { delete timer_.data(); }

void RepaintBatcher::Request(QWidget* control, int32_t chart_key) {
  if (!IsWaiting(control)) waiting_.emplace_back(control, chart_key);
  if (!timer_) {
    timer_ = new QTimer(QCoreApplication::instance());
    timer_->setInterval(Interval);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Flush(); });
  }
  if (!timer_->isActive()) timer_->start();
}

void RepaintBatcher::NotePan() { last_pan_ = now_(); }

bool RepaintBatcher::UserPannedRecently() const {
  return last_pan_ && now_() - *last_pan_ < PanHold;
}

void RepaintBatcher::Flush() {
  // Returning before the stop keeps the timer running, so the waiting controls get another try 250
  // ms later.
  if (UserPannedRecently()) return;
  if (timer_) timer_->stop();
  // Emptied before the loop, so a request made meanwhile joins a new list.
  const auto waiting = std::exchange(waiting_, {});
  for (const auto& [control, chart_key] : waiting) {
    if (!control) continue;
    RenderLoad::CountRepaintRequest(FlushOrigin, chart_key);
    control->update();
  }
}

bool RepaintBatcher::IsWaiting(const QWidget* control) const {
  return control && std::any_of(waiting_.begin(), waiting_.end(), [control](const auto& entry) {
           return entry.first.data() == control;
         });
}

bool RepaintBatcher::TimerRunning() const { return timer_ && timer_->isActive(); }

}  // namespace vc::app
