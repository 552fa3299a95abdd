/*
 * Writes HUD cells and rows as text, a row reusing the cell's form for each cell it holds.
 */
#include "core/structure/HudRow.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const HudCell& cell) {
  return RecordText("HudCell")
      .Field("Text", cell.Text)
      .Field("Color", cell.Color)
      .Field("SizeFactor", cell.SizeFactor)
      .Str();
}

std::string ToString(const HudRow& row) {
  // Brackets nest as the vectors do: a segment of two cells and one of a single cell read [[a, b],
  // [c]], and no segments read [].
  std::string segments = "[";
  for (size_t s = 0; s < row.Segments.size(); ++s) {
    segments += s ? ", [" : "[";
    for (size_t c = 0; c < row.Segments[s].size(); ++c) {
      if (c) segments += ", ";
      segments += ToString(row.Segments[s][c]);
    }
    segments += "]";
  }
  segments += "]";
  return RecordText("HudRow").Field("Label", row.Label).Raw("Segments", segments).Str();
}

}  // namespace vc::core
