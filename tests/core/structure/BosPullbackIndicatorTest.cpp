/*
 * Checks how BOS pullback setups turn into chart lines and markers. Two tests hand three fixed
 * results straight to BuildOverlay and compare what comes back, first with default settings and
 * then with one setting switched off at a time. The last test starts from candles: Compute must
 * find one developing setup in the closed ones, and ComputeClosed must equal BuildOverlay applied
 * to that setup. Times are written as candle indices, so a line end or mark can be traced to its
 * candle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TickCandles.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/BosPullbackIndicator.h"

namespace vc::core {
namespace {

using test::kTickStart;

double T(int index) { return kTickStart + 60.0 * index; }

const std::string kBull = "#7CFC00";
const std::string kBear = "#f23645";
const std::string kReference = "#EAEAEA";

// The one price goes to both ends, which makes the expected line horizontal. The fixed fields take
// part in the comparison too, so a changed default in the overlay fails these tests.
Segment Line(double start, double end, double price, const std::string& color, bool dashed) {
  return {start, price, end, price, color, 2, dashed, ""};
}

Marker Mark(double time, double price, const char* kind, const std::string& color, const char* text,
            int direction) {
  return {time, price, kind, color, text, direction, 5, 0, 0};
}

// Without a retest time the level line has no retest to stop at, so it must run to the end time
// T(9), as the line at 108 does.
const BosSetupResult kDeveloping{1,    BosStatus::Developing, 105, T(2), 108,
                                 T(7), std::nullopt,          T(9)};
// A short setup: 94 lies below the level 96. The retest T(10) comes before the end T(12), so the
// two lines must stop at different candles.
const BosSetupResult kPullback{-1, BosStatus::Pullback, 96, T(2), 94, T(6), T(10), T(12)};
const BosSetupResult kConfirmed{1, BosStatus::Confirmed, 105, T(2), 108, T(7), T(10), T(11)};

TEST(BosPullbackIndicatorTest, EachStatusDrawsItsLevelsAndMarks) {
  const std::vector<BosSetupResult> results = {kDeveloping, kPullback, kConfirmed};
  const OverlayPtr overlay = BosPullbackIndicator::BuildOverlay(results, BosPullbackSettings{});
  EXPECT_EQ(overlay->Segments, (std::vector<Segment>{
                                   // Not retested: the level in grey up to the last candle.
                                   Line(T(2), T(9), 105, kReference, false),
                                   Line(T(7), T(9), 108, kBull, false),
                                   // Retested: the level dashed up to the retest.
                                   Line(T(2), T(10), 96, kBear, true),
                                   Line(T(6), T(12), 94, kBear, false),
                                   Line(T(2), T(10), 105, kBull, true),
                                   Line(T(7), T(11), 108, kBull, false),
                               }));
  // The developing setup adds no marker, the pullback adds a label and a circle, and the confirmed
  // one adds a check as well: 0 + 2 + 3. Vector equality also fixes their order.
  EXPECT_EQ(overlay->Markers, (std::vector<Marker>{
                                  Mark(T(2), 96, "label", kBear, "Valid Pullback", -1),
                                  Mark(T(10), 96, "circle", kBear, "", -1),
                                  Mark(T(2), 105, "label", kBull, "Valid Pullback", 1),
                                  Mark(T(10), 105, "circle", kBull, "", 1),
                                  Mark(T(7), 108, "check", kBull, "✓", 1),
                              }));
  EXPECT_TRUE(overlay->Zones.empty());
}

TEST(BosPullbackIndicatorTest, TheSettingsHideDevelopingLinesLabelsAndCircles) {
  struct Case {
    const char* name;
    bool developing;
    bool text;
    bool circle;
    size_t segments;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      // Without developing setups only the completed one keeps its lines.
      {"no developing", false, true, true, 2, {"label", "circle", "label", "circle", "check"}},
      {"no text", true, false, true, 6, {"circle", "circle", "check"}},
      {"no circle", true, true, false, 6, {"label", "label", "check"}},
  };
  for (const Case& c : cases) {
    BosPullbackSettings settings;
    settings.ShowDeveloping = c.developing;
    settings.ShowPullbackText = c.text;
    settings.ShowTouchCircle = c.circle;
    const OverlayPtr overlay = BosPullbackIndicator::BuildOverlay(
        std::vector{kDeveloping, kPullback, kConfirmed}, settings);
    EXPECT_EQ(overlay->Segments.size(), c.segments) << c.name;
    std::vector<std::string> kinds;
    for (const Marker& marker : overlay->Markers) kinds.push_back(marker.Kind);
    EXPECT_EQ(kinds, c.kinds) << c.name;
  }
}

TEST(BosPullbackIndicatorTest, TheClosedCandlesRunTheEngine) {
  // A swing high of 105 on candle 2 broken by candle 6; the forming candle 7 is left out.
  const std::vector<FootprintCandle> candles = test::TickCandles({
      {400, 404, 396, 400},
      {404, 412, 400, 408},
      {408, 420, 404, 412},
      {412, 416, 400, 404},
      {404, 408, 396, 400},
      {400, 416, 400, 416},
      {416, 428, 416, 426},
      {426, 440, 426, 438},
  });
  BosPullbackSettings settings;
  settings.LeftBars = 2;
  settings.RightBars = 2;
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  // Prices above are in ticks of 0.25: 420 is the level 105 and 428, the high of the breaking
  // candle, is 107. With no retest yet, the end time is that of the last candle counted.
  const BosSetupResult developing{1,    BosStatus::Developing, 105, T(2), 107,
                                  T(6), std::nullopt,          T(6)};
  // Compute uses what it is given, so the test cuts off candle 7 itself with first(7).
  EXPECT_EQ(BosPullbackIndicator::Compute(std::span(candles).first(7), 0.25, settings),
            std::vector<BosSetupResult>{developing});
  // Here the input holds all eight candles and ComputeClosed must drop the last one. Counting it
  // would at least move the end time from T(6) to T(7).
  EXPECT_EQ(*BosPullbackIndicator().ComputeClosed(input, settings),
            *BosPullbackIndicator::BuildOverlay(std::vector{developing}, settings));
}

}  // namespace
}  // namespace vc::core
