#pragma once

#include <QBoxLayout>
#include <QPointer>
#include <memory>
#include <mutex>
#include <vector>

#include "VelmorinCharts.App/feeds/ReplayFeedDriver.h"
#include "VelmorinCharts.App/replay/ReplayBar.h"
#include "core/marketdata/IChartInput.h"
#include "core/replay/TickTape.h"
#include "core/trading/SimulatedTradingSession.h"
#include "core/util/AtomicSharedPtr.h"

namespace vc::app {

class TradingPanel;

// What a chart window runs once it replays: the tape, the driver that plays it into the
// window's charts, the bar that controls it, and the trading panels the played trades reach as
// quotes. Built and stopped on the UI thread; the played trades arrive on the driver's thread.
class WindowReplay {
 public:
  // The input must outlive this object.
  WindowReplay(core::IChartInput& input, core::TickTape tape, core::InstrumentPtr instrument);
  // Stops first.
  ~WindowReplay();
  WindowReplay(const WindowReplay&) = delete;
  WindowReplay& operator=(const WindowReplay&) = delete;

  ReplayFeedDriver& Driver() const { return *driver_; }
  const core::TickTape& Tape() const { return tape_; }
  ReplayBar* Bar() const { return bar_; }
  void SetBar(ReplayBar* bar) { bar_ = bar; }

  // Docks the bar at the bottom of a window's content: at index 2, below the top row and the
  // charts and above the status line, or last when the content has fewer than two items. Returns
  // the index it went to.
  static int DockAtBottom(QBoxLayout& content, QWidget* bar);

  // The panels the played trades go to from now on, main first. UI thread; the driver's thread
  // only ever sees a whole list.
  void PublishPanels(std::vector<TradingPanel*> panels);
  // A clock at the replay position; once stopped it stays where the replay ended.
  core::SimulatedTradingSession::Clock Clock() const;

  // No more steps, played trades or clock readings of the driver: the bar's candle step and the
  // driver's timer are waited for. Idempotent.
  void Stop();

 private:
  using PanelList = const std::vector<TradingPanel*>;

  // The driver's position for the sessions' clocks, which may outlive the driver.
  struct ClockSource {
    std::mutex Lock;
    const ReplayFeedDriver* Driver = nullptr;  // null once stopped
    ReplayFeedDriver::Time Last{};
  };

  void FeedPanels(const core::TickBatch& ticks) const;

  core::TickTape tape_;
  std::unique_ptr<ReplayFeedDriver> driver_;
  QPointer<ReplayBar> bar_;
  core::AtomicSharedPtr<PanelList> panels_;
  std::shared_ptr<ClockSource> clock_;
};

}  // namespace vc::app
