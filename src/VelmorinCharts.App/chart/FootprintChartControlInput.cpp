// Pointer and keyboard input of the chart control: which gesture a press starts, what a move
// does to the gesture in progress, and the wheel and the keys.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include "VelmorinCharts.App/chart/ChartHits.h"
#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/PencilCursor.h"
#include "VelmorinCharts.App/chart/RepaintBatcher.h"
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "core/drawings/DrawingGeometry.h"
#include "core/trading/TradingLogic.h"

namespace vc::app {
namespace {

using Clock = std::chrono::steady_clock;

// The action of a key when the window hands the chart no resolver of its own.
std::optional<std::string> DefaultKeyAction(const QKeyEvent& event) {
  // Escape and Delete count with whatever modifiers are held, while Z needs Control. Keys without
  // an entry give no action, and keyPressEvent then passes them to the base class unless the key
  // is Home.
  switch (event.key()) {
    case Qt::Key_Escape:
      return "cancel_drawing";
    case Qt::Key_Delete:
      return "delete_drawing";
    case Qt::Key_Z:
      // The modifier test is a mask, so Ctrl+Shift+Z undoes just as Ctrl+Z does.
      if (event.modifiers() & Qt::ControlModifier) return "undo_drawing";
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

core::ChartSnapshotPtr FootprintChartControl::Latest() const {
  return engine_ ? engine_->Latest() : nullptr;
}

// Empty until there is both a snapshot and a layout. Callers must test the result, because a press
// or a move can arrive before the first frame is laid out.
std::optional<core::DrawingPoint> FootprintChartControl::ChartPointAt(QPointF point) const {
  const core::ChartSnapshotPtr snapshot = Latest();
  if (!snapshot || !layout_) return std::nullopt;
  return ChartHits::PointAt(*snapshot, *layout_, point);
}

core::DrawingPtr FootprintChartControl::DrawingAt(QPointF point) const {
  const core::ChartSnapshotPtr snapshot = Latest();
  if (!snapshot || !layout_) return nullptr;
  return ChartHits::DrawingAt(drawings_, *snapshot, *layout_, point);
}

// The axis begins exactly at AxisLeft, and the strip below the plot is not part of it. A true
// result implies that layout_ is set, which wheelEvent relies on.
bool FootprintChartControl::OnPriceAxis(QPointF point) const {
  return layout_ && point.x() >= layout_->AxisLeft && point.y() < layout_->PlotHeight;
}

void FootprintChartControl::ApplyView(const core::ChartView& view) {
  view_ = view;
  RequestRepaint(RepaintInput);
}

void FootprintChartControl::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Taken in every case: Qt then keeps sending this control the moves and the release.
  event->accept();
  // The count is taken once per press and handed to both handlers, so they judge the same click
  // sequence.
  const int32_t clicks = clicks_.Press(event->position(), event->timestamp(),
                                       QGuiApplication::styleHints()->mouseDoubleClickInterval());
  const std::optional<core::DrawingPoint> at = ChartPointAt(event->position());
  // PressGesture returns true when it has consumed the press, even if nothing came of it. Only a
  // press it declines may touch drawings, profile ranges or the pan.
  if (!PressGesture(*event, clicks, at)) PressOnPlot(*event, clicks, at);
}

// The order of the tests is their precedence, and the first match consumes the press. Space with a
// button comes before the axis and the tools, so an order can be requested while a tool is active.
// Trading lines come last, so an active drawing tool places its point even on top of a line.
bool FootprintChartControl::PressGesture(QMouseEvent& event, int32_t clicks,
                                         const std::optional<core::DrawingPoint>& at) {
  const QPointF point = event.position();
  const Qt::MouseButton button = event.button();
  const bool left = button == Qt::LeftButton;
  if (ClickCounter::IsEvenMultiple(clicks) && left && (event.modifiers() & Qt::ControlModifier)) {
    emit MaximizeRequested();
    return true;
  }
  // The middle button is consumed even when the point cannot be mapped to the chart; otherwise the
  // press would fall through and start a pan.
  if (button == Qt::MiddleButton) {
    if (at) StartMeasure(*at);
    return true;
  }
  if (left && space_held_) {
    RequestOrderWhileSpaceHeld(point, core::OrderKind::Limit);
    return true;
  }
  if (button == Qt::RightButton) {
    if (space_held_) {
      RequestOrderWhileSpaceHeld(point, core::OrderKind::Stop);
    } else {
      ShowContextMenu(point);
    }
    return true;
  }
  // A double click on the axis is no drag: it resets the view below.
  if (left && OnPriceAxis(point) && !ClickCounter::IsEvenMultiple(clicks)) {
    scale_drag_.Start(point.y(), view_, ViewZoom::EffectiveScale(view_, layout_));
    DisableAutoZoom();
    return true;
  }
  if (left && measure_tool_) {
    if (at) StartMeasure(*at);
    return true;
  }
  // No button test is needed to keep the middle and right buttons out, since both have returned
  // above.
  if (tool_) {
    if (at) AddDrawingPoint(*at);
    return true;
  }
  const uint64_t time = event.timestamp();
  if (volume_profile_tool_ && layout_ && point.x() < layout_->AxisLeft) {
    // The tool is switched off only after a point was really marked; a press that misses leaves it
    // on for another try.
    if (MarkProfileRangePoint(point)) {
      range_marker_.NoteMarked(time);
      SetVolumeProfileTool(false);
    }
    return true;
  }
  // The later clicks of a multiple click belong to the mark its first click made. Without this
  // line, the second click of a double click would reach PressOnPlot, where an even count marks
  // another point.
  if (clicks >= 2 && range_marker_.JustMarked(time)) return true;
  const core::ChartSnapshotPtr snapshot = Latest();
  if (snapshot && layout_) {
    if (const std::optional<core::ProfileRange> closed =
            ChartHits::RangeCloseAt(*snapshot, *layout_, point)) {
      range_marker_.NoteMarked(time);
      // The list is rebuilt without the closed range and handed over whole. The comparison is by
      // value, so ranges equal to the closed one go with it.
      std::vector<core::ProfileRange> kept;
      for (const core::ProfileRange& range : profile_ranges_) {
        if (!(range == *closed)) kept.push_back(range);
      }
      ChangeProfileRanges(std::move(kept));
      return true;
    }
  }
  return PressTradingLine(point);
}

// Takes the presses that no gesture claimed, from the most specific target to the least: a handle
// of the selected drawing, a drawing, a profile range mark, a view reset and finally a pan.
void FootprintChartControl::PressOnPlot(QMouseEvent& event, int32_t clicks,
                                        const std::optional<core::DrawingPoint>& at) {
  const QPointF point = event.position();
  const core::ChartSnapshotPtr snapshot = Latest();
  const bool on_plot = layout_ && point.x() < layout_->AxisLeft;
  if (on_plot && snapshot) {
    if (const std::optional<core::OverlayProjection> projection =
            ChartHits::Projection(*snapshot, *layout_)) {
      if (selected_drawing_ && !selected_drawing_->Locked) {
        // Handles are tested before the hit test, so a handle that lies over another drawing still
        // drags the selected one. A locked drawing offers no handles.
        if (const std::optional<int> handle = core::DrawingGeometry::HandleAt(
                *selected_drawing_, *projection, point.x(), point.y())) {
          drawing_drag_ = DrawingDrag::Handle(selected_drawing_, *handle);
          return;
        }
      }
      if (const core::DrawingPtr hit = core::DrawingGeometry::HitTest(
              *drawings_, *projection, layout_->AxisLeft, point.x(), point.y())) {
        SelectDrawing(hit);
        // A double click edits a locked drawing too; the lock only keeps a press from starting a
        // drag.
        if (clicks == 2) {
          EditDrawing(hit);
        } else if (!hit->Locked) {
          drawing_drag_ =
              DrawingDrag::Body(hit, at, (event.modifiers() & Qt::ControlModifier) != 0);
        }
        return;
      }
    }
  }
  // Deselecting does not consume the press: the same press goes on to mark a point, reset the view
  // or start a pan.
  if (selected_drawing_) SelectDrawing(nullptr);
  const std::optional<double>& pending = range_marker_.PendingStart();
  // The third click completes the range only on the candle whose open time is the pending start.
  // On another candle, 3 is not an even count, so the press starts a pan instead.
  if (clicks == 3 && pending && on_plot && snapshot &&
      ChartHits::CandleOpenTimeAt(*snapshot, *layout_, point) == *pending) {
    CompleteProfileRangeFromSwing();
    range_marker_.NoteMarked(event.timestamp());
    return;
  }
  // On the plot an even count marks a range point. Outside it, or before there is a layout, the
  // same click resets the view.
  if (ClickCounter::IsEvenMultiple(clicks)) {
    if (on_plot) {
      if (MarkProfileRangePoint(point)) range_marker_.NoteMarked(event.timestamp());
    } else {
      ResetView();
    }
    return;
  }
  pan_.Start(point, view_);
  return;
}

void FootprintChartControl::mouseMoveEvent(QMouseEvent* event) {
  // The whole handling is timed, so work added to HandlePointerMoved shows up in this load figure.
  const Clock::time_point start = Clock::now();
  HandlePointerMoved(event->position());
  RenderLoad::NotePointerMove(
      std::chrono::duration_cast<RenderLoad::Duration>(Clock::now() - start));
}

// At most one gesture follows a move, chosen by the order of the branches. A point that cannot be
// mapped skips the step but leaves the gesture running. An axis drag returns early, so no tooltip
// is looked up meanwhile.
void FootprintChartControl::HandlePointerMoved(QPointF point) {
  pointer_ = point;
  PublishCrosshair();
  if (const std::optional<core::ChartView> scaled = scale_drag_.Move(point.y())) {
    ApplyView(*scaled);
    return;
  }
  UpdateMacroTooltip(point);
  const std::optional<core::DrawingPoint> at = ChartPointAt(point);
  if (measure_.Origin()) {
    if (at) measure_.Move(*at);
  } else if (tool_) {
    if (at) placement_.Preview(*at);
  } else if (line_drag_.Active()) {
    if (at) DragTradingLine(*at);
  } else if (drawing_drag_) {
    if (at) DragDrawingTo(*at);
  } else if (pan_.Active() && layout_) {
    const core::ChartSnapshotPtr snapshot = Latest();
    const int32_t count = snapshot ? snapshot->Candles.Count() : 0;
    if (const std::optional<PanDrag::Step> step = pan_.Move(point, *layout_, count, width())) {
      // The view is replaced first because DisableAutoZoom clears a flag inside view_; in the
      // other order the step's view would overwrite that flag.
      view_ = step->View;
      if (step->LeavesAutoZoom) DisableAutoZoom();
    }
    RepaintBatcher::Shared().NotePan();
  } else {
    SetHoverCursor(point);
  }
  RequestRepaint(RepaintPointer);
}

// Runs only when no gesture is in progress, so a drag keeps the cursor it began with. The first
// match wins, and chips are tested before lines, as in PressTradingLine.
void FootprintChartControl::SetHoverCursor(QPointF point) {
  if (OnPriceAxis(point)) {
    setCursor(Qt::SizeVerCursor);
    return;
  }
  if (volume_profile_tool_ || measure_tool_) {
    setCursor(PencilCursor::Instance());
    return;
  }
  if (TradingChipAt(point)) {
    setCursor(Qt::SizeVerCursor);
    return;
  }
  if (const std::optional<core::TradingLineHit> hit = TradingLineAt(point);
      hit && hit->Line.Closable) {
    setCursor(Qt::PointingHandCursor);
    return;
  }
  const core::ChartSnapshotPtr snapshot = Latest();
  if (snapshot && layout_ && ChartHits::RangeCloseAt(*snapshot, *layout_, point)) {
    setCursor(Qt::PointingHandCursor);
    return;
  }
  unsetCursor();
}

// Ends one gesture, in the order HandlePointerMoved uses. A drawing tool has no branch here
// because its points are placed on the press.
void FootprintChartControl::mouseReleaseEvent(QMouseEvent* /*event*/) {
  if (scale_drag_.Active()) {
    scale_drag_.End();
  } else if (measure_.Origin()) {
    EndMeasure();
  } else if (line_drag_.Active()) {
    ReleaseTradingLine();
  } else if (drawing_drag_) {
    // Read before the reset destroys the drag. A press that moved nothing must not report a
    // change.
    const bool moved = drawing_drag_->Moved();
    drawing_drag_.reset();
    // One DrawingsChanged per drag, however many steps it took.
    if (moved) ChangeDrawings(drawings_);
  } else {
    pan_.End();
  }
}

void FootprintChartControl::wheelEvent(QWheelEvent* event) {
  const double factor = ViewZoom::WheelFactor(event->angleDelta().y());
  const QPointF point = event->position();
  if (OnPriceAxis(point)) {
    // OnPriceAxis is true only with a layout, so the dereference needs no test of its own.
    view_ = ViewZoom::Vertically(view_, factor, *layout_, point.y());
  } else {
    const core::ChartSnapshotPtr snapshot = Latest();
    view_ = ViewZoom::BothAxes(view_, factor, layout_, snapshot ? snapshot->Candles.Count() : 0,
                               width(), engine_ != nullptr, point);
  }
  DisableAutoZoom();
  RequestRepaint(RepaintInput);
  event->accept();
}

// The side is not chosen by the button: it comes from the first suggestion of the wanted kind for
// this price and the last close. If no suggestion has that kind, nothing is emitted.
void FootprintChartControl::RequestOrderWhileSpaceHeld(QPointF point, core::OrderKind kind) {
  const core::ChartSnapshotPtr snapshot = Latest();
  if (!snapshot || !layout_) return;
  const std::optional<ChartHits::OrderPrice> order =
      ChartHits::OrderPriceAt(*snapshot, *layout_, point);
  if (!order) return;
  for (const core::SuggestedOrder& suggestion :
       core::OrderSuggestions::For(order->Price, order->LastClose)) {
    if (suggestion.Kind != kind) continue;
    emit OrderRequested(suggestion.Side, kind, order->Price);
    return;
  }
}

void FootprintChartControl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    // While the bar is held Qt repeats release and press pairs; only the real ones count.
    if (!event->isAutoRepeat()) SetSpaceHeld(true);
    event->accept();
    return;
  }
  // A resolver set by the window replaces the defaults entirely: when it returns no action,
  // DefaultKeyAction is not asked.
  const std::optional<std::string> action =
      key_action_ ? key_action_(*event) : DefaultKeyAction(*event);
  bool handled = false;
  if (action == "cancel_drawing") {
    handled = CancelDrawing();
  } else if (event->key() == Qt::Key_Home &&
             (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // The keypad flag is masked out of the test above, so Home on the keypad resets the view too,
    // while Ctrl+Home does not.
    ResetView();
    handled = true;
  } else if (action == "delete_drawing" && selected_drawing_) {
    // With nothing selected the key stays unhandled and goes on to the base class.
    DeleteSelectedDrawing();
    handled = true;
  } else if (action == "undo_drawing") {
    UndoLastDrawing();
    handled = true;
  }
  if (handled) {
    event->accept();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void FootprintChartControl::keyReleaseEvent(QKeyEvent* event) {
  // Repeated releases are skipped for the same reason as repeated presses; otherwise the held
  // state would flicker while the bar is down.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) SetSpaceHeld(false);
  QWidget::keyReleaseEvent(event);
}

// Undoes one thing per call, the first that applies, so repeated Escape presses step back from the
// active tool to the selection. False means there was nothing to cancel, and the key then goes to
// the base class.
bool FootprintChartControl::CancelDrawing() {
  if (tool_) {
    SetTool(std::nullopt);
  } else if (volume_profile_tool_) {
    SetVolumeProfileTool(false);
  } else if (measure_tool_) {
    SetMeasureTool(false);
  } else if (range_marker_.PendingStart()) {
    range_marker_.Forget();
    RequestRepaint(RepaintProfileRanges);
  } else if (selected_drawing_) {
    SelectDrawing(nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace vc::app
