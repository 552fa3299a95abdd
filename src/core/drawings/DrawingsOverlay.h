#pragma once

#include <memory>
#include <vector>

#include "core/drawings/Drawing.h"

namespace vc::core {

// One measurement of the measuring tool with its two chart points; defined with that tool.
struct MeasureView;

// The drawings of a chart's symbol in drawing order (later ones on top); shared, immutable.
using DrawingList = std::shared_ptr<const std::vector<DrawingPtr>>;

// What the chart control hands the renderer about drawings for one frame. The control passes
// no overlay at all when there are no drawings, no preview and no measurement.
struct DrawingsOverlay {
  DrawingList Drawings;  // never null
  // The selected drawing; the renderer finds it among Drawings by pointer identity.
  DrawingPtr Selected;
  // The drawing being placed: the points clicked so far plus the one under the pointer,
  // normalised, in the style the new drawing will get, alarm on, no text, not locked.
  DrawingPtr Preview;
  std::shared_ptr<const MeasureView> Measure;  // the current measurement, or null

  // The drawing list and the measurement by identity, the selected and preview drawings by
  // value: a frame is redrawn only when something it shows changed.
  bool operator==(const DrawingsOverlay& other) const;
};

}  // namespace vc::core
