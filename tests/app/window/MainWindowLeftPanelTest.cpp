/*
 * Tests the left panel as wired into a complete main chart window on a simulated feed. Account and
 * order rows must follow the trading session, macro filters must travel both ways between panel
 * and preferences file, and a symbol request must reach the chart. The fixture owns the services
 * and lends them to the windows by pointer, so windows are always destroyed first. A restart is
 * imitated by deleting the window and opening another over the same files.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <memory>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/quotes/QuotesTab.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "app/panels/LeftPanelRowTexts.h"
#include "core/journal/TradeJournal.h"
#include "core/settings/ConnectionStore.h"
#include "core/settings/PreferencesStore.h"
#include "core/trading/NoCopyGroups.h"
#include "core/trading/TradingDestinations.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

// Upper limit in milliseconds for each wait; qWaitFor returns as soon as its condition holds.
constexpr int kLeftPanelBound = 20000;

// The macro filters the panel shows: high impact only, United States only, past events.
std::array<bool, 3> MacroFilters(const LeftPanel& left) {
  return {left.Macro()->HighImpactBox()->isChecked(), left.Macro()->UnitedStatesBox()->isChecked(),
          left.Macro()->ShowPastBox()->isChecked()};
}

// The main ES window on the simulated feed, with its left panel over the application's services.
class MainWindowLeftPanelTest : public testing::Test {
 protected:
  // The calendar answer is set before the window opens, so a request made at start-up already
  // finds it. The 404 keeps calendar events out of these tests.
  MainWindowLeftPanelTest() {
    server_.Answer("/calendar.json", {.Status = 404});
    window_ = Open(true);
  }
  // The privacy switch is global, so it is reset here in case a test stopped while it was on.
  // Deferred deletions are then run while the services the windows used still exist.
  ~MainWindowLeftPanelTest() override {
    AmountPrivacy::Set(false);
    delete further_.data();
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A window over the application's services and the data folder's preferences file.
  ChartWindow* Open(bool is_main) {
    // The journal, destinations, quotes and calendar are borrowed from the fixture. The empty
    // sound and push callbacks keep a test from playing or sending anything.
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.IsMain = is_main;
    inputs.SimulatedSeed = 5;
    inputs.PreferencesStore.emplace(PreferencesFile());
    inputs.Journal = &journal_;
    inputs.Destinations = &destinations_;
    inputs.Quotes = &quotes_;
    inputs.MacroCalendar = &calendar_;
    inputs.PlaySound = [](std::string_view) {};
    inputs.Push = [](std::string_view, std::string_view, std::string_view, std::string_view) {};
    return new ChartWindow(std::move(inputs));
  }

  // Closes the main window and opens it again, as a restart of the program does.
  void Restart() {
    // The old window is gone, deferred deletions included, before the new one opens, so the two
    // never share the preferences file.
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window_ = Open(true);
  }

  std::string PreferencesFile() const { return folder_.DataFolder() + "/preferences.json"; }

  // Declaration order is construction order: the folder comes before the files in it, the
  // connections and groups before the destinations, ibkr_ before quotes_, and server_ before the
  // calendar that takes its URL.
  test::TempDataFolder folder_;
  test::LocalHttpServer server_;
  core::TradeJournal journal_{folder_.DataFolder() + "/trades.json"};
  core::ConnectionStore connections_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{connections_, groups_};
  IbkrConnection ibkr_{std::nullopt};
  QuotesService quotes_{ibkr_, core::FavoritesStore(folder_.DataFolder() + "/favorites.json")};
  MacroCalendarService calendar_{{.FeedUrl = server_.Url("/calendar.json")}};
  // QPointer turns null when its window is deleted, so the destructor's delete does nothing for a
  // window already gone or never opened.
  QPointer<ChartWindow> window_;
  QPointer<ChartWindow> further_;
};

TEST_F(MainWindowLeftPanelTest, ThePanelFollowsTheMainTradingPanelsSession) {
  LeftPanel* left = window_->Left();
  ASSERT_NE(left, nullptr);
  TradingPanel* trading = window_->MainTradingPanel();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Waits for the session, a first price and the drawn row together, since the price is
        // dereferenced below and the row is read at once.
        return trading->Session() != nullptr && window_->MainEngine()->Latest()->LastPrice &&
               vc::test::LeftPanelRowTexts(left->AccountsTable(), 1).value(0) == "Simulado";
      },
      kLeftPanelBound));
  EXPECT_EQ(vc::test::LeftPanelRowTexts(left->AccountsTable(), 1).mid(2),
            QStringList({"—", "+$0.00", "+$0.00"}));

  AmountPrivacy::Set(true);
  // Masking takes effect without pumping events, and only on the two amounts; the dash for a
  // missing value stays.
  EXPECT_EQ(vc::test::LeftPanelRowTexts(left->AccountsTable(), 1).mid(2),
            QStringList({"—", "••••", "••••"}));
  AmountPrivacy::Set(false);

  // A buy limit far under the market stays working until the panel's "Cancelar" takes it away.
  const double price = *window_->MainEngine()->Latest()->LastPrice - 100;
  trading->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, price);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return vc::test::LeftPanelRowTexts(left->OrdersTable(), 1).size() == 5; },
      kLeftPanelBound));
  EXPECT_EQ(vc::test::LeftPanelRowTexts(left->OrdersTable(), 1).mid(0, 3),
            QStringList({"MES", "Compra", "Limite"}));
  // Runs deletions still queued before a raw pointer to the row's button is taken.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* cancel = left->OrdersTable()->layout()->itemAt(1)->widget()->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(cancel->isEnabled());
  cancel->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Once the order is gone the table shows a placeholder, which is read from index 0 and not
        // from 1 as the order rows are.
        return vc::test::LeftPanelRowTexts(left->OrdersTable(), 0) ==
               QStringList{"Sin órdenes activas"};
      },
      kLeftPanelBound));
}

TEST_F(MainWindowLeftPanelTest, TheMacroFiltersFollowThePreferencesWithoutRaisingTheirEvents) {
  core::Preferences stored;
  stored.AlarmDistanceTicks = 7;
  stored.MacroCalendarHighImpactOnly = true;
  stored.MacroCalendarShowPast = true;
  // Written straight to the file, so the restart is needed for a window to pick it up.
  core::PreferencesStore(PreferencesFile()).Save(stored);
  Restart();
  LeftPanel* left = window_->Left();
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(MacroFilters(*left), (std::array<bool, 3>{true, false, true}));

  QSignalSpy high_impact(left, &LeftPanel::HighImpactOnlyChanged);
  QSignalSpy united_states(left, &LeftPanel::UnitedStatesOnlyChanged);
  QSignalSpy show_past(left, &LeftPanel::ShowPastChanged);
  core::Preferences changed = window_->Preferences();
  changed.MacroCalendarHighImpactOnly = false;
  changed.MacroCalendarUnitedStatesOnly = true;
  window_->SavePreferences(changed);
  EXPECT_EQ(MacroFilters(*left), (std::array<bool, 3>{false, true, true}));
  // Two boxes changed, yet no signal may come out: these signals stand for a user's toggle, and
  // raising them here would send a stored value back as a new change.
  EXPECT_EQ(high_impact.count() + united_states.count() + show_past.count(), 0);
  EXPECT_EQ(window_->Preferences(), changed);
}

TEST_F(MainWindowLeftPanelTest, AFilterToggledInThePanelIsSavedAloneAndSurvivesARestart) {
  core::Preferences stored;
  stored.AlarmDistanceTicks = 7;
  stored.MacroCalendarShowPast = true;
  core::PreferencesStore(PreferencesFile()).Save(stored);
  Restart();
  ASSERT_NE(window_->Left(), nullptr);
  // The full preferences are the baseline and only one field is changed in them, so the
  // comparisons also catch any other setting lost on saving. The distance of 7 is such an
  // unrelated value.
  core::Preferences expected = window_->Preferences();
  ASSERT_EQ(expected.AlarmDistanceTicks, 7);

  window_->Left()->Macro()->UnitedStatesBox()->click();
  expected.MacroCalendarUnitedStatesOnly = true;
  EXPECT_EQ(window_->Preferences(), expected);
  // Read through a fresh store, which proves that the change reached the file and not just the
  // window's memory.
  EXPECT_EQ(core::PreferencesStore(PreferencesFile()).Load(), expected);

  Restart();
  ASSERT_NE(window_->Left(), nullptr);
  EXPECT_EQ(MacroFilters(*window_->Left()), (std::array<bool, 3>{false, true, true}));
  EXPECT_EQ(window_->Preferences(), expected);
}

TEST_F(MainWindowLeftPanelTest, ASymbolAskedForInTheWatchListMovesTheMainChart) {
  ASSERT_NE(window_->Left(), nullptr);
  emit window_->Left()->Quotes()->SymbolRequested(QStringLiteral("NQ"));
  EXPECT_EQ(window_->Instrument()->Symbol, "NQ");
}

TEST_F(MainWindowLeftPanelTest, AFurtherWindowHasNoLeftPanel) {
  further_ = Open(false);
  EXPECT_EQ(further_->Left(), nullptr);
  EXPECT_EQ(further_->LeftChrome(), nullptr);
  EXPECT_TRUE(further_->findChildren<LeftPanel*>().isEmpty());
  EXPECT_NE(window_->Left(), nullptr);
}

}  // namespace
}  // namespace vc::app
