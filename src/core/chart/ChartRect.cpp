/*
 * Prints the four stored members of a rectangle; the right and bottom edges follow from them.
 */
#include "core/chart/ChartRect.h"

#include "core/util/RecordText.h"

namespace vc::core {

std::string ToString(const ChartRect& rect) {
  return RecordText("ChartRect")
      .Field("Left", rect.Left)
      .Field("Top", rect.Top)
      .Field("Width", rect.Width)
      .Field("Height", rect.Height)
      .Str();
}

}  // namespace vc::core
