/*
 * Lets the user drive a replay and shows where it stands. Clicks and speed changes go straight to
 * the driver, while its state comes back by polling: Refresh reads it on each timer tick and after
 * a play or pause. Candle steps run on the thread pool instead of the UI thread, chained through
 * one future so that they keep their click order. The timer runs between the show and hide events,
 * and the destructor waits for the last step because the pool works on the driver by raw pointer.
 */
#include "VelmorinCharts.App/replay/ReplayBar.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLocale>
#include <QTimeZone>
#include <QtConcurrent>
#include <cmath>
#include <limits>
#include <utility>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

constexpr auto kPauseIcon = u"M5.5,3 V13 M10.5,3 V13";
constexpr auto kPlayIcon = u"M5,3 L12.5,8 L5,13 Z";
constexpr auto kStopIcon = u"M4,4 H12 V12 H4 Z";
constexpr auto kStepIcon = u"M4,3.5 L10,8 L4,12.5 Z M12,3.5 V12.5";
constexpr int kSpacing = 14;
constexpr int kPlayMinWidth = 110;
constexpr int kSpeedMinWidth = 100;
constexpr int kClockPixelSize = 13;

const QTimeZone& Madrid() {
  static const QTimeZone madrid(QByteArrayLiteral("Europe/Madrid"));
  return madrid;
}

const QLocale& Spanish() {
  static const QLocale spanish(QStringLiteral("es_ES"));
  return spanish;
}

// The count is taken as milliseconds since the epoch; the zone affects how the moment is shown,
// not which moment it is.
QDateTime InMadrid(ReplayFeedDriver::Time time) {
  return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), Madrid());
}

QPushButton* BarButton(const QString& text, const QString& icon) {
  auto* button = new QPushButton;
  button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 12px; }"));
  ButtonIcons::SetText(button, text, icon);
  return button;
}

}  // namespace

// The combo box is filled in this order and its index is used to look a factor up here, so both
// must stay in step.
const std::array<double, 9>& ReplayBar::Speeds() {
  static const std::array<double, 9> speeds{
      1, 2, 5, 10, 30, 60, 300, 1000, std::numeric_limits<double>::infinity()};
  return speeds;
}

QString ReplayBar::SpeedLabel(double factor) {
  // Infinity is tested first because it has no digits to print. Other factors are rounded to whole
  // numbers, so 300 reads "×300".
  if (factor == std::numeric_limits<double>::infinity()) return QStringLiteral("Máxima");
  return QStringLiteral("×") + QString::number(std::round(factor), 'f', 0);
}

ReplayBar::ReplayBar(ReplayFeedDriver& driver, std::function<const core::Timeframe&()> timeframe,
                     std::function<void()> stop)
    : driver_(driver), timeframe_(std::move(timeframe)), on_stop_(std::move(stop)) {
  setObjectName(QStringLiteral("ReplayBar"));
  setStyleSheet(QStringLiteral("#ReplayBar { background: #1b2330; }"));
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(kSpacing);

  auto* title = KitLabel(QStringLiteral("REPLAY"), 0, QColor(QRgb{0xf0b429}), 700);
  play_ = BarButton(QStringLiteral("Reproducir"), QString::fromUtf16(kPlayIcon));
  play_->setMinimumWidth(kPlayMinWidth);
  stop_ = BarButton(QStringLiteral("Stop"), QString::fromUtf16(kStopIcon));
  step_button_ = BarButton(QStringLiteral("Siguiente vela"), QString::fromUtf16(kStepIcon));
  auto* speed_label = new QLabel(QStringLiteral("Velocidad"));
  speed_ = new QComboBox;
  speed_->setMinimumWidth(kSpeedMinWidth);
  for (double factor : Speeds()) speed_->addItem(SpeedLabel(factor));
  speed_->setCurrentIndex(0);
  clock_ = new QLabel;
  QFont clock_font;
  clock_font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Inter"),
                          QStringLiteral("Arial"), QStringLiteral("sans-serif")});
  clock_font.setPixelSize(kClockPixelSize);
  clock_->setFont(clock_font);

  row->addWidget(title, 0, Qt::AlignVCenter);
  row->addWidget(play_);
  row->addWidget(stop_);
  row->addWidget(step_button_);
  row->addWidget(speed_label, 0, Qt::AlignVCenter);
  row->addWidget(speed_);
  row->addWidget(clock_, 0, Qt::AlignVCenter);
  row->addStretch(1);

  connect(play_, &QPushButton::clicked, this, &ReplayBar::TogglePlay);
  // An empty std::function throws when called, so a bar built without a stop action ignores the
  // click.
  connect(stop_, &QPushButton::clicked, this, [this] {
    if (on_stop_) on_stop_();
  });
  connect(step_button_, &QPushButton::clicked, this, &ReplayBar::StepCandle);
  // Attached after the first entry was selected: building the bar sends no speed.
  connect(speed_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The combo box reports -1 when nothing is selected, which must not become an array index.
    if (index >= 0 && index < static_cast<int>(Speeds().size())) {
      driver_.SetSpeed(Speeds()[static_cast<size_t>(index)]);
    }
  });
  // Sets the pace only; showEvent starts the timer.
  timer_.setInterval(RefreshIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &ReplayBar::Refresh);
  Refresh();
}

// A running step still uses the driver, which may be destroyed once the bar is gone. The wait
// blocks the UI thread until the step ends.
ReplayBar::~ReplayBar() { WaitForStep(); }

// Each step waits for the one before it, so waiting for the latest covers them all. With no step
// yet, the default future counts as finished and this returns at once.
void ReplayBar::WaitForStep() { step_.waitForFinished(); }

void ReplayBar::Refresh() {
  const bool finished = driver_.IsFinished();
  if (driver_.IsPlaying()) {
    ButtonIcons::SetText(play_, QStringLiteral("Pausar"), QString::fromUtf16(kPauseIcon));
  } else {
    ButtonIcons::SetText(play_,
                         finished ? QStringLiteral("Fin del replay") : QStringLiteral("Reproducir"),
                         QString::fromUtf16(kPlayIcon));
  }
  // Finishing disables both ways forward, while the stop button stays usable.
  play_->setEnabled(!finished);
  step_button_->setEnabled(!finished);
  clock_->setText(Spanish().toString(InMadrid(driver_.Position()),
                                     QStringLiteral("ddd dd MMM yyyy  HH:mm:ss")) +
                  QStringLiteral("  (Madrid)   ·   hasta ") +
                  Spanish().toString(InMadrid(driver_.To()), QStringLiteral("ddd dd MMM HH:mm")));
}

void ReplayBar::TogglePlay() {
  if (driver_.IsPlaying()) {
    driver_.Pause();
  } else {
    driver_.Play();
  }
  // Shows the new state at once instead of up to 200 ms later.
  Refresh();
}

void ReplayBar::StepCandle() {
  // The callback runs here on the UI thread and just the address goes to the pool, so the
  // timeframe it refers to must live until the step ends.
  const core::Timeframe* timeframe = &timeframe_();
  // One step at a time: a click during a running step waits its turn on the pool, in order.
  QFuture<void> previous = step_;
  // The task captures the driver and the previous future, not the bar. A queued click waits inside
  // its own pool task. Nothing refreshes the bar when the step ends; the next timer tick shows the
  // new clock.
  step_ = QtConcurrent::run([driver = &driver_, timeframe, previous]() mutable {
    previous.waitForFinished();
    core::RunCatching(core::UncaughtWhere::Task, [&] { driver->StepCandle(*timeframe); });
  });
}

// The bar is not polled while hidden, so it is refreshed here rather than showing old values until
// the first tick.
void ReplayBar::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  timer_.start();
  Refresh();
}

void ReplayBar::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  timer_.stop();
}

}  // namespace vc::app
