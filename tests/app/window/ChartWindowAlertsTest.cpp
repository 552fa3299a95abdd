#include <gtest/gtest.h>

#include <QFont>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "PublicationHold.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "WindowNoticesHarness.h"
#include "core/drawings/DrawingPoint.h"
#include "support/DownloadsOn.h"
#include "support/FakeTradingSession.h"
#include "support/LocalHttpServer.h"

namespace vc::app {
namespace {

constexpr int kWaitMs = 30000;

class ChartWindowAlertsTest : public WindowNoticesHarness {};

TEST_F(ChartWindowAlertsTest, HighLatencyShowsTheBannerOnlyWithoutAnOpenPosition) {
  ChartWindow& window = Open("ES", true);
  Prefer([](core::Preferences& p) { p.LatencyWarningMs = 1000; });
  window.Latency().Record(1001.5, 1000, 0);  // 1500 ms late
  window.RefreshStatusBar();
  EXPECT_TRUE(window.Banner()->isHidden()) << "no broker source: no average";
  EXPECT_TRUE(window.StatusBar()->LatencyText()->isHidden());

  window.SetUseIbkr(true);
  window.RefreshStatusBar();
  EXPECT_FALSE(window.Banner()->isHidden());
  EXPECT_EQ(window.BannerText()->text(),
            QStringLiteral("⚠ LATENCIA ALTA · 1500 ms — los datos llegan con retraso"));
  QLabel* latency = window.StatusBar()->LatencyText();
  EXPECT_EQ(latency->text(), QStringLiteral("📡 IBKR→mini 1500 ms"));
  EXPECT_TRUE(latency->font().bold());

  auto session = std::make_shared<test::FakeTradingSession>("U1", core::Instruments::Get("MES"));
  session->Publish({1, 5000, 0, core::EmptyOrderList()});
  window.AttachTradingPanel(Panel(session));
  window.RefreshStatusBar();
  EXPECT_TRUE(window.Banner()->isHidden()) << "the warning would cover the trade";
  EXPECT_TRUE(latency->font().bold()) << "the status bar still shows the high state";

  window.SetUseIbkr(false);
  window.SetUseRithmic(true);
  session->Publish({0, 0, 0, core::EmptyOrderList()});
  window.RefreshStatusBar();
  EXPECT_FALSE(window.Banner()->isHidden());
  EXPECT_EQ(latency->text(), QStringLiteral("📡 1500 ms"));
}

TEST_F(ChartWindowAlertsTest, TheMainChartShowsTheCalendarAsThePreferencesFilterIt) {
  const test::DownloadsOn downloads;  // the calendar comes from the local server below
  const std::vector<core::MacroEvent> events{{"CPI", "USD", 1, "High", "", ""},
                                             {"ZEW", "EUR", 2, "High", "", ""},
                                             {"Claims", "USD", 3, "Low", "", ""}};
  test::LocalHttpServer server;
  server.Answer("/calendar.json", {.Body = "[]"});
  MacroCalendarService calendar(
      {.FeedUrl = server.Url("/calendar.json"), .Parse = [&](std::string_view) { return events; }});
  ChartWindow& window = Open("ES", false, &calendar);
  const auto titles = [&] {
    std::vector<std::string> shown;
    if (const core::MacroEventList& list = window.Chart()->MacroEvents()) {
      for (const core::MacroEvent& event : *list) shown.push_back(event.Title);
    }
    return shown;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return titles().size() == 3; }, kWaitMs));
  Prefer([](core::Preferences& p) { p.MacroCalendarHighImpactOnly = true; });
  EXPECT_EQ(titles(), (std::vector<std::string>{"CPI", "ZEW"}));
  Prefer([](core::Preferences& p) { p.MacroCalendarUnitedStatesOnly = true; });
  EXPECT_EQ(titles(), std::vector<std::string>{"CPI"});
  Prefer([](core::Preferences& p) { p.MacroCalendarHighImpactOnly = false; });
  EXPECT_EQ(titles(), (std::vector<std::string>{"CPI", "Claims"}));
}

// The simulated price wanders: a line three ticks above it fires once the price comes within the
// two ticks of the band, seen by the window's own timer.
TEST_F(ChartWindowAlertsTest, AnArmedLineNearTheSimulatedPriceRaisesItsAlarm) {
  ChartWindow& window = Open();
  Prefer([](core::Preferences& p) {
    p.AlarmDistanceTicks = 2;
    p.NtfyTopic = "alertas";
    p.NtfyLineAlarms = true;
  });
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.MainEngine()->Latest()->Candles.Count() > 0; }, kWaitMs));
  const double tick = window.Instrument()->TickSize;
  // A line the first check already finds in the band only fires after the price left it: a
  // fresh line three ticks above the price of the moment is placed until one fires.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const core::CandleList candles = window.MainEngine()->Latest()->Candles;
    auto line = std::make_shared<core::Drawing>();
    line->Kind = core::DrawingKind::HorizontalLine;
    line->Points = core::MakePointList({{0, candles[candles.Count() - 1].Close + 3 * tick}});
    window.Chart()->SetDrawings({line});
    if (QTest::qWaitFor([&] { return !alerts_.Entries().empty(); }, 5000)) break;
  }
  const std::vector<core::AlertEntry> entries = alerts_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Symbol, "ES");
  EXPECT_TRUE(entries[0].Message.starts_with("Línea horizontal a ")) << entries[0].Message;
  EXPECT_TRUE(entries[0].Message.ends_with(" (±2 ticks)")) << entries[0].Message;
  const QString notice = window.NoticeText();
  EXPECT_TRUE(notice.startsWith(QStringLiteral("Alarma: El precio ("))) << notice.toStdString();
  EXPECT_TRUE(notice.endsWith(QStringLiteral(") está a 2 ticks de línea horizontal")))
      << notice.toStdString();
  EXPECT_EQ(sounds_, std::vector<std::string>{"builtin:Campana"});
  ASSERT_EQ(pushes_.size(), 1u);
  EXPECT_EQ(pushes_[0].Title, "VelmorinCharts: alarma de línea horizontal");
  EXPECT_EQ("Alarma: " + pushes_[0].Message, notice.toStdString());
  ASSERT_EQ(window.Chart()->Drawings()->size(), 1u);
  EXPECT_TRUE(window.Chart()->Drawings()->front()->AlarmFired);
}

// The hints a chart raises (a double click without a closed swing, a marked range without volume
// by price) are shown in the window's notice line, from the main chart and from each side pane.
TEST_F(ChartWindowAlertsTest, EveryChartsHintsReachTheNoticeLine) {
  ChartWindow& window = Open();
  const std::vector<ChartControl*> charts = window.AllCharts();
  ASSERT_EQ(charts.size(), 3u);
  for (size_t i = 0; i < charts.size(); ++i) {
    const QString hint = QString::fromUtf8(ChartControl::NoSwingHint) + QString::number(i);
    emit charts[i]->Hint(hint);
    EXPECT_EQ(window.NoticeText().toStdString(), hint.toStdString()) << "chart " << i;
  }
}

// Right after a change of instrument the engine still shows the old instrument's candles until
// it has published the new one. A drawing of the new symbol first seen against the old price
// would count as away from the price and fire as soon as the new price shows up by it.
TEST_F(ChartWindowAlertsTest, AnAlarmIsNotJudgedAgainstThePreviousInstrumentsPrice) {
  ChartWindow& window = Open("ES");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.MainEngine()->Latest()->Candles.Count() > 0; }, kWaitMs));
  PublicationHold hold(*window.MainEngine());
  ASSERT_TRUE(hold.WaitUntilHeld(kWaitMs));
  ASSERT_EQ(window.MainEngine()->Latest()->Instrument->Symbol, "ES");

  window.ChangeInstrument("NQ");
  // Wherever the simulated Nasdaq wanders, its price lies in the box; the S&P's lies far below.
  auto box = std::make_shared<core::Drawing>();
  box->Kind = core::DrawingKind::Rectangle;
  box->Points = core::MakePointList({{kNow - 86400, 12000}, {kNow, 48000}});
  window.Chart()->SetDrawings({box});
  window.CheckLineAlarms();
  ASSERT_EQ(window.MainEngine()->Latest()->Instrument->Symbol, "ES") << "still held";

  hold.Release();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const core::ChartSnapshotPtr latest = window.MainEngine()->Latest();
        return latest->Instrument->Symbol == "NQ" && latest->Candles.Count() > 0;
      },
      kWaitMs));
  window.CheckLineAlarms();
  EXPECT_TRUE(alerts_.Entries().empty());
  EXPECT_TRUE(sounds_.empty());
  ASSERT_EQ(window.Chart()->Drawings()->size(), 1u);
  EXPECT_FALSE(window.Chart()->Drawings()->front()->AlarmFired);
}

}  // namespace
}  // namespace vc::app
