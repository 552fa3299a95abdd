#pragma once

#include <optional>

#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingPoint.h"
#include "core/drawings/DrawingsOverlay.h"

namespace vc::app {

// The drag of a drawing's body or of one of its handles, from the press to the release. Each
// step replaces the dragged drawing (the chart's selected one) by a moved copy; a body drag
// begun with Ctrl first leaves the pressed drawing in place and moves a copy of it instead.
// UI thread.
class DrawingDrag {
 public:
  // The drawings and the selection after one step.
  struct Result {
    core::DrawingList Drawings;
    core::DrawingPtr Selected;
  };

  static DrawingDrag Handle(core::DrawingPtr drawing, int handle_index);
  // `press` is the chart point of the press, if any; `copy` that Ctrl was held.
  static DrawingDrag Body(core::DrawingPtr drawing, std::optional<core::DrawingPoint> press,
                          bool copy);

  const core::DrawingPtr& Pressed() const { return pressed_; }
  bool Moved() const { return moved_; }
  bool Copy() const { return copy_; }
  bool IsHandle() const { return is_handle_; }
  int HandleIndex() const { return handle_index_; }

  // Moves `dragged`, the current version of the drawing in `drawings`, to the chart point; none
  // when that changes nothing (the point of the last step, a handle onto its own point, or a
  // drawing no longer in the list).
  std::optional<Result> Step(const core::DrawingPoint& point, const core::DrawingList& drawings,
                             const core::DrawingPtr& dragged);

 private:
  core::DrawingPtr pressed_;
  bool moved_ = false;
  bool copy_ = false;
  bool is_handle_ = false;
  int handle_index_ = 0;
  std::optional<core::DrawingPoint> last_;
};

}  // namespace vc::app
