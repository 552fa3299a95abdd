// The drawing and volume-profile operations the pointer gestures and the context menu call:
// placing, dragging and editing drawings, and marking ranges.
#include <QMenu>
#include <QPointer>
#include <algorithm>

#include "VelmorinCharts.App/chart/ChartContextMenu.h"
#include "VelmorinCharts.App/chart/ChartHits.h"
#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/dialogs/DrawingStyleDialog.h"

namespace vc::app {
namespace {

// Gives 0 when the snapshot carries no timeframe.
double BarSecondsOf(const core::ChartSnapshot& snapshot) {
  return snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
}

}  // namespace

void FootprintChartControl::AddDrawingPoint(const core::DrawingPoint& point) {
  if (!tool_) return;
  core::DrawingPtr drawing = placement_.Add(*tool_, point, new_drawing_style_);
  // No drawing comes back while the kind still needs points; the repaint shows the placement so
  // far.
  if (!drawing) {
    RequestRepaint(RepaintDrawings);
    return;
  }
  // The tool is switched off after one finished drawing, so ToolChanged is raised before
  // DrawingsChanged. The selection is set next, while the local pointer is still valid: it is
  // moved into the list below.
  SetTool(std::nullopt);
  selected_drawing_ = drawing;
  std::vector<core::DrawingPtr> drawings = *drawings_;
  drawings.push_back(std::move(drawing));
  ChangeDrawings(std::make_shared<const std::vector<core::DrawingPtr>>(std::move(drawings)));
}

void FootprintChartControl::DragDrawingTo(const core::DrawingPoint& point) {
  if (!drawing_drag_) return;
  // The step returns the list and the selection together, so the selected pointer keeps matching
  // an entry of the list. No DrawingsChanged is raised for the intermediate positions of a drag.
  std::optional<DrawingDrag::Result> step =
      drawing_drag_->Step(point, drawings_, selected_drawing_);
  if (!step) return;
  drawings_ = std::move(step->Drawings);
  selected_drawing_ = std::move(step->Selected);
  RequestRepaint(RepaintDrawings);
}

// An old drawing that is no longer in the list makes this a no-op, so a late preview cannot bring
// back a deleted drawing.
void FootprintChartControl::ReplaceDrawing(const core::DrawingPtr& old,
                                           core::DrawingPtr replacement) {
  const auto found = std::find(drawings_->begin(), drawings_->end(), old);
  if (!old || !replacement || found == drawings_->end()) return;
  std::vector<core::DrawingPtr> drawings = *drawings_;
  drawings[static_cast<size_t>(found - drawings_->begin())] = replacement;
  if (selected_drawing_ == old) selected_drawing_ = replacement;
  drawings_ = std::make_shared<const std::vector<core::DrawingPtr>>(std::move(drawings));
  RequestRepaint(RepaintDrawings);
}

void FootprintChartControl::EditDrawing(const core::DrawingPtr& drawing) {
  if (!drawing) return;
  // The version of the drawing the chart shows now: each preview replaces the one before it.
  auto current = std::make_shared<core::DrawingPtr>(drawing);
  // The dialog is given the window, not the chart, so its callback may run after the chart is
  // gone; the guarded pointer then reads null.
  QPointer<FootprintChartControl> chart(this);
  auto* dialog = new DrawingStyleDialog(
      drawing,
      [chart, current](const core::DrawingPtr& edited) {
        if (!chart) return;
        // Lookup is by identity, so the pointer must advance with each preview: after D0 becomes
        // D1, the next edit has to replace D1, as D0 is no longer in the list.
        chart->ReplaceDrawing(*current, edited);
        *current = edited;
      },
      window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Using the chart as context drops this connection when the chart is destroyed, which makes the
  // captured this valid whenever the slot runs.
  connect(dialog, &QDialog::finished, this, [this, dialog] {
    if (!dialog->Accepted() || !dialog->AcceptedDrawing()) return;
    new_drawing_style_ = dialog->AcceptedDrawing()->Style;
    // The previews already put the edited drawing in the list without an event, so the same list
    // is announced once here.
    ChangeDrawings(drawings_);
  });
  dialog->open();
}

void FootprintChartControl::ShowContextMenu(QPointF point) {
  QMenu* menu = ChartContextMenu::Build(*this, point);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // popup returns at once, so the menu outlives this call and deletes itself on closing.
  menu->popup(mapToGlobal(point.toPoint()));
}

bool FootprintChartControl::MarkProfileRangePoint(QPointF point) {
  const core::ChartSnapshotPtr snapshot = Latest();
  if (!snapshot || !layout_) return false;
  const std::optional<double> time = ChartHits::CandleOpenTimeAt(*snapshot, *layout_, point);
  if (!time) return false;
  const std::optional<core::ProfileRange> range =
      range_marker_.Mark(*time, snapshot->Candles, BarSecondsOf(*snapshot));
  // A first point completes nothing: only the pending start is kept, and the repaint shows it.
  if (!range) {
    RequestRepaint(RepaintProfileRanges);
    return false;
  }
  AddProfileRange(*range);
  return true;
}

void FootprintChartControl::CompleteProfileRangeFromSwing() {
  const core::ChartSnapshotPtr snapshot = Latest();
  // Needs a start marked earlier by MarkProfileRangePoint; the end comes from the swing found in
  // the candles.
  if (!snapshot || !range_marker_.PendingStart()) return;
  const std::optional<core::ProfileRange> range =
      range_marker_.CompleteFromSwing(snapshot->Candles, BarSecondsOf(*snapshot));
  if (range) {
    AddProfileRange(*range);
    return;
  }
  emit Hint(QString::fromUtf8(NoSwingHint));
  RequestRepaint(RepaintProfileRanges);
}

void FootprintChartControl::AddProfileRange(const core::ProfileRange& range) {
  // An equal range is not added twice and raises no event, but the chart still repaints and the
  // check for missing volume still runs.
  if (std::find(profile_ranges_.begin(), profile_ranges_.end(), range) != profile_ranges_.end()) {
    RequestRepaint(RepaintProfileRanges);
  } else {
    std::vector<core::ProfileRange> ranges = profile_ranges_;
    ranges.push_back(range);
    ChangeProfileRanges(std::move(ranges));
  }
  WarnIfRangeHasNoProfile(range);
}

void FootprintChartControl::WarnIfRangeHasNoProfile(const core::ProfileRange& range) {
  // Bound to this control, so the check dies with it.
  QTimer::singleShot(RangeHintDelay, this, [this, range] {
    // The range may have been removed during the delay, and then there is nothing to report.
    if (std::find(profile_ranges_.begin(), profile_ranges_.end(), range) == profile_ranges_.end()) {
      return;
    }
    // Read when the timer fires, so it is the newest snapshot and not the one the range was marked
    // on.
    const core::ChartSnapshotPtr snapshot = Latest();
    if (!snapshot) return;
    for (const core::RangeProfileView& view : snapshot->Ranges()) {
      if (view.Range == range) return;
    }
    emit Hint(QString::fromUtf8(NoProfileHint));
  });
}

}  // namespace vc::app
