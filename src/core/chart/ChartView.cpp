/*
 * Compares and prints chart views member by member. Both functions list the members by hand, so a
 * member added to the struct has to be added to each of them, or two views that differ only there
 * would compare equal and print alike.
 */
#include "core/chart/ChartView.h"

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// Doubles go through SameDouble and flags through plain equality. The chain stops at the first
// difference, so a changed zoom is found at once.
bool ChartView::operator==(const ChartView& other) const {
  return SameDouble(Zoom, other.Zoom) && SameDouble(ScrollCandles, other.ScrollCandles) &&
         SameDouble(VerticalOffsetTicks, other.VerticalOffsetTicks) &&
         ShowContractNumbers == other.ShowContractNumbers && AutoFit == other.AutoFit &&
         SameDouble(VerticalScale, other.VerticalScale) && AutoZoom == other.AutoZoom &&
         SameDouble(NumbersMinZoom, other.NumbersMinZoom) && ShowBarStats == other.ShowBarStats &&
         ShowVolumePanel == other.ShowVolumePanel && ShowHud == other.ShowHud;
}

std::string ToString(const ChartView& view) {
  return RecordText("ChartView")
      .Field("Zoom", view.Zoom)
      .Field("ScrollCandles", view.ScrollCandles)
      .Field("VerticalOffsetTicks", view.VerticalOffsetTicks)
      .Field("ShowContractNumbers", view.ShowContractNumbers)
      .Field("AutoFit", view.AutoFit)
      .Field("VerticalScale", view.VerticalScale)
      .Field("AutoZoom", view.AutoZoom)
      .Field("NumbersMinZoom", view.NumbersMinZoom)
      .Field("ShowBarStats", view.ShowBarStats)
      .Field("ShowVolumePanel", view.ShowVolumePanel)
      .Field("ShowHud", view.ShowHud)
      .Str();
}

}  // namespace vc::core
