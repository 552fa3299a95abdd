/*
 * Covers a waiting chart with a veil and a progress card, and lifts it through Hide, whichever of
 * the publication, the owner or the safety timer comes first. Cover arms the shared state and the
 * safety timer, Advance starts the progress timer for a stage, and ShowProgress turns the time
 * spent in that stage into the bar value and the title's percentage. Publications are tested
 * against the shared state on the calling thread, while widgets are touched only in a call queued
 * to the UI thread.
 */
#include "VelmorinCharts.App/chart/LoadingShield.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "core/chart/LoadProgress.h"
#include "core/util/Rounding.h"

namespace vc::app {
namespace {

// The first byte is the alpha: 0xCD is 205 of 255, so about a fifth of the chart still shows
// through.
constexpr QRgb kVeil = 0xCD0A0E14;
constexpr QRgb kSoftCard = 0xF20D1117;
constexpr QRgb kTitle = 0xFFE6EDF3;
constexpr QRgb kDetail = 0xFF9AA4B0;
constexpr int kTitleSize = 20;
constexpr int kDetailSize = 12;
constexpr int kBarWidth = 220;
constexpr int kBarHeight = 4;
constexpr int kSpacing = 12;
constexpr int kSoftTopMargin = 12;
constexpr double kCardRadius = 6;

QLabel* Text(int pixel_size, QRgb colour) {
  auto* label = new QLabel;
  QFont font = label->font();
  font.setPixelSize(pixel_size);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  label->setPalette(palette);
  return label;
}

// Runs on the engine thread: only the shared state is touched there; the hide is posted to the
// application object, which outlives every shield, and finds out there whether the shield still
// exists.
void OnPublished(core::LoadingState& state, const QPointer<LoadingShield>& shield,
                 int64_t candle_count, int64_t history_loads) {
  // Publications that do not satisfy the wait end here, so the UI thread gets no event for them.
  if (!state.DataArrived(candle_count, history_loads)) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [shield] {
        // The guard is tested on the UI thread, where the widget is also destroyed, so the shield
        // cannot vanish between the test and the call.
        if (shield) shield->Hide();
      },
      Qt::QueuedConnection);
}

}  // namespace

LoadingShield::LoadingShield(QWidget* parent, std::chrono::milliseconds safety_interval,
                             std::chrono::milliseconds progress_interval, Clock clock)
    : QWidget(parent), clock_(std::move(clock)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::WaitCursor);
  hide();

  card_ = new KitPanel;
  card_->SetCornerRadius(kCardRadius);
  card_->SetPadding(QMargins(16, 10, 16, 10));
  auto* stack = new QVBoxLayout(card_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kSpacing);
  stack->setAlignment(Qt::AlignCenter);
  bar_ = new QProgressBar;
  bar_->setFixedSize(kBarWidth, kBarHeight);
  bar_->setTextVisible(false);
  // A range from 0 to 0 makes the bar indeterminate; ProgressValue recognises this by the zero
  // maximum.
  bar_->setRange(0, 0);
  title_ = Text(kTitleSize, kTitle);
  detail_ = Text(kDetailSize, kDetail);
  stack->addWidget(bar_, 0, Qt::AlignHCenter);
  stack->addWidget(title_);
  stack->addWidget(detail_);

  layout_ = new QVBoxLayout(this);
  layout_->addWidget(card_);
  PlaceCard(false);

  safety_timer_.setSingleShot(true);
  safety_timer_.setInterval(safety_interval);
  connect(&safety_timer_, &QTimer::timeout, this, &LoadingShield::Release);
  progress_timer_.setInterval(progress_interval);
  connect(&progress_timer_, &QTimer::timeout, this, &LoadingShield::ShowProgress);
}

// Switches between the two looks in one place, so the mouse transparency, the card's background
// and its position change together with the flag that paintEvent reads.
void LoadingShield::PlaceCard(bool softened) {
  softened_ = softened;
  setAttribute(Qt::WA_TransparentForMouseEvents, softened);
  card_->SetBackground(softened ? QBrush(QColor::fromRgba(kSoftCard)) : QBrush(Qt::NoBrush));
  layout_->setContentsMargins(0, softened ? kSoftTopMargin : 0, 0, 0);
  layout_->setAlignment(card_, softened ? Qt::AlignTop | Qt::AlignHCenter : Qt::AlignCenter);
  update();
}

void LoadingShield::Cover(const QString& title, const QString& detail,
                          std::optional<int64_t> baseline) {
  // The state is armed before the widget is shown, so a publication that comes in between is
  // already tested against the new wait.
  state_->Cover(title.toStdString(), detail.toStdString(), baseline);
  PlaceCard(false);
  setCursor(Qt::WaitCursor);
  // Kept without the percentage, because ShowProgress builds the shown title from it again at each
  // refresh.
  plain_title_ = title;
  title_->setText(title);
  detail_->setText(detail);
  // A shield already on show keeps its stage, bar and running safety timer, so repeated covers do
  // not postpone the automatic release.
  if (!isHidden()) return;
  show();
  raise();
  progress_active_ = false;
  stage_ = 0;
  bar_->setRange(0, 0);
  safety_timer_.stop();
  safety_timer_.start();
  setFocus(Qt::OtherFocusReason);
}

void LoadingShield::Advance(int stage) {
  // Repeating the current stage must not restart its clock. The flag is tested too, because stage_
  // rests at 0 between loads and a first Advance(0) would otherwise be taken for a repeat.
  if (isHidden() || (progress_active_ && stage == stage_)) return;
  progress_active_ = true;
  stage_ = stage;
  stage_start_ = clock_();
  bar_->setRange(0, 100);
  progress_timer_.start();
  // Shows the new stage at once instead of after the first timer interval.
  ShowProgress();
}

void LoadingShield::ShowProgress() {
  if (!progress_active_) return;
  const std::chrono::duration<double> elapsed = clock_() - stage_start_;
  const double percent = core::LoadProgress::Fraction(stage_, elapsed.count()) * 100;
  // Halves go to the even number: a fraction of 0.125 gives 12.5 and shows 12, while 0.375 gives
  // 37.5 and shows 38.
  const int shown = core::SaturatingToInt32(core::RoundHalfEven(percent));
  bar_->setValue(shown);
  title_->setText(QStringLiteral("%1 %2 %").arg(plain_title_).arg(shown));
}

// Both timers keep running, so the card still counts up and the safety interval still removes it.
// Hidden is emitted here and once more when the card itself goes.
void LoadingShield::Soften() {
  if (isHidden()) return;
  PlaceCard(true);
  unsetCursor();
  emit Hidden();
}

void LoadingShield::CandlesPublished(int64_t candle_count, int64_t history_loads) {
  OnPublished(*state_, QPointer<LoadingShield>(this), candle_count, history_loads);
}

// The function shares ownership of the state, so the test in OnPublished has a live object even
// after the shield is destroyed.
std::function<void(int64_t, int64_t)> LoadingShield::PublicationHandler() {
  // Made on the UI thread; the engine thread only copies the guard.
  return [state = state_, shield = QPointer<LoadingShield>(this)](int64_t candle_count,
                                                                  int64_t history_loads) {
    OnPublished(*state, shield, candle_count, history_loads);
  };
}

// Resets the timers and the stage even when already hidden, but emits Hidden only if the shield
// was on show. The shared state is left as it is; Release is the call that also changes that.
void LoadingShield::Hide() {
  safety_timer_.stop();
  progress_timer_.stop();
  progress_active_ = false;
  stage_ = 0;
  if (isHidden()) return;
  hide();
  emit Hidden();
}

void LoadingShield::Release() {
  // Comes before Hide, so listeners to Hidden find the state already released.
  state_->Release();
  Hide();
}

QString LoadingShield::TitleText() const { return title_->text(); }

QString LoadingShield::DetailText() const { return detail_->text(); }

std::optional<int> LoadingShield::ProgressValue() const {
  if (bar_->maximum() == 0) return std::nullopt;
  return bar_->value();
}

void LoadingShield::paintEvent(QPaintEvent* /*event*/) {
  if (softened_) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kVeil));
}

// Accepting an event stops Qt from passing it on to the parent widget, which these handlers rely
// on to keep input from the chart.
void LoadingShield::mousePressEvent(QMouseEvent* event) { event->accept(); }
void LoadingShield::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void LoadingShield::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void LoadingShield::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void LoadingShield::wheelEvent(QWheelEvent* event) { event->accept(); }
void LoadingShield::keyPressEvent(QKeyEvent* event) { event->accept(); }
void LoadingShield::keyReleaseEvent(QKeyEvent* event) { event->accept(); }
void LoadingShield::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace vc::app
