#pragma once

#include <QComboBox>
#include <QFrame>
#include <QFuture>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>

#include "VelmorinCharts.App/feeds/ReplayFeedDriver.h"
#include "core/marketdata/Timeframe.h"

namespace vc::app {

// The transport bar of a replay chart: play or pause, back to the start, one candle forward,
// the speed and the Madrid clock of the replay. While it is shown a 200 ms timer keeps it up to
// date with the driver. UI thread.
class ReplayBar : public QFrame {
  Q_OBJECT

 public:
  static constexpr int RefreshIntervalMs = 200;
  // Replay time per wall-clock time, in list order; the list starts on the first.
  static const std::array<double, 9>& Speeds();

  // The driver must outlive the bar; the timeframe is read when a candle step is asked for.
  ReplayBar(ReplayFeedDriver& driver, std::function<const core::Timeframe&()> timeframe,
            std::function<void()> stop);
  // Waits for a candle step still running on the pool.
  ~ReplayBar() override;

  // "Máxima" for +∞, else "×" and the factor.
  static QString SpeedLabel(double factor);

  // Brings the buttons and the clock up to date with the driver.
  void Refresh();
  // The candle step running on the pool, or a finished future; waits for nothing.
  QFuture<void> PendingStep() const { return step_; }
  // Waits for the candle step running on the pool, if any.
  void WaitForStep();

  QPushButton* PlayButton() const { return play_; }
  QPushButton* StopButton() const { return stop_; }
  QPushButton* StepButton() const { return step_button_; }
  QComboBox* SpeedList() const { return speed_; }
  QLabel* Clock() const { return clock_; }
  const QTimer& RefreshTimer() const { return timer_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void TogglePlay();
  void StepCandle();

  ReplayFeedDriver& driver_;
  std::function<const core::Timeframe&()> timeframe_;
  std::function<void()> on_stop_;
  QPushButton* play_;
  QPushButton* stop_;
  QPushButton* step_button_;
  QComboBox* speed_;
  QLabel* clock_;
  QTimer timer_;
  QFuture<void> step_;
};

}  // namespace vc::app
