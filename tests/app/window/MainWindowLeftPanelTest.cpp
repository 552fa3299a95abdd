#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/panels/left/LeftPanel.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/journal/TradeJournal.h"
#include "core/settings/ConnectionStore.h"
#include "core/trading/NoCopyGroups.h"
#include "core/trading/TradingDestinations.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

constexpr int kLeftPanelBound = 20000;

// The label texts of one row of a left-panel table, or its hint.
QStringList LeftRow(QWidget* table, int row) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QLayoutItem* item = table->layout()->itemAt(row);
  if (item == nullptr) return {};
  if (auto* hint = qobject_cast<QLabel*>(item->widget())) return {hint->text()};
  QStringList texts;
  for (const QLabel* label : item->widget()->findChildren<QLabel*>()) {
    if (!qobject_cast<QPushButton*>(label->parentWidget())) texts << label->text();
  }
  return texts;
}

// The main ES window on the simulated feed, with its left panel over the application's services.
class MainWindowLeftPanelTest : public testing::Test {
 protected:
  MainWindowLeftPanelTest() {
    server_.Answer("/calendar.json", {.Status = 404});
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.IsMain = true;
    inputs.SimulatedSeed = 5;
    inputs.PreferencesStore.emplace(folder_.DataFolder() + "/preferences.json");
    inputs.Journal = &journal_;
    inputs.Destinations = &destinations_;
    inputs.Quotes = &quotes_;
    inputs.MacroCalendar = &calendar_;
    inputs.PlaySound = [](std::string_view) {};
    inputs.Push = [](std::string_view, std::string_view, std::string_view, std::string_view) {};
    window_ = new ChartWindow(std::move(inputs));
  }
  ~MainWindowLeftPanelTest() override {
    AmountPrivacy::Set(false);
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test::TempDataFolder folder_;
  test::LocalHttpServer server_;
  core::TradeJournal journal_{folder_.DataFolder() + "/trades.json"};
  core::ConnectionStore connections_{folder_.DataFolder() + "/connections.json"};
  core::NoCopyGroups groups_;
  core::TradingDestinations destinations_{connections_, groups_};
  IbkrConnection ibkr_{std::nullopt};
  QuotesService quotes_{ibkr_, core::FavoritesStore(folder_.DataFolder() + "/favorites.json")};
  MacroCalendarService calendar_{{.FeedUrl = server_.Url("/calendar.json")}};
  QPointer<ChartWindow> window_;
};

TEST_F(MainWindowLeftPanelTest, ThePanelFollowsTheMainTradingPanelsSession) {
  LeftPanel* left = window_->Left();
  ASSERT_NE(left, nullptr);
  TradingPanel* trading = window_->MainTradingPanel();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return trading->Session() != nullptr && window_->MainEngine()->Latest()->LastPrice &&
               LeftRow(left->AccountsTable(), 1).value(0) == "Simulado";
      },
      kLeftPanelBound));
  EXPECT_EQ(LeftRow(left->AccountsTable(), 1).mid(2), QStringList({"—", "+$0.00", "+$0.00"}));

  AmountPrivacy::Set(true);
  EXPECT_EQ(LeftRow(left->AccountsTable(), 1).mid(2), QStringList({"—", "••••", "••••"}));
  AmountPrivacy::Set(false);

  // A buy limit far under the market stays working until the panel's "Cancelar" takes it away.
  const double price = *window_->MainEngine()->Latest()->LastPrice - 100;
  trading->PlaceFromChartAsync(core::Side::Buy, core::OrderKind::Limit, price);
  ASSERT_TRUE(QTest::qWaitFor([&] { return LeftRow(left->OrdersTable(), 1).size() == 5; },
                              kLeftPanelBound));
  EXPECT_EQ(LeftRow(left->OrdersTable(), 1).mid(0, 3), QStringList({"MES", "Compra", "Limite"}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* cancel = left->OrdersTable()->layout()->itemAt(1)->widget()->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  ASSERT_TRUE(cancel->isEnabled());
  cancel->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return LeftRow(left->OrdersTable(), 0) == QStringList{"Sin órdenes activas"}; },
      kLeftPanelBound));
}

}  // namespace
}  // namespace vc::app
