// The drawings, tools and profile ranges of the chart control.
#include <algorithm>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/PencilCursor.h"
#include "core/util/Errors.h"

namespace vc::app {
namespace {

// Lists are handed out as shared pointers to const vectors. An edit builds a new list and swaps it
// in, so whoever holds the earlier one keeps seeing it unchanged.
core::DrawingList ListOf(std::vector<core::DrawingPtr> drawings) {
  return std::make_shared<const std::vector<core::DrawingPtr>>(std::move(drawings));
}

// One shared empty list, built on first use. It stands in for null because the methods here
// dereference drawings_ without checking it.
const core::DrawingList& NoDrawings() {
  static const core::DrawingList empty = ListOf({});
  return empty;
}

}  // namespace

void FootprintChartControl::SetDrawings(std::vector<core::DrawingPtr> drawings) {
  drawings_ = ListOf(std::move(drawings));
  selected_drawing_.reset();
  // Raises ToolChanged with no tool even when none was active, and drops the points of a
  // half-placed drawing.
  SetTool(std::nullopt);
  RequestRepaint(RepaintDrawings);
}

void FootprintChartControl::ChangeDrawings(core::DrawingList drawings) {
  // The new list is in place before the signal, so a slot that reads Drawings() already sees it.
  // The selection is not touched here: a caller that removes or replaces the selected drawing
  // updates it first.
  drawings_ = drawings ? std::move(drawings) : NoDrawings();
  emit DrawingsChanged(drawings_);
  RequestRepaint(RepaintDrawings);
}

void FootprintChartControl::SelectDrawing(core::DrawingPtr drawing) {
  selected_drawing_ = std::move(drawing);
  RequestRepaint(RepaintDrawings);
}

void FootprintChartControl::UndoLastDrawing() {
  // A locked last drawing blocks undo instead of being skipped: with A unlocked and B locked after
  // it, nothing happens and A stays.
  if (drawings_->empty() || drawings_->back()->Locked) return;
  if (selected_drawing_ == drawings_->back()) selected_drawing_.reset();
  ChangeDrawings(ListOf({drawings_->begin(), drawings_->end() - 1}));
}

void FootprintChartControl::DeleteSelectedDrawing() {
  if (!selected_drawing_ || selected_drawing_->Locked) return;
  // Emptying the selection before ChangeDrawings means no slot sees a selected drawing that has
  // left the list. The local pointer keeps the object alive for the identity comparison below.
  const core::DrawingPtr removed = std::exchange(selected_drawing_, nullptr);
  std::vector<core::DrawingPtr> kept;
  for (const core::DrawingPtr& drawing : *drawings_) {
    if (drawing != removed) kept.push_back(drawing);
  }
  ChangeDrawings(ListOf(std::move(kept)));
}

void FootprintChartControl::ClearDrawings() {
  // The selection goes even when the selected drawing is locked and therefore stays on the chart.
  selected_drawing_.reset();
  std::vector<core::DrawingPtr> locked;
  for (const core::DrawingPtr& drawing : *drawings_) {
    if (drawing->Locked) locked.push_back(drawing);
  }
  ChangeDrawings(ListOf(std::move(locked)));
}

void FootprintChartControl::ToggleLock(const core::DrawingPtr& drawing) {
  const auto found = std::find(drawings_->begin(), drawings_->end(), drawing);
  if (!drawing || found == drawings_->end()) return;
  // The flag changes in a copy that takes the same slot, so earlier lists keep the old state and
  // the order, on which UndoLastDrawing depends, is preserved.
  auto copy = std::make_shared<core::Drawing>(*drawing);
  copy->Locked = !copy->Locked;
  std::vector<core::DrawingPtr> drawings = *drawings_;
  drawings[static_cast<size_t>(found - drawings_->begin())] = copy;
  if (selected_drawing_ == drawing) selected_drawing_ = copy;
  ChangeDrawings(ListOf(std::move(drawings)));
}

// Matching is by identity, so a drawing replaced by a copy since the caller took its pointer is
// passed over. DrawingsChanged is raised even when nothing matched.
void FootprintChartControl::MarkAlarmsFired(const std::vector<core::DrawingPtr>& fired) {
  std::vector<core::DrawingPtr> drawings = *drawings_;
  for (core::DrawingPtr& drawing : drawings) {
    if (std::find(fired.begin(), fired.end(), drawing) == fired.end()) continue;
    auto copy = std::make_shared<core::Drawing>(*drawing);
    copy->AlarmFired = true;
    // The selection follows the drawing it pointed at, or it would vanish from the chart.
    if (selected_drawing_ == drawing) selected_drawing_ = copy;
    drawing = std::move(copy);
  }
  ChangeDrawings(ListOf(std::move(drawings)));
}

void FootprintChartControl::SetTool(std::optional<core::DrawingKind> kind) {
  // The exclusive tools switch each other off. The nested calls pass false and so skip this branch
  // in the other setter, which ends the recursion. They also reset the cursor to the arrow, so
  // they have to run before the cursor is set below.
  if (kind) {
    if (volume_profile_tool_) SetVolumeProfileTool(false);
    if (measure_tool_) SetMeasureTool(false);
  }
  // Points already placed are dropped on every call, also when the same kind is picked again.
  placement_.Clear();
  tool_ = kind;
  if (kind) {
    setCursor(PencilCursor::Instance());
  } else {
    setCursor(Qt::ArrowCursor);
  }
  emit ToolChanged(kind);
  RequestRepaint(RepaintTool);
}

void FootprintChartControl::SetVolumeProfileTool(bool on) {
  if (on) {
    if (tool_) SetTool(std::nullopt);
    if (measure_tool_) SetMeasureTool(false);
  }
  volume_profile_tool_ = on;
  if (on) {
    setCursor(PencilCursor::Instance());
  } else {
    // A start marked without an end is forgotten, so the next use of the tool begins with a first
    // point.
    range_marker_.Forget();
    setCursor(Qt::ArrowCursor);
  }
  emit VolumeProfileToolChanged(on);
  RequestRepaint(RepaintTool);
}

void FootprintChartControl::SetMeasureTool(bool on) {
  if (on) {
    if (tool_) SetTool(std::nullopt);
    if (volume_profile_tool_) SetVolumeProfileTool(false);
  }
  measure_tool_ = on;
  setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
  emit MeasureToolChanged(on);
  RequestRepaint(RepaintTool);
}

void FootprintChartControl::StartMeasure(const core::DrawingPoint& origin) {
  measure_.Start(origin);
  RequestRepaint(RepaintMeasure);
}

void FootprintChartControl::MoveMeasure(const core::DrawingPoint& current) {
  measure_.Move(current);
  RequestRepaint(RepaintMeasure);
}

void FootprintChartControl::EndMeasure() {
  measure_.End();
  RequestRepaint(RepaintMeasure);
}

void FootprintChartControl::SetProfileRanges(std::vector<core::ProfileRange> ranges) {
  profile_ranges_ = std::move(ranges);
  // The owner's ranges replace everything, including a pending start; ChangeProfileRanges leaves
  // that start alone.
  range_marker_.Forget();
  PostProfileRanges();
  RequestRepaint(RepaintProfileRanges);
}

void FootprintChartControl::ChangeProfileRanges(std::vector<core::ProfileRange> ranges) {
  profile_ranges_ = std::move(ranges);
  // The engine is given the ranges before the signal goes out, so slots run after the request has
  // been made.
  PostProfileRanges();
  emit ProfileRangesChanged(profile_ranges_);
  RequestRepaint(RepaintProfileRanges);
}

void FootprintChartControl::PostProfileRanges() {
  // Without an engine the ranges just stay in the control, and Attach hands them over later.
  if (!engine_) return;
  try {
    engine_->SetProfileRanges(profile_ranges_);
  } catch (const core::ObjectDisposedError&) {
    // The engine is shutting down with its window; the control keeps the ranges.
  }
}

}  // namespace vc::app
