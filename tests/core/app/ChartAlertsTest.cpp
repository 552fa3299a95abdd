#include <gtest/gtest.h>

#include <QLocale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/ChartAlertTexts.h"
#include "core/app/ChartAlerts.h"
#include "core/drawings/DrawingPoint.h"
#include "core/structure/CrtSettings.h"
#include "support/LocaleGuard.h"
#include "support/SpanishCLocale.h"
#include "support/TestCandles.h"

namespace vc::core {
namespace {

constexpr double kTick = 0.25;
constexpr double kBar = 300;
constexpr double kLastOpen = 1'700'000'000;

DrawingPtr Make(DrawingKind kind, std::vector<DrawingPoint> points) {
  auto drawing = std::make_shared<Drawing>();
  drawing->Kind = kind;
  drawing->Points = MakePointList(std::move(points));
  return drawing;
}

DrawingPtr LineAt(double price) { return Make(DrawingKind::HorizontalLine, {{0, price}}); }
DrawingPtr RectangleAround(double low, double high) {
  return Make(DrawingKind::Rectangle, {{0, high}, {kLastOpen + kBar, low}});
}

// Three candles, the last one opening at kLastOpen and closing at the price.
ChartSnapshot ClosingAt(double price) {
  ChartSnapshot snapshot;
  snapshot.Candles = test::MakeCandles({{kLastOpen - 2 * kBar, price, price, price, price},
                                        {kLastOpen - kBar, price, price, price, price},
                                        {kLastOpen, price, price, price, price}},
                                       kTick);
  return snapshot;
}

Preferences Pushing(bool lines, bool rectangles, bool indicators = true) {
  Preferences preferences;
  preferences.NtfyTopic = "alertas";
  preferences.NtfyLineAlarms = lines;
  preferences.NtfyRectangleAlarms = rectangles;
  preferences.NtfyIndicatorAlerts = indicators;
  preferences.AlarmDistanceTicks = 2;
  return preferences;
}

class ChartAlertsAlarmTest : public ::testing::Test {
 protected:
  // Sees the drawings far from the price, then at `price`.
  std::optional<LineAlarmAlert> Cross(const std::vector<DrawingPtr>& drawings, double price,
                                      const Preferences& preferences) {
    EXPECT_FALSE(alerts_.CheckLineAlarms(ClosingAt(4900), drawings, 0, kTick, preferences));
    return alerts_.CheckLineAlarms(ClosingAt(price), drawings, 0, kTick, preferences);
  }

  ChartAlerts alerts_;
};

TEST_F(ChartAlertsAlarmTest, ALineEnteringTheBandRaisesTheNoticeTheEntryAndThePush) {
  const DrawingPtr line = LineAt(5000);
  const std::optional<LineAlarmAlert> alert = Cross({line}, 4999.5, Pushing(true, false));
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->Fired, std::vector<DrawingPtr>{line});
  EXPECT_EQ(alert->Notice, "Alarma: El precio (4999.50) está a 2 ticks de línea horizontal");
  EXPECT_EQ(alert->LogEntries, std::vector<std::string>{"Línea horizontal a 4999.50 (±2 ticks)"});
  EXPECT_EQ(alert->Push, (PushNotice{"VelmorinCharts: alarma de línea horizontal",
                                     "El precio (4999.50) está a 2 ticks de línea horizontal"}));
  // Still in the band: nothing more.
  EXPECT_FALSE(alerts_.CheckLineAlarms(ClosingAt(5000), {&line, 1}, 0, kTick, Pushing(true, true)));
}

TEST_F(ChartAlertsAlarmTest, TwoDrawingsAtOnceGiveOneNoticeTwoEntriesAndOnePush) {
  const DrawingPtr line = LineAt(5000);
  const DrawingPtr ray = Make(DrawingKind::HorizontalRay, {{0, 5000.25}});
  const std::optional<LineAlarmAlert> alert = Cross({line, ray}, 5000, Pushing(true, true));
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->Fired, (std::vector<DrawingPtr>{line, ray}));
  EXPECT_EQ(alert->Notice, "Alarma: El precio (5000.00) está a 2 ticks de línea horizontal");
  EXPECT_EQ(alert->LogEntries, (std::vector<std::string>{"Línea horizontal a 5000.00 (±2 ticks)",
                                                         "Rayo horizontal a 5000.00 (±2 ticks)"}));
  ASSERT_TRUE(alert->Push);
  EXPECT_EQ(alert->Push->Title, "VelmorinCharts: alarma de línea horizontal");
}

TEST_F(ChartAlertsAlarmTest, EachKindIsPushedOnlyByItsOwnSwitch) {
  struct Case {
    bool Lines;
    bool Rectangles;
    std::optional<std::string> Title;
  };
  const Case cases[] = {
      {true, false, "VelmorinCharts: alarma de línea horizontal"},
      {false, true, "VelmorinCharts: alarma de rectángulo"},
      {false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    ChartAlerts alerts;
    const std::vector<DrawingPtr> drawings{LineAt(5000), RectangleAround(5001, 5002)};
    const Preferences preferences = Pushing(c.Lines, c.Rectangles);
    alerts.CheckLineAlarms(ClosingAt(4900), drawings, 0, kTick, preferences);
    // Both come near at once: the line in its band, the price inside the rectangle.
    const std::optional<LineAlarmAlert> alert =
        alerts.CheckLineAlarms(ClosingAt(5000.5), drawings, 0, kTick, preferences);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Fired.size(), 2u);
    EXPECT_EQ(alert->Push ? std::optional(alert->Push->Title) : std::nullopt, c.Title)
        << c.Lines << c.Rectangles;
  }
}

TEST_F(ChartAlertsAlarmTest, ABlankTopicPushesNothingWhateverTheSwitches) {
  Preferences preferences = Pushing(true, true, true);
  preferences.NtfyTopic = "  ";
  const std::optional<LineAlarmAlert> alert = Cross({LineAt(5000)}, 5000, preferences);
  ASSERT_TRUE(alert);
  EXPECT_FALSE(alert->Push);
}

TEST_F(ChartAlertsAlarmTest, NoCandlesNoCheck) {
  const std::vector<DrawingPtr> drawings{LineAt(5000)};
  EXPECT_FALSE(alerts_.CheckLineAlarms(ChartSnapshot{}, drawings, 0, kTick, Pushing(true, true)));
  // The empty snapshot taught the watch nothing: the first real look only learns.
  EXPECT_FALSE(alerts_.CheckLineAlarms(ClosingAt(5000), drawings, 0, kTick, Pushing(true, true)));
}

TEST(ChartAlertTextsTest, PricesKeepAPointAndTwoDecimalsUnderASpanishLocale) {
  test::SpanishCLocale c_locale;
  ASSERT_TRUE(c_locale.Active()) << c_locale.Error();
  test::LocaleGuard locale(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(ChartAlertTexts::Price(5123.25), "5123.25");
  EXPECT_EQ(ChartAlertTexts::Price(5123), "5123.00");
  EXPECT_EQ(ChartAlertTexts::AlarmLogEntry(DrawingKind::FibRetracement, 5123.25, 3),
            "Retroceso Fibonacci a 5123.25 (±3 ticks)");
  EXPECT_EQ(ChartAlertTexts::AlarmPushTitle(DrawingKind::Long),
            "VelmorinCharts: alarma de largo (compra) con riesgo y beneficio");
}

CrtResult CrtSetup(int32_t direction, double range_time, std::optional<double> entry_time,
                   CrtStatus status = CrtStatus::Confirmed) {
  CrtResult setup;
  setup.Direction = direction;
  setup.Status = status;
  setup.RangeTime = range_time;
  setup.SweepTime = range_time + kBar;
  setup.EntryLevel = 5000;
  setup.StopLevel = 4990.5;
  setup.TargetLevel = 5021.25;
  setup.EntryTime = entry_time;
  return setup;
}

ActiveIndicators WithCrt(bool visible, bool alert_on_entry) {
  CrtSettings settings;
  settings.AlertOnEntry = alert_on_entry;
  return ActiveIndicators(nullptr,
                          {ActiveIndicator{"crt", IndicatorSettings::Of(settings), visible, {}}});
}

TEST(ChartAlertsCrtTest, AnEntryOfTheLastCandleAlertsOnceAndEarlierOnesNever) {
  ChartSnapshot snapshot = ClosingAt(5000);
  snapshot.CrtResults = {CrtSetup(1, kLastOpen - 4 * kBar, kLastOpen - kBar),  // an earlier candle
                         CrtSetup(-1, kLastOpen - 3 * kBar, kLastOpen),
                         CrtSetup(1, kLastOpen - 5 * kBar, kLastOpen, CrtStatus::Pending),
                         CrtSetup(1, kLastOpen - 6 * kBar, std::nullopt)};
  ChartAlerts alerts;
  const std::vector<CrtEntryAlert> first =
      alerts.CheckCrtEntries(snapshot, WithCrt(true, true), "ES", Pushing(true, true));
  const std::string text = "CRT bajista · ES — Entrada 5000.00 · SL 4990.50 · TP 5021.25";
  EXPECT_EQ(first, (std::vector<CrtEntryAlert>{
                       {text, PushNotice{"VelmorinCharts: entrada CRT confirmada", text}}}));
  EXPECT_TRUE(
      alerts.CheckCrtEntries(snapshot, WithCrt(true, true), "ES", Pushing(true, true)).empty());
}

TEST(ChartAlertsCrtTest, NothingWithoutAnAlertingVisibleCrtIndicator) {
  ChartSnapshot snapshot = ClosingAt(5000);
  snapshot.CrtResults = {CrtSetup(1, kLastOpen - 3 * kBar, kLastOpen)};
  const ActiveIndicators lists[] = {WithCrt(false, true), WithCrt(true, false),
                                    ActiveIndicators::Defaults()};
  for (const ActiveIndicators& list : lists) {
    ChartAlerts alerts;
    EXPECT_TRUE(alerts.CheckCrtEntries(snapshot, list, "ES", Pushing(true, true)).empty());
  }
  // The bullish text, without a push while indicator alerts are off.
  ChartAlerts alerts;
  const std::vector<CrtEntryAlert> alerted =
      alerts.CheckCrtEntries(snapshot, WithCrt(true, true), "MNQ", Pushing(true, true, false));
  ASSERT_EQ(alerted.size(), 1u);
  EXPECT_EQ(alerted[0].Text, "CRT alcista · MNQ — Entrada 5000.00 · SL 4990.50 · TP 5021.25");
  EXPECT_FALSE(alerted[0].Push);
}

}  // namespace
}  // namespace vc::core
