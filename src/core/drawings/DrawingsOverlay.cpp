/*
 * Compares two overlays; Selected and Preview match when both are null, the same object or equal
 * by value.
 */
#include "core/drawings/DrawingsOverlay.h"

namespace vc::core {
namespace {

bool SameDrawing(const DrawingPtr& a, const DrawingPtr& b) {
  return a == b || (a && b && *a == *b);
}

}  // namespace

bool DrawingsOverlay::operator==(const DrawingsOverlay& other) const {
  return Drawings == other.Drawings && SameDrawing(Selected, other.Selected) &&
         SameDrawing(Preview, other.Preview) && Measure == other.Measure;
}

}  // namespace vc::core
