/*
 * Compares and prints the layout of a chart frame. Both functions cover the stored members in the
 * order the struct declares them, which makes it easy to check one list against the other. A new
 * member needs an entry in each, otherwise a layout that changed only there would still count as
 * equal.
 */
#include "core/chart/FootprintLayout.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// Values such as VolumeTop and ColumnLeft need no test of their own, since they are computed from
// members compared here. The index range comes first, so a scroll that changes the first visible
// candle ends the comparison at its first test.
bool FootprintLayout::operator==(const FootprintLayout& other) const {
  return StartIndex == other.StartIndex && EndIndex == other.EndIndex &&
         SameDouble(ColumnWidth, other.ColumnWidth) && SameDouble(ColumnPitch, other.ColumnPitch) &&
         SameDouble(BodyWidth, other.BodyWidth) && SameDouble(RowHeight, other.RowHeight) &&
         SameDouble(PlotHeight, other.PlotHeight) && SameDouble(VolumeHeight, other.VolumeHeight) &&
         SameDouble(AxisLeft, other.AxisLeft) && SameDouble(Width, other.Width) &&
         SameDouble(Height, other.Height) && HighestTicks == other.HighestTicks &&
         LowestTicks == other.LowestTicks && SameDouble(TickSize, other.TickSize) &&
         ShowNumbers == other.ShowNumbers && ShowFootprint == other.ShowFootprint &&
         SameDouble(LeftPadColumns, other.LeftPadColumns) && ShowBarStats == other.ShowBarStats &&
         ShowHud == other.ShowHud && SameDouble(LeftInset, other.LeftInset) &&
         SameDouble(OscillatorHeight, other.OscillatorHeight) &&
         OscillatorPanels == other.OscillatorPanels;
}

// Prints stored values only; the height of a single oscillator panel, for example, has to be
// worked out as OscillatorHeight divided by OscillatorPanels.
std::string ToString(const FootprintLayout& layout) {
  return RecordText("FootprintLayout")
      .Field("StartIndex", layout.StartIndex)
      .Field("EndIndex", layout.EndIndex)
      .Field("ColumnWidth", layout.ColumnWidth)
      .Field("ColumnPitch", layout.ColumnPitch)
      .Field("BodyWidth", layout.BodyWidth)
      .Field("RowHeight", layout.RowHeight)
      .Field("PlotHeight", layout.PlotHeight)
      .Field("VolumeHeight", layout.VolumeHeight)
      .Field("AxisLeft", layout.AxisLeft)
      .Field("Width", layout.Width)
      .Field("Height", layout.Height)
      .Field("HighestTicks", layout.HighestTicks)
      .Field("LowestTicks", layout.LowestTicks)
      .Field("TickSize", layout.TickSize)
      .Field("ShowNumbers", layout.ShowNumbers)
      .Field("ShowFootprint", layout.ShowFootprint)
      .Field("LeftPadColumns", layout.LeftPadColumns)
      .Field("ShowBarStats", layout.ShowBarStats)
      .Field("ShowHud", layout.ShowHud)
      .Field("LeftInset", layout.LeftInset)
      .Field("OscillatorHeight", layout.OscillatorHeight)
      .Field("OscillatorPanels", layout.OscillatorPanels)
      .Str();
}

}  // namespace vc::core
