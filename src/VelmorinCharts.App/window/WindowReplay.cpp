/*
 * Plays a tape into a window's charts and passes the same trades to its trading panels. The driver
 * emits each batch on its stepping thread, where FeedPanels walks the currently published list,
 * while the UI thread replaces that list as a whole. Clocks handed out share a small locked source
 * instead of pointing at this object.
 */
#include "VelmorinCharts.App/window/WindowReplay.h"

#include <algorithm>
#include <utility>

#include "VelmorinCharts.App/trading/TradingPanel.h"

namespace vc::app {

// The driver is built from tape_, which is declared before it and so is already filled. The panel
// list starts empty rather than null, so FeedPanels can dereference it before anything is
// published.
WindowReplay::WindowReplay(core::IChartInput& input, core::TickTape tape,
                           core::InstrumentPtr instrument)
    : tape_(std::move(tape)),
      driver_(std::make_unique<ReplayFeedDriver>(input, tape_, std::move(instrument))),
      panels_(std::make_shared<PanelList>()),
      clock_(std::make_shared<ClockSource>()) {
  clock_->Driver = driver_.get();
  // On the stepping thread: the handler reads only the published list.
  QObject::connect(
      driver_.get(), &ReplayFeedDriver::TicksPlayed, driver_.get(),
      [this](const core::TickBatch& ticks) { FeedPanels(ticks); }, Qt::DirectConnection);
}

WindowReplay::~WindowReplay() {
  Stop();
  // The bar goes before the driver it reads.
  delete bar_.data();
}

int WindowReplay::DockAtBottom(QBoxLayout& content, QWidget* bar) {
  constexpr int kBarIndex = 2;
  const int index = std::min(kBarIndex, content.count());
  content.insertWidget(index, bar);
  return index;
}

void WindowReplay::PublishPanels(std::vector<TradingPanel*> panels) {
  panels_.Store(std::make_shared<PanelList>(std::move(panels)));
}

core::SimulatedTradingSession::Clock WindowReplay::Clock() const {
  // Capturing the shared source, not this, lets a session keep its clock after the replay is
  // destroyed.
  return [source = clock_] {
    std::lock_guard lock(source->Lock);
    if (source->Driver != nullptr) source->Last = source->Driver->Position();
    return QDateTime::fromMSecsSinceEpoch(source->Last.time_since_epoch().count(), Qt::UTC);
  };
}

void WindowReplay::Stop() {
  if (bar_) {
    bar_->setEnabled(false);
    bar_->WaitForStep();
  }
  // The driver stops before its last position is taken, and the pointer is cleared under the lock,
  // so a clock can't read a driver that is being destroyed.
  driver_->Stop();
  PublishPanels({});
  std::lock_guard lock(clock_->Lock);
  if (clock_->Driver != nullptr) clock_->Last = clock_->Driver->Position();
  clock_->Driver = nullptr;
}

void WindowReplay::FeedPanels(const core::TickBatch& ticks) const {
  if (!ticks) return;
  const std::shared_ptr<PanelList> panels = panels_.Load();
  for (TradingPanel* panel : *panels) panel->FeedReplayTicks(*ticks);
}

}  // namespace vc::app
