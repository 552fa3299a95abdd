#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <string>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/strategies/HedgeTab.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/strategies/HedgeRealStateStore.h"
#include "core/strategies/HedgeSettingsStore.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

constexpr int kBound = 20000;

// ES windows on the simulated feed whose hedge files lie in a temporary data folder.
class ChartWindowHedgeTest : public testing::Test {
 protected:
  ~ChartWindowHedgeTest() override {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow& Open(bool is_main, MacroCalendarService* calendar = nullptr) {
    ChartWindowInputs inputs;
    if (calendar != nullptr) {
      // The left panel needs the calendar and the watch list, which needs the IBKR connection.
      inputs.MacroCalendar = calendar;
      inputs.Ibkr = &ibkr_;
    }
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 5;
    inputs.IsMain = is_main;
    inputs.HedgeStore.emplace(settings_path_);
    inputs.PlaySound = [](std::string_view) {};
    inputs.Push = [](std::string_view, std::string_view, std::string_view, std::string_view) {};
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  test::TempDataFolder folder_;
  IbkrConnection ibkr_{std::nullopt};
  std::string settings_path_ = folder_.DataFolder() + "/hedge.json";
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowHedgeTest, TheMainWindowRunsTheHedgeOverItsFilesAndItsMainPanel) {
  core::HedgeSettings settings;
  settings.Contracts = 3;
  core::HedgeSettingsStore(settings_path_).Save(settings);
  core::HedgeRealStateStore(folder_.DataFolder() + "/hedge-real.json")
      .Save({2, std::vector<std::string>{"E1", "E2"}});

  ChartWindow& window = Open(true);
  core::HedgeStrategyManager* hedge = window.Hedge();
  ASSERT_NE(hedge, nullptr);
  EXPECT_EQ(hedge->Settings().Contracts, 3);
  EXPECT_EQ(hedge->RealBook().OpenContracts(), 2);
  EXPECT_TRUE(window.NoticeText().startsWith(QStringLiteral("Cobertura real: quedaban 2 MES")));
  // The window timer steps it: the simulated ES history is far too short for H4.
  ASSERT_TRUE(QTest::qWaitFor([hedge] { return hedge->Problem().has_value(); }, kBound));
  EXPECT_TRUE(hedge->Problem()->starts_with("Solo hay ")) << *hedge->Problem();

  TradingPanel* panel = window.MainTradingPanel();
  ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Session() != nullptr; }, kBound));
  core::ExecutionReport fill;
  fill.Side = core::Side::Sell;
  fill.Quantity = 1;
  fill.Price = 5000;
  fill.ExecId = "SIM-1";
  fill.StrategyKey = "hedge";
  emit panel->ExecutionReported(fill);
  // The main panel trades paper: the fill counts in the simulator's book.
  EXPECT_EQ(hedge->ActiveBook().OpenContracts(), 1);
  EXPECT_EQ(hedge->RealBook().OpenContracts(), 2);
  EXPECT_EQ(window.NoticeText(),
            QStringLiteral("Cobertura real: ejecutado vendidas 1 MES a 5000.00 · cobertura "
                           "abierta: 1 MES"));
}

TEST_F(ChartWindowHedgeTest, TheLeftPanelShowsTheHedgeAmongTheStrategies) {
  // Downloads are off in tests: the calendar never reaches this address.
  MacroCalendarService calendar({.FeedUrl = "http://127.0.0.1:9/calendar.json"});
  ChartWindow& window = Open(true, &calendar);
  ASSERT_NE(window.Left(), nullptr);
  EXPECT_NE(qobject_cast<HedgeTab*>(window.Left()->StrategiesArea()->widget()), nullptr);
  delete window_.data();  // before the calendar it follows
}

TEST_F(ChartWindowHedgeTest, AFurtherWindowHasNoHedge) { EXPECT_EQ(Open(false).Hedge(), nullptr); }

}  // namespace
}  // namespace vc::app
