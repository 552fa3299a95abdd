/*
 * Runs short hand-made candle lists through the level computation and checks the labels, prices,
 * times and histograms in the overlay it returns. Times are Madrid wall-clock times in early March
 * 2025 and decide which session a candle falls in. Compute fixes the tick size and a candle length
 * of one hour, so a test varies just its candles and settings. Levels a test does not need are
 * switched off, because label lists are compared whole and in order.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <string>
#include <vector>

#include "core/indicators/IndicatorCatalog.h"
#include "core/indicators/Ziroduva.h"
#include "core/marketdata/PriceMath.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;

double Madrid(int day, int hour, int minute = 0) {
  return static_cast<double>(
      QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone("Europe/Madrid"))
          .toSecsSinceEpoch());
}

// Days since 1 January 1970, the form in which session keys are compared: Day(5) is 20152.
int64_t Day(int day) { return QDate(2025, 3, day).toJulianDay() - QDate(1970, 1, 1).toJulianDay(); }

// A candle with one trade at its close, so that sessions have a profile.
FootprintCandle Bar(double time, double high, double low) {
  FootprintCandle candle(time, low, high, low, high, kTick);
  candle.AddVolume(PriceMath::PriceToTicks(high, kTick), 10, true);
  return candle;
}

// Daily levels only, never hidden.
ZiroduvaSettings DailyOnly() {
  return ZiroduvaSettings{.ShowOvernight = false,
                          .ShowWeekly = false,
                          .InvalidateOnPriceCross = false,
                          .ShowLiquidity = false};
}

std::vector<std::string> Labels(const OverlayPtr& overlay) {
  std::vector<std::string> labels;
  for (const Segment& segment : overlay->Segments) labels.push_back(segment.Label);
  return labels;
}

// Points into the overlay's own segments, so the result must not outlive the overlay. A missing
// label gives null, which tests use to show that a level is hidden.
const Segment* Find(const OverlayPtr& overlay, std::string_view label) {
  for (const Segment& segment : overlay->Segments) {
    if (segment.Label == label) return &segment;
  }
  return nullptr;
}

OverlayPtr Compute(const std::vector<FootprintCandle>& candles, const ZiroduvaSettings& settings) {
  return Ziroduva::Compute(candles, kTick, 3600, settings);
}

TEST(ZiroduvaTest, YesterdayFollowsTheNewestCandleAcrossTheRthEnd) {
  // Only the candles of 16:00 and 17:00 on 4 March lie in that day's RTH, giving a high of
  // max(110, 112) = 112. Those of 23:00 and 10:00 fall outside it.
  std::vector<FootprintCandle> candles{Bar(Madrid(4, 16), 110, 100), Bar(Madrid(4, 17), 112, 101),
                                       Bar(Madrid(4, 23), 105, 103), Bar(Madrid(5, 10), 106, 104),
                                       Bar(Madrid(5, 16), 120, 115)};
  ZiroduvaSettings settings = DailyOnly();
  settings.ShowVolumeProfile = true;
  OverlayPtr inside = Compute(candles, settings);
  EXPECT_EQ(Labels(inside), (std::vector<std::string>{"YHOD", "YLOD", "YVAL", "YVAH", "YPOC"}));
  EXPECT_EQ(Find(inside, "YHOD")->StartPrice, 112);
  EXPECT_EQ(Find(inside, "YHOD")->StartTime, Madrid(4, 16));
  EXPECT_EQ(Find(inside, "YHOD")->EndTime, Madrid(5, 16) + 3 * 3600);
  EXPECT_TRUE(Find(inside, "YHOD")->Dashed);
  EXPECT_EQ(inside->Histograms.size(), 2u);  // yesterday's and the forming session's

  // 23:00 is past the RTH end, so 5 March counts as closed: it becomes yesterday with 120, and 4
  // March moves on to a dated label.
  candles.push_back(Bar(Madrid(5, 23), 118, 117));
  OverlayPtr after = Compute(candles, settings);
  EXPECT_EQ(Find(after, "YHOD")->StartPrice, 120);
  EXPECT_EQ(Find(after, "0403 HOD")->StartPrice, 112);
  EXPECT_EQ(after->Histograms.size(), 2u);  // the two closed days only
  EXPECT_EQ(after->Histograms[0].StartTime, Madrid(5, 16));

  // The week: skipped while its RTH forms, then "W" once the newest candle is past the RTH end.
  settings.ShowWeekly = true;
  EXPECT_EQ(Find(Compute(candles, settings), "WHOD")->StartPrice, 120);
  EXPECT_EQ(Find(Compute(candles, settings), "WLOD")->StartTime, Madrid(4, 16));
  // Without the 23:00 candle the newest one is again inside RTH, so the week is still forming.
  candles.pop_back();
  EXPECT_EQ(Find(Compute(candles, settings), "WHOD"), nullptr);
}

TEST(ZiroduvaTest, OvernightIsKeyedByTheNextRthAndNotDrawnWhileForming) {
  // The candles of 23:00 and 02:00 make up the night before the RTH of 6 March: high max(130, 131)
  // = 131, low min(125, 126) = 125. The last candle opens a night whose RTH has not come, so its
  // 150 and 140 must not show.
  const std::vector<FootprintCandle> candles{
      Bar(Madrid(5, 16), 100, 99), Bar(Madrid(5, 23), 130, 125), Bar(Madrid(6, 2), 131, 126),
      Bar(Madrid(6, 16), 128, 127), Bar(Madrid(6, 23), 150, 140)};
  ZiroduvaSettings settings{.ShowYesterday = false,
                            .ShowWeekly = false,
                            .InvalidateOnPriceCross = false,
                            .ShowLiquidity = false};
  // Room for two nights, so the single pair of labels shows that the forming night is left out and
  // not merely cut off by the limit.
  settings.OvernightSessionsToLoad = 2;
  const OverlayPtr overlay = Compute(candles, settings);
  EXPECT_EQ(Labels(overlay), (std::vector<std::string>{"ONH", "ONL"}));
  EXPECT_EQ(Find(overlay, "ONH")->StartPrice, 131);
  EXPECT_EQ(Find(overlay, "ONL")->StartPrice, 125);
  EXPECT_EQ(Find(overlay, "ONH")->StartTime, Madrid(5, 23));
}

// With the start later than the end, 01:00 on 6 March still belongs to the window opened on 5
// March, while noon is in no window.
TEST(ZiroduvaTest, AWindowAcrossMidnightKeysEarlyHoursToThePreviousDay) {
  SessionClock clock(ZiroduvaSettings{.RthStart = "22:00", .RthEnd = "06:00"});
  EXPECT_EQ(clock.KeyOf(Madrid(6, 1)), Day(5));
  EXPECT_EQ(clock.KeyOf(Madrid(6, 23)), Day(6));
  EXPECT_EQ(clock.KeyOf(Madrid(6, 12)), std::nullopt);
  // Neither value is accepted here, so 15:30 and Europe/Madrid stand in. The start minute itself
  // belongs to the session; 15:29 does not.
  SessionClock fallback(ZiroduvaSettings{.RthStart = "9:30", .Timezone = "Nowhere/Atlantis"});
  EXPECT_EQ(fallback.Zone().id(), "Europe/Madrid");
  EXPECT_EQ(fallback.Start(), HoursMinutes(15, 30));
  EXPECT_EQ(fallback.KeyOf(Madrid(6, 15, 30)), Day(6));
  EXPECT_EQ(fallback.KeyOf(Madrid(6, 22, 15)), Day(6));
  EXPECT_EQ(fallback.KeyOf(Madrid(6, 15, 29)), std::nullopt);
}

TEST(ZiroduvaTest, ALaterRthTouchHidesALevel) {
  const std::vector<FootprintCandle> base{Bar(Madrid(4, 16), 112, 100),
                                          Bar(Madrid(5, 10), 113, 111)};  // overnight touch
  ZiroduvaSettings settings = DailyOnly();
  settings.InvalidateOnPriceCross = true;
  std::vector<FootprintCandle> candles = base;
  // 105 to 109 reaches neither 112 nor 100, so just the 10:00 candle, outside RTH, has crossed the
  // high.
  candles.push_back(Bar(Madrid(5, 16), 109, 105));
  EXPECT_NE(Find(Compute(candles, settings), "YHOD"), nullptr);
  settings.InvalidationMode = "any_session";
  EXPECT_EQ(Find(Compute(candles, settings), "YHOD"), nullptr);
  settings.InvalidationMode = "rth_only";
  candles.back() = Bar(Madrid(5, 16), 112, 105);  // exactly at the high, inside RTH
  EXPECT_EQ(Find(Compute(candles, settings), "YHOD"), nullptr);
  EXPECT_NE(Find(Compute(candles, settings), "YLOD"), nullptr);
}

// With no earlier RTH session there is no yesterday to draw, yet the forming session has its
// profile, ending one candle length after its last candle starts. A lone candle gives nothing at
// all.
TEST(ZiroduvaTest, OneRthSessionGivesNoDailyLevelsButItsHistogram) {
  const std::vector<FootprintCandle> candles{Bar(Madrid(4, 16), 112, 100),
                                             Bar(Madrid(4, 17), 113, 101)};
  ZiroduvaSettings settings = DailyOnly();
  settings.ShowVolumeProfile = true;
  settings.DailySessionsToLoad = 60;
  const OverlayPtr overlay = Compute(candles, settings);
  EXPECT_TRUE(overlay->Segments.empty());
  ASSERT_EQ(overlay->Histograms.size(), 1u);
  EXPECT_EQ(overlay->Histograms[0].EndTime, Madrid(4, 17) + 3600);
  EXPECT_TRUE(Compute({candles[0]}, settings)->IsEmpty());
}

TEST(ZiroduvaTest, LabelsNameTheSessionCompactlyOnlyForTheNewest) {
  EXPECT_EQ(Ziroduva::LevelLabel("ON", "H"), "ONH");
  EXPECT_EQ(Ziroduva::LevelLabel("Y", "HOD"), "YHOD");
  EXPECT_EQ(Ziroduva::LevelLabel(Ziroduva::DailyLabel(Day(5)), "HOD"), "0503 HOD");
  EXPECT_EQ(Ziroduva::LevelLabel(Ziroduva::OvernightLabel(Day(5)), "H"), "ON 0503 H");
  EXPECT_EQ(Ziroduva::LevelLabel(Ziroduva::WeeklyLabel(Day(5)), "VAH"), "W0503 VAH");
  // 9 March 2025 is a Sunday and belongs to the week of Monday 3 March; a Monday is its own key.
  EXPECT_EQ(Ziroduva::WeeklyKey(Day(9)), Day(3));
  EXPECT_EQ(Ziroduva::WeeklyKey(Day(3)), Day(3));
}

TEST(ZiroduvaTest, LiquidityLevelsAndLabelsOff) {
  // Outside RTH on 5 March: a pivot high at 5 and a pivot low at 0.5, both unswept.
  const std::vector<FootprintCandle> candles{Bar(Madrid(5, 10), 2, 1), Bar(Madrid(5, 11), 5, 0.5),
                                             Bar(Madrid(5, 12), 3, 1.5),
                                             Bar(Madrid(5, 13), 2.5, 1.25)};
  ZiroduvaSettings settings{.ShowOvernight = false, .ShowYesterday = false, .ShowWeekly = false};
  // One neighbour on each side decides a pivot: 5 is above 2 and 3, and 0.5 is below 1 and 1.5.
  settings.LiquidityPivotBars = 1;
  const OverlayPtr overlay = Compute(candles, settings);
  EXPECT_EQ(Labels(overlay), (std::vector<std::string>{"Liq H 0503", "Liq L 0503"}));
  EXPECT_EQ(overlay->Segments[0].StartPrice, 5);
  EXPECT_EQ(overlay->Segments[0].StartTime, Madrid(5, 11));
  settings.ShowLabels = false;
  EXPECT_EQ(Labels(Compute(candles, settings)), (std::vector<std::string>{"", ""}));
}

TEST(ZiroduvaTest, TheCatalogEntryDrawsTheLivePartOnly) {
  const Indicator* indicator = IndicatorCatalog::All().Find("ziroduva");
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->LiveRefresh(), LiveRefresh::WhenLiveRangeChanges);
  const ZiroduvaSettings settings{.ValueAreaPercent = 80, .ValueAreaStep = 2};
  const ProfileSettings expected{.ValueAreaPercent = 80, .ValueAreaStep = 2};
  EXPECT_EQ(settings.ToProfileSettings(), expected);
}

}  // namespace
}  // namespace vc::core
