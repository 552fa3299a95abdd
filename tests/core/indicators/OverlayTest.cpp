/*
 * Pins down how overlays are built, compared and printed. A builder gathers parts of several kinds
 * and Build hands out the finished overlay through a pointer; equality goes by the parts and their
 * order, with NaN counted as equal to NaN. The text form is compared character by character, so
 * field order, spacing and the printing of absent values are all fixed here.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/indicators/Overlay.h"

namespace vc::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(OverlayTest, EmptinessCountsEveryKindOfPart) {
  EXPECT_TRUE(OverlayBuilder().Build()->IsEmpty());
  // A lone panel bar is enough; an emptiness check that left this kind out would make such an
  // overlay look empty.
  EXPECT_FALSE(OverlayBuilder().Add(PanelBar{.Time = 60, .Value = 0.5}).Build()->IsEmpty());
  const Overlay& empty = *Overlay::Empty();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Segments.empty() && empty.Markers.empty() && empty.Zones.empty() &&
              empty.Histograms.empty() && empty.PanelBars.empty() && empty.Panels.empty());
  EXPECT_EQ(Overlay::Empty(), Overlay::Empty());  // one shared instance
}

TEST(OverlayTest, OverlaysOfEqualPartsInOrderAreEqual) {
  const Segment level{.StartTime = 60,
                      .StartPrice = kNaN,
                      .EndTime = 120,
                      .EndPrice = 5000,
                      .Color = "#ff2f81f7",
                      .Dashed = true};
  // NaN is unequal to itself under the built-in comparison, so a segment without a start price
  // would differ even from itself if its fields were compared that way.
  EXPECT_EQ(level, level);
  // Treating NaN as equal must not go too far: NaN against a real price is still a difference.
  EXPECT_NE(level, (Segment{.StartTime = 60,
                            .StartPrice = 1,
                            .EndTime = 120,
                            .EndPrice = 5000,
                            .Color = "#ff2f81f7",
                            .Dashed = true}));
  const Zone box{.StartTime = 60, .Bottom = 4999, .Top = kNaN, .FillColor = "#30ffffff"};
  const Marker mark{.Time = 60, .Price = kNaN, .Kind = "dot", .Color = "#ffffffff"};
  // Builds a fresh overlay on each call with the same parts; the flag just changes the order of
  // the two markers.
  auto build = [&](bool swapped) {
    OverlayBuilder builder;
    builder.Add(level).Add(box);
    if (swapped) {
      builder.Add(Marker{mark}).Add(Marker{.Time = 120, .Kind = "arrow"});
    } else {
      builder.Add(Marker{.Time = 120, .Kind = "arrow"}).Add(Marker{mark});
    }
    return builder.Build();
  };
  // The pointers are dereferenced to compare contents, as two builds give two objects. The NaN
  // prices in all three kinds of part must compare equal for this to hold.
  EXPECT_EQ(*build(false), *build(false));
  // The same markers in another order make a different overlay.
  EXPECT_NE(*build(false), *build(true));
}

TEST(OverlayTest, TextFormPrintsAnAbsentZoneEndEmpty) {
  // The end time and the border colour are not set, so nothing stands between the equals sign and
  // the comma. Whole numbers print without decimals: 5001, but 4999.25.
  EXPECT_EQ(ToString(Zone{.StartTime = 60,
                          .Bottom = 4999.25,
                          .Top = 5001,
                          .FillColor = "#30ffffff",
                          .Label = "OB"}),
            "Zone { StartTime = 60, EndTime = , Bottom = 4999.25, Top = 5001, "
            "FillColor = #30ffffff, BorderColor = , Label = OB }");
  // An empty last field leaves two spaces before the brace, one after the equals sign and one
  // before the closing.
  EXPECT_EQ(ToString(Zone{.StartTime = 60, .EndTime = 120}),
            "Zone { StartTime = 60, EndTime = 120, Bottom = 0, Top = 0, FillColor = , "
            "BorderColor = , Label =  }");
  // Parts print nested inside the overlay, and kinds without parts appear as empty brackets. The
  // width shows its default of 1.5 although it is not set here, and the derived IsEmpty is printed
  // after the stored fields.
  EXPECT_EQ(ToString(*OverlayBuilder()
                          .Add(OscillatorPanel{
                              .Title = "RSI",
                              .Maximum = 100,
                              .Guides = {30, 70},
                              .Series = {PanelSeries{.Name = "RSI", .Points = {{60, 55.5}}}}})
                          .Build()),
            "Overlay { Segments = [], Markers = [], Zones = [], Histograms = [], PanelBars = [], "
            "Panels = [OscillatorPanel { Title = RSI, Minimum = , Maximum = 100, Guides = [30, "
            "70], Series = [PanelSeries { Name = RSI, Color = , Points = [PanelPoint { Time = "
            "60, Value = 55.5 }], Width = 1.5, IsHistogram = False, NegativeColor =  }] }], "
            "IsEmpty = False }");
}

}  // namespace
}  // namespace vc::core
