/*
 * Runs the Elliott indicator on short price paths and checks what it draws: segments for the legs,
 * tag markers for the labels and one badge for the wave in progress. Path builds the candles,
 * EveryTurn makes each turn a pivot, and Leg and Tag write down the expected shapes. ComputeClosed
 * leaves out the last candle, which is still forming, so each path carries one more price than the
 * count uses. A last test covers the text that describes the settings.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/ElliottIndicator.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

constexpr double kStart = 1'736'953'200;
// The tests never set colours, so these have to equal the defaults of ElliottSettings.
const std::string kImpulseColor = "#ff4da3ff";
const std::string kCorrectionColor = "#fff0883e";
const std::string kInProgressColor = "#ffb0b0b0";

double T(int index) { return kStart + 60.0 * index; }

// One single-price candle per price.
std::vector<FootprintCandle> Path(const std::vector<double>& prices) {
  std::vector<FootprintCandle> candles;
  for (const double price : prices) {
    candles.emplace_back(T(static_cast<int>(candles.size())), price, price, price, price, 0.25);
  }
  return candles;
}

// Every turn of a path is a pivot.
ElliottSettings EveryTurn(bool show_in_progress = true) {
  ElliottSettings settings;
  settings.AtrMultiple = 0;
  settings.ShowInProgress = show_in_progress;
  return settings;
}

// The 2 is the default line width; a test that sets another width compares the fields itself.
Segment Leg(int from, double from_price, int to, double to_price, const std::string& color,
            bool dashed) {
  return {T(from), from_price, T(to), to_price, color, 2, dashed, ""};
}

// Tags sit 12 away from their pivot, and the sign of the offset depends on whether it is a high or
// a low, so a label stays clear of the legs that meet there.
Marker Tag(int index, double price, const char* text, const std::string& color, bool high) {
  return {T(index), price, "tag", color, text, 1, 5, high ? -12.0 : 12.0, 0};
}

// Nine prices leave eight closed candles, so 127 at index 7 is the running pivot. The start at 100
// gets no tag, and the top of 135, shared by both groups, is tagged once, as "5". The leg still
// running keeps the correction's colour and differs by its dashes, while the badge uses the
// in-progress colour.
TEST(ElliottIndicatorTest, AnImpulseAndItsPendingCorrectionDrawLegsTagsAndTheBadge) {
  // The impulse 100 .. 135, A at 120, the running high of 127 toward B; 126 is forming.
  const std::vector<FootprintCandle> candles = Path({100, 110, 105, 125, 115, 135, 120, 127, 126});
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const OverlayPtr overlay = ElliottIndicator().ComputeClosed(input, EveryTurn());
  EXPECT_EQ(overlay->Segments, (std::vector<Segment>{
                                   Leg(0, 100, 1, 110, kImpulseColor, false),
                                   Leg(1, 110, 2, 105, kImpulseColor, false),
                                   Leg(2, 105, 3, 125, kImpulseColor, false),
                                   Leg(3, 125, 4, 115, kImpulseColor, false),
                                   Leg(4, 115, 5, 135, kImpulseColor, false),
                                   Leg(5, 135, 6, 120, kCorrectionColor, false),
                                   Leg(6, 120, 7, 127, kCorrectionColor, true),
                               }));
  EXPECT_EQ(overlay->Markers,
            (std::vector<Marker>{
                Tag(1, 110, "1", kImpulseColor, true),
                Tag(2, 105, "2", kImpulseColor, false),
                Tag(3, 125, "3", kImpulseColor, true),
                Tag(4, 115, "4", kImpulseColor, false),
                Tag(5, 135, "5", kImpulseColor, true),
                Tag(6, 120, "A", kCorrectionColor, false),
                {T(7), 127, "badge", kInProgressColor, "Corrección: onda B en curso", 1, 5, 8, 0},
            }));

  // Without the wave in progress: no running leg and no badge.
  const OverlayPtr confirmed = ElliottIndicator().ComputeClosed(input, EveryTurn(false));
  // The six solid legs from 100 to A and the six tags remain; the dashed leg and the badge are the
  // seventh of each list.
  EXPECT_EQ(confirmed->Segments.size(), 6u);
  EXPECT_EQ(confirmed->Markers.size(), 6u);
}

// Five closed candles give four confirmed pivots and the running low. Here the confirmed legs are
// dashed as well, unlike those of a finished impulse, because the whole group is still in
// progress. Three legs between pivots and one running leg make four segments; three tags and the
// badge make four markers.
TEST(ElliottIndicatorTest, ACountInProgressIsDashedThroughoutWithItsBadgeBelowALow) {
  // Waves 1 to 3 from 100 and the running low of 118 toward wave 4; 119 is forming.
  ElliottSettings settings = EveryTurn();
  settings.LineWidth = 3;
  const std::vector<FootprintCandle> candles = Path({100, 110, 105, 125, 118, 119});
  const IndicatorInput input(candles, *Instruments::Get("ES"), Timeframes::M1);
  const OverlayPtr overlay = ElliottIndicator().ComputeClosed(input, settings);
  ASSERT_EQ(overlay->Segments.size(), 4u);
  for (const Segment& segment : overlay->Segments) {
    EXPECT_TRUE(segment.Dashed);
    EXPECT_EQ(segment.Color, kInProgressColor);
    EXPECT_EQ(segment.Width, 3);
  }
  ASSERT_EQ(overlay->Markers.size(), 4u);
  // The badge is the last marker. Its sixth value is -1 at a low, where the badge at a high in the
  // test above has 1.
  EXPECT_EQ(overlay->Markers.back(),
            (Marker{T(4), 118, "badge", kInProgressColor, "Onda 4 en curso", -1, 5, 8, 0}));
}

TEST(ElliottIndicatorTest, DescribesTheSensitivityInTheUserLocale) {
  const ElliottIndicator indicator;
  ElliottSettings settings;
  {
    // The guard lives in its own block so that the Spanish locale ends before the next guard sets
    // the C locale. The same 2.5 then reads "2,5" in one and "2.5" in the other, which shows the
    // locale is read when the text is made.
    test::LocaleGuard spanish(QLocale("es_ES"));
    EXPECT_EQ(indicator.Describe(IndicatorSettings::Of(settings)), "(3 ATR)");
    settings.AtrMultiple = 2.5;
    EXPECT_EQ(indicator.Describe(IndicatorSettings::Of(settings)), "(2,5 ATR)");
  }
  test::LocaleGuard invariant(QLocale::c());
  EXPECT_EQ(indicator.Describe(IndicatorSettings::Of(settings)), "(2.5 ATR)");
  EXPECT_FALSE(indicator.AllowsSeveral());
}

}  // namespace
}  // namespace vc::core
