/*
 * Paints a chart engine's latest snapshot together with the drawings, the pointer and the other
 * state kept in this widget. Publications arrive on the engine thread, pass a gate and are posted
 * to the UI thread as batched repaint requests; changes made on the UI thread mostly request a
 * repaint directly. Painting collects everything visible into one frame value, and a frame equal
 * to the last one reuses its drawing operation. The layout computed there is kept, since the
 * crosshair lookup between paints depends on it.
 */
#include "VelmorinCharts.App/chart/FootprintChartControl.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <exception>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/chart/PencilCursor.h"
#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "core/chart/ChartGeometry.h"
#include "core/chart/Crosshair.h"
#include "core/drawings/DrawingKinds.h"
#include "core/indicators/OscillatorPanels.h"
#include "core/marketdata/Money.h"
#include "core/util/AppLog.h"
#include "render/FootprintRenderer.h"

namespace vc::app {
namespace {

using Clock = std::chrono::steady_clock;

RenderLoad::Duration Since(Clock::time_point start) {
  return std::chrono::duration_cast<RenderLoad::Duration>(Clock::now() - start);
}

// Zero stands for a snapshot without a timeframe.
double BarSecondsOf(const core::ChartSnapshot& snapshot) {
  return snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
}

}  // namespace

FootprintChartControl::FootprintChartControl(QWidget* parent)
    : QWidget(parent),
      chart_key_(RenderLoad::NewChartKey()),
      renderer_(std::make_unique<render::FootprintRenderer>()),
      crt_runner_(NewCrtRunner(&CrtBacktestRunner::Run)) {
  setFocusPolicy(Qt::StrongFocus);
  // A right press opens the chart's own menu; no second one may follow from the platform.
  setContextMenuPolicy(Qt::PreventContextMenu);
  // Without tracking, Qt reports pointer moves only while a button is pressed, and the crosshair
  // would not follow a free pointer.
  setMouseTracking(true);
  bar_timer_.setInterval(BarTimerInterval);
  connect(&bar_timer_, &QTimer::timeout, this, &FootprintChartControl::RefreshBarTimer);
  bar_timer_.start();
  // Money shown on the chart (position plans, the measurement) follows the privacy switch.
  connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, this,
          [this] { RequestRepaint(RepaintAmounts); });
}

FootprintChartControl::~FootprintChartControl() {
  // The publication's connection has the engine as its context, not this control, so Qt would not
  // remove it when the control is destroyed.
  Detach();
  if (watched_window_) watched_window_->removeEventFilter(this);
}

void FootprintChartControl::Attach(std::shared_ptr<core::ChartEngine> engine) {
  // Drops the previous subscription first, so the control does not listen to two engines. A null
  // engine is accepted and simply leaves the chart detached.
  Detach();
  engine_ = std::move(engine);
  if (engine_) {
    // Runs on the engine thread: only the gate is touched there, and the request is posted to
    // the application object, so it arrives safely even when this control is gone by then.
    publication_ = connect(
        engine_.get(), &core::ChartEngine::Published, engine_.get(),
        [gate = gate_,
         control = QPointer<FootprintChartControl>(this)](const core::ChartSnapshotPtr&) {
          if (!gate->OnPublished()) return;
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [gate, control] {
                gate->RequestArrived();
                // The QPointer is tested here, on the UI thread where widgets are destroyed, so
                // the control cannot vanish between the test and the call.
                if (control) RepaintBatcher::Shared().Request(control, control->ChartKey());
              },
              Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    PostProfileRanges();
  }
  // What follows belongs to the engine just left, and is dropped for a null engine too.
  renderer_->ClearCache();
  layout_.reset();  // it placed the previous engine's candles
  last_operation_.reset();
  frame_cache_.Release();
  RequestRepaint(RepaintAttach);
}

// Works with nothing attached as well, since an empty connection handle is skipped. The last
// picture and layout stay until Attach or the next paint clears them.
void FootprintChartControl::Detach() {
  if (publication_) disconnect(publication_);
  publication_ = {};
  engine_.reset();
}

// update() merges requests made before the next paint, so the count of requests can be higher than
// the number of paints.
void FootprintChartControl::RequestRepaint(int32_t tag) {
  RenderLoad::CountRepaintRequest(tag, chart_key_);
  update();
}

bool FootprintChartControl::IsOnScreen() const {
  if (!isVisible()) return false;
  const QWidget* top = window();
  // Qt still reports a widget in a minimised window as visible, so the window state has to be
  // checked separately.
  return top == nullptr || !(top->windowState() & Qt::WindowMinimized);
}

void FootprintChartControl::RepaintIfMissed() {
  const bool on_screen = IsOnScreen();
  gate_->SetOnScreen(on_screen);
  // The gate is asked for a missed publication only while on screen; asking earlier would use up
  // the record before anything could be painted.
  if (on_screen && gate_->TakeMissedPublication()) RequestRepaint(RepaintMissed);
}

// The tick also rechecks the on-screen state, so a change that no event reported is picked up one
// interval later at most while the event loop runs.
void FootprintChartControl::RefreshBarTimer() {
  RepaintIfMissed();
  // The countdown of the bar timer changes every second; it repaints with the live data.
  if (timer_settings_ && IsOnScreen()) RepaintBatcher::Shared().Request(this, chart_key_);
}

// The top-level window can change when the control is moved to another parent, so each show
// compares it and moves the event filter over. The old window must lose the filter, or its state
// changes would still arrive here.
void FootprintChartControl::WatchWindow() {
  QWidget* top = window();
  if (top == watched_window_.data()) return;
  if (watched_window_) watched_window_->removeEventFilter(this);
  watched_window_ = top;
  // A control that is its own window sees its state changes in changeEvent.
  if (watched_window_ && watched_window_ != this) watched_window_->installEventFilter(this);
}

void FootprintChartControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WatchWindow();
  RepaintIfMissed();
}

void FootprintChartControl::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Tells the gate directly rather than through RepaintIfMissed, as a hidden chart has nothing to
  // repaint.
  gate_->SetOnScreen(false);
  // A hidden chart keeps no image; it draws anew when it is shown.
  last_operation_.reset();
  frame_cache_.Release();
}

void FootprintChartControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) RepaintIfMissed();
}

// The filter goes on every child widget when it is added; eventFilter recognises its events by the
// parent, so a child that has since moved elsewhere is ignored there.
void FootprintChartControl::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // A child widget that moves, resizes, shows or hides changes where the HUD may stand.
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
}

bool FootprintChartControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_.data()) {
    if (event->type() == QEvent::WindowStateChange) RepaintIfMissed();
  } else if (watched->parent() == this && watched->isWidgetType()) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        // Children that are windows of their own, such as dialogs and menus, do not cover the
        // chart's surface and need no repaint.
        if (!static_cast<QWidget*>(watched)->isWindow()) RequestRepaint(RepaintView);
        break;
      default:
        break;
    }
  }
  // The events are only observed: the base class returns false, so the watched widget still
  // receives them.
  return QWidget::eventFilter(watched, event);
}

void FootprintChartControl::ReportTradingLabels(const render::FrameInputs& inputs) {
  QList<QRect> boxes;
  for (const core::ChartRect& box :
       render::FootprintRenderer::TradingLabelBoxes(*layout_, inputs.TradingLines.get())) {
    // Rounds outwards so that the whole label is covered: a left edge of 10.4 with a width of 20.2
    // ends at 30.6 and becomes 10 to 31, a width of 21.
    boxes.append(QRectF(box.Left, box.Top, box.Width, box.Height).toAlignedRect());
  }
  // Painting happens far more often than labels move, so listeners hear only of a changed list. It
  // is stored before the queued signal runs, so a paint in between does not queue the same boxes
  // again.
  if (boxes == trading_labels_) return;
  trading_labels_ = boxes;
  // Widgets are not moved while the chart paints.
  QMetaObject::invokeMethod(
      this, [this, boxes] { emit TradingLabelsMoved(boxes); }, Qt::QueuedConnection);
}

std::vector<core::ChartRect> FootprintChartControl::CoveredAreas() const {
  std::vector<core::ChartRect> areas;
  for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() || !child->isVisible()) continue;
    // geometry() is relative to this widget, the same coordinates the chart is laid out in.
    const QRect area = child->geometry();
    areas.push_back({static_cast<double>(area.x()), static_cast<double>(area.y()),
                     static_cast<double>(area.width()), static_cast<double>(area.height())});
  }
  return areas;
}

void FootprintChartControl::paintEvent(QPaintEvent* /*event*/) {
  // Qt does not support exceptions that leave an event handler, so one thrown while preparing or
  // drawing is logged and ends this paint only.
  try {
    const Clock::time_point start = Clock::now();
    bool fill_background = false;
    const std::shared_ptr<const FootprintDrawOperation> operation = PrepareFrame(fill_background);
    RenderLoad::NotePrepare(Since(start));
    QPainter painter(this);
    if (fill_background) painter.fillRect(rect(), QColor(EmptyBackground));
    if (operation) operation->Render(painter, devicePixelRatioF());
  } catch (...) {
    core::AppLog::Uncaught("hilo de la interfaz", std::current_exception());
  }
}

// Returns the operation to draw, or null when there is nothing to draw. The flag tells the two
// null cases apart: without a snapshot it stays false, and with a snapshot that yields no layout
// it asks for the plain background. Besides the result it updates view_, layout_ and
// last_operation_, so it belongs to painting and is not a mere query.
std::shared_ptr<const FootprintDrawOperation> FootprintChartControl::PrepareFrame(
    bool& fill_background) {
  fill_background = false;
  const core::ChartSnapshotPtr snapshot = engine_ ? engine_->Latest() : nullptr;
  if (!snapshot) {
    // Nothing drawn: no hit test may find anything on a layout of earlier candles.
    layout_.reset();
    return nullptr;
  }
  const core::CandleList& candles = snapshot->Candles;
  const double width = this->width();
  const double height = this->height();
  const double bar_seconds = BarSecondsOf(*snapshot);

  // While either mode is on, zoom and scroll are overwritten on every frame, so values set
  // elsewhere do not last. A widget no wider than the price axis has no room for candles, and the
  // view is left as it is.
  if ((view_.AutoZoom || fixed_candles_to_fit_ > 0) &&
      width > core::ChartGeometry::PriceAxisWidth) {
    view_.Zoom = core::ChartGeometry::ZoomToFit(CandlesToFit(candles.Count()), width);
    view_.ScrollCandles = 0;
  }
  if (width > core::ChartGeometry::PriceAxisWidth) {
    // The clamped value is written back, so a scroll position beyond the range does not build up
    // and need undoing later.
    view_.ScrollCandles =
        core::ChartGeometry::ClampScroll(view_.ScrollCandles, candles.Count(), width, view_.Zoom);
  }
  const double tick_size = snapshot->Instrument ? snapshot->Instrument->TickSize : 0;
  layout_ = core::ChartGeometry::Compute(
      candles, tick_size, width, height, view_, followed_price_,
      static_cast<int32_t>(core::OscillatorPanels::Collect(snapshot->Overlays).size()));
  if (!layout_) {
    fill_background = true;
    last_operation_.reset();
    return nullptr;
  }

  FootprintFrame frame;
  frame.Snapshot = snapshot;
  frame.Layout = *layout_;
  render::FrameInputs& inputs = frame.Inputs;
  if (pointer_) {
    inputs.Crosshair = core::Crosshair::At(*layout_, pointer_->x(), pointer_->y());
    if (inputs.Crosshair) inputs.Crosshair->OrderMode = space_held_;
  }
  // A pointer over this chart takes precedence even where it yields no crosshair; the synced one
  // appears only when the pointer is elsewhere.
  if (!inputs.Crosshair && !pointer_ && synced_crosshair_) {
    inputs.Crosshair = core::Crosshair::FromTimeAndPrice(
        candles, bar_seconds, *layout_, synced_crosshair_->Time, synced_crosshair_->Price);
  }
  if (const std::optional<double>& start = range_marker_.PendingStart()) {
    inputs.PendingRange = render::PendingRange{
        *start, pointer_ ? std::optional<double>(pointer_->x()) : std::nullopt};
  }
  inputs.Drawings = CurrentDrawingsOverlay(*snapshot);
  inputs.TradingLines = TradingOverlayOf(snapshot);
  if (show_macro_events_ && macro_events_ && !macro_events_->empty()) {
    inputs.MacroEvents = macro_events_;
  }
  inputs.Trades = CurrentTradesOverlay(*layout_, *snapshot);
  inputs.Crt = crt_;
  inputs.CrtStatistics = CurrentCrtStats(snapshot);
  inputs.BarTimer = timer_settings_;
  // Makes the frame differ from second to second while the countdown is shown; otherwise an equal
  // frame would be reused and the countdown would stand still. Without the timer the field keeps
  // its default and does not prevent reuse.
  if (timer_settings_) frame.TimerSecond = QDateTime::currentSecsSinceEpoch();
  inputs.NoLiveData = !IsLiveData();
  inputs.Gamma = gamma_;
  inputs.CoveredAreas = CoveredAreas();
  // Needs both layout_ and the trading lines, so it comes after they are set.
  ReportTradingLabels(inputs);
  // These settings are copied into the frame so that the comparison below notices a change; a
  // setting left out would keep the old image on screen.
  frame.Style = renderer_->Style.load();
  frame.FootprintMode = renderer_->FootprintMode.load();
  frame.ShowCandlePointOfControl = renderer_->ShowCandlePointOfControl.load();
  frame.AmountsHidden = core::Money::Hidden();
  frame.Width = width;
  frame.Height = height;

  // An equal frame keeps the operation that drew it, so the cached image serves it.
  if (last_operation_ && last_operation_->Frame() == frame) return last_operation_;
  last_operation_ = std::make_shared<const FootprintDrawOperation>(
      std::move(frame), *renderer_, frame_cache_, render_stats_, chart_key_);
  return last_operation_;
}

std::optional<core::DrawingsOverlay> FootprintChartControl::CurrentDrawingsOverlay(
    const core::ChartSnapshot& snapshot) {
  const core::DrawingPtr preview =
      tool_ ? placement_.PreviewDrawing(*tool_, new_drawing_style_) : nullptr;
  std::shared_ptr<const core::MeasureView> measure;
  if (snapshot.Instrument) {
    // Money per contract of the contract orders go to, such as the micro of a cross-traded chart.
    const core::Instrument& traded = snapshot.Instrument->TradeInstrument();
    measure = measure_.View(snapshot.Instrument->TickSize, traded.TickValue(),
                            snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0);
  }
  // The preview and the measurement each justify an overlay on their own, even with no stored
  // drawings.
  if (drawings_->empty() && !preview && !measure) return std::nullopt;
  return core::DrawingsOverlay{drawings_, selected_drawing_, preview, std::move(measure)};
}

void FootprintChartControl::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Cleared before publishing, so that listeners receive an empty value and remove their
  // crosshair.
  pointer_.reset();
  PublishCrosshair();
  RequestRepaint(RepaintPointer);
}

void FootprintChartControl::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // After the focus is gone the key release goes to another widget, and the space key would
  // otherwise count as held indefinitely.
  SetSpaceHeld(false);
}

void FootprintChartControl::PublishCrosshair() {
  // Without a listener the snapshot and position lookups are not worth doing on every move.
  if (!isSignalConnected(QMetaMethod::fromSignal(&FootprintChartControl::CrosshairMoved))) return;
  std::optional<CrosshairPoint> value;
  if (pointer_ && layout_ && engine_) {
    const core::ChartSnapshotPtr snapshot = engine_->Latest();
    const auto crosshair = core::Crosshair::At(*layout_, pointer_->x(), pointer_->y());
    if (snapshot && crosshair) {
      const auto time = core::Crosshair::TimeAt(snapshot->Candles, BarSecondsOf(*snapshot),
                                                *layout_, pointer_->x());
      // Sends time and price instead of pixels, because a receiving chart may have another size,
      // zoom or scroll position. If either lookup fails the value stays empty and is still
      // emitted.
      if (time) value = CrosshairPoint{*time, crosshair->Price};
    }
  }
  emit CrosshairMoved(value);
}

void FootprintChartControl::SetSyncedCrosshair(std::optional<CrosshairPoint> crosshair) {
  // Stored before the checks, so a timer already running picks up the newest value. If A, B and C
  // arrive within one delay, only C is applied and one repaint is requested.
  pending_synced_crosshair_ = crosshair;
  if (sync_timer_pending_) return;
  if (crosshair == synced_crosshair_) return;
  sync_timer_pending_ = true;
  // Bound to this control: the timer never fires into a destroyed one.
  QTimer::singleShot(SyncedCrosshairDelay, this, &FootprintChartControl::ApplySyncedCrosshair);
}

void FootprintChartControl::ApplySyncedCrosshair() {
  sync_timer_pending_ = false;
  // The value may have returned to the one already shown while the timer ran.
  if (pending_synced_crosshair_ == synced_crosshair_) return;
  synced_crosshair_ = pending_synced_crosshair_;
  RequestRepaint(RepaintSyncedCrosshair);
}

void FootprintChartControl::SetSpaceHeld(bool held) {
  if (held == space_held_) return;
  space_held_ = held;
  // A held space key or the measuring tool wins over the pencil of the other tools. Releasing
  // space therefore restores the cursor of whichever tool is still on, or the default when none
  // is.
  if (held || measure_tool_) {
    setCursor(Qt::CrossCursor);
  } else if (tool_ || volume_profile_tool_) {
    setCursor(PencilCursor::Instance());
  } else {
    unsetCursor();
  }
  RequestRepaint(RepaintSpace);
}

}  // namespace vc::app
