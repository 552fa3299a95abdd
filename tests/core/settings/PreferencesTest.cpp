/*
 * Checks the settings value type in memory, with no files involved. Raw member values are accepted
 * as they are set, and the checks show where they are corrected: by a normalised copy, by the zoom
 * clamp, or at the moment a push notice is decided. The later cases cover the per-pane accessors,
 * equality, sound lookup and the text form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/settings/Preferences.h"

namespace vc::core {
namespace {

// Values below a range land on its lower end and values above it on its upper end: -4 becomes 1,
// 2001 becomes 2000. NaN and infinity have no nearest bound to trust, so those zooms fall back to
// 0.5.
TEST(PreferencesTest, NormalizedBringsEveryRangedMemberIntoItsRange) {
  Preferences p;
  p.AlarmDistanceTicks = -4;
  p.DefaultStopTicks = -1;
  p.DefaultTargetTicks = 2001;
  p.BreakEvenOffsetTicks = 101;
  p.AutoZoomCandles = 6000;
  p.LowerTimeframeWidth = 100;
  p.LowerTimeframeHeight = 700;
  p.LatencyWarningMs = 10;
  p.RepaintIntervalMs = 3000;
  p.NumbersMinZoom = std::nan("");
  p.NumbersMinZoomTopPane = 0.1;
  p.NumbersMinZoomBottomPane = std::numeric_limits<double>::infinity();
  p.NtfyTopic = " \tmy-topic\n";
  p.NtfyServer = "  https://ntfy.example ";
  p.TickServer = "\xE3\x80\x80http://ticks/\xE3\x80\x80";  // ideographic spaces
  p.UpdateChannel = "nightly";
  p.QuickTimeframes = " M1,M5 ";
  p.Sounds = SoundSettings{{"line_alarm", ""}};

  const Preferences n = p.Normalized();
  EXPECT_EQ(n.AlarmDistanceTicks, 1);
  EXPECT_EQ(n.DefaultStopTicks, 0);
  EXPECT_EQ(n.DefaultTargetTicks, 2000);
  EXPECT_EQ(n.BreakEvenOffsetTicks, 100);
  EXPECT_EQ(n.AutoZoomCandles, 5000);
  EXPECT_EQ(n.LowerTimeframeWidth, 200);
  EXPECT_EQ(n.LowerTimeframeHeight, 600);
  EXPECT_EQ(n.LatencyWarningMs, 50);
  EXPECT_EQ(n.RepaintIntervalMs, 2000);
  EXPECT_EQ(n.NumbersMinZoom, 0.5);
  EXPECT_EQ(n.NumbersMinZoomTopPane, 0.26);
  EXPECT_EQ(n.NumbersMinZoomBottomPane, 0.5);
  EXPECT_EQ(n.NtfyTopic, "my-topic");
  EXPECT_EQ(n.NtfyServer, "https://ntfy.example");
  EXPECT_EQ(n.TickServer, "http://ticks/");
  EXPECT_EQ(n.UpdateChannel, "stable");
  EXPECT_EQ(n.QuickTimeframes, " M1,M5 ");  // no range, copied unchanged
  EXPECT_EQ(n.Sounds, SoundSettings::Default());
  // The defaults must already lie inside their ranges, so normalising them changes nothing. A new
  // default outside its range breaks this line.
  EXPECT_EQ(Preferences().Normalized(), Preferences());
}

TEST(PreferencesTest, ClampedNumbersZoom) {
  EXPECT_EQ(Preferences::ClampedNumbersZoom(std::nan("")), 0.5);
  EXPECT_EQ(Preferences::ClampedNumbersZoom(-std::numeric_limits<double>::infinity()), 0.5);
  EXPECT_EQ(Preferences::ClampedNumbersZoom(0.1), 0.26);
  EXPECT_EQ(Preferences::ClampedNumbersZoom(7), 3);
  EXPECT_EQ(Preferences::ClampedNumbersZoom(1.25), 1.25);
}

TEST(PreferencesTest, SidePaneMembers) {
  // The With methods return changed copies, which is why they can be chained from a temporary into
  // a const value.
  const Preferences p = Preferences()
                            .WithNumbersMinZoomOfSide(SidePaneSide::Top, 9)
                            .WithQuickTimeframesOfSide(SidePaneSide::Bottom, "H1");
  EXPECT_EQ(p.NumbersMinZoomTopPane, 9);  // not clamped until normalised
  EXPECT_EQ(p.NumbersMinZoomOfSide(SidePaneSide::Top), 9);
  EXPECT_EQ(p.NumbersMinZoomOfSide(SidePaneSide::Bottom), 0.5);
  EXPECT_EQ(p.NumbersMinZoom, 0.5);
  EXPECT_EQ(p.QuickTimeframesOfSide(SidePaneSide::Bottom), "H1");
  EXPECT_EQ(p.QuickTimeframesOfSide(SidePaneSide::Top), "");
}

TEST(PreferencesTest, PushNoticesNeedATopic) {
  Preferences p;
  // A topic of blanks counts as no topic even though this object was not normalised first.
  p.NtfyTopic = "  ";
  EXPECT_FALSE(p.SendsToNtfy(NtfyCategory::Orders));
  p.NtfyTopic = "t";
  p.NtfyRectangleAlarms = false;
  EXPECT_TRUE(p.SendsToNtfy(NtfyCategory::Orders));
  EXPECT_TRUE(p.SendsToNtfy(NtfyCategory::LineAlarms));
  EXPECT_FALSE(p.SendsToNtfy(NtfyCategory::RectangleAlarms));
  EXPECT_TRUE(p.SendsToNtfy(NtfyCategory::IndicatorAlerts));
  // A value outside the enumeration sends nothing.
  EXPECT_FALSE(p.SendsToNtfy(static_cast<NtfyCategory>(7)));
  EXPECT_TRUE(p.SendsOrderToNtfy(false));
  EXPECT_FALSE(p.SendsOrderToNtfy(true));
  // Simulated orders need both switches: their own and the general one for orders, which is turned
  // off next.
  p.NtfySimulatedOrders = true;
  EXPECT_TRUE(p.SendsOrderToNtfy(true));
  p.NtfyOrders = false;
  EXPECT_FALSE(p.SendsOrderToNtfy(true));
}

TEST(PreferencesTest, EqualityAndTextForm) {
  Preferences a;
  Preferences b;
  // NaN differs from itself under the built-in comparison, so a plain member-by-member equality
  // would call these two objects different.
  a.NumbersMinZoom = b.NumbersMinZoom = std::nan("");
  EXPECT_EQ(a, b);
  b.Sounds = b.Sounds.With("crt_entry", "none");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.SoundFor("crt_entry"), "builtin:Alerta");
  EXPECT_EQ(b.SoundFor("crt_entry"), "none");
  EXPECT_EQ(a.SoundFor("unknown"), "none");
  const std::string text = ToString(Preferences());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("Preferences { AlarmDistanceTicks = 2, CrossTrading = True, ", 0), 0u)
      << text;
  EXPECT_NE(text.find("RepaintIntervalMs = 33, Sounds = SoundSettings { order_placed = "),
            std::string::npos);
}

}  // namespace
}  // namespace vc::core
