#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/chart/LoadingState.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace vc::app {

class KitPanel;

// The veil over a chart that waits for its data: a dark translucent cover with a card showing a
// progress bar, a title with a percentage and a detail line. While veiled it takes the keyboard
// focus and swallows every pointer and key event, so nobody acts on a half-loaded chart. It lifts
// when the chart engine publishes the awaited candles (CandlesPublished, from the engine's
// thread), when the owner releases it, or by itself after the safety interval. Softened, only
// the card stays, at the top, and the chart is usable under it.
//
// Everything runs on the UI thread except CandlesPublished and the publication handler, which
// only test the shared state and post the hide to the UI thread.
class LoadingShield : public QWidget {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds DefaultSafetyInterval{120'000};
  static constexpr std::chrono::milliseconds DefaultProgressInterval{150};

  // The intervals and the monotonic clock of the stage times are the tests' to change.
  explicit LoadingShield(QWidget* parent = nullptr,
                         std::chrono::milliseconds safety_interval = DefaultSafetyInterval,
                         std::chrono::milliseconds progress_interval = DefaultProgressInterval,
                         Clock clock = &std::chrono::steady_clock::now);

  // Veils the chart until the awaited publication (see LoadingState::Cover). Covering a shield
  // that is already shown only changes its texts and what it waits for.
  void Cover(const QString& title, const QString& detail, std::optional<int64_t> baseline);
  // Shows the progress of a loading stage (LoadStage); a new stage restarts its clock.
  void Advance(int stage);
  // Leaves only the card, at the top, and lets the pointer through to the chart.
  void Soften();
  // Any thread: a publication of the chart engine with its candle count (the forming candle
  // included) and history-load count. The shield must outlive the call; an engine whose
  // handlers may outlive the shield uses PublicationHandler instead.
  void CandlesPublished(int64_t candle_count, int64_t history_loads);
  // CandlesPublished as a function that stays safe to call after the shield is gone.
  std::function<void(int64_t, int64_t)> PublicationHandler();
  // Removes the veil.
  void Hide();
  // Stops waiting and removes the veil.
  void Release();
  // Refreshes the bar and the percentage of the title.
  void ShowProgress();

  const core::LoadingState& State() const { return *state_; }
  bool IsSoftened() const { return softened_; }
  QString TitleText() const;
  QString DetailText() const;
  // The bar's value, none while it is indeterminate.
  std::optional<int> ProgressValue() const;
  const QTimer& SafetyTimer() const { return safety_timer_; }

 signals:
  // A shown veil was hidden or softened. UI thread.
  void Hidden();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Centred with no background over the veil, or at the top on its own background.
  void PlaceCard(bool softened);

  const std::shared_ptr<core::LoadingState> state_ = std::make_shared<core::LoadingState>();
  const Clock clock_;
  QVBoxLayout* layout_ = nullptr;
  KitPanel* card_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QString plain_title_;
  QTimer safety_timer_;
  QTimer progress_timer_;
  bool progress_active_ = false;
  int stage_ = 0;
  std::chrono::steady_clock::time_point stage_start_;
  bool softened_ = false;
};

}  // namespace vc::app
