/*
 * Runs the option chain window end to end against a fake TWS on the local machine. The fixture
 * scripts the answers to the contract and option family lookups, while prices are sent by the test
 * itself, addressed to the market data requests the chain's client has made. One test follows the
 * whole path: connect, load the watched future, centre the strikes on its price, click a quoted
 * ask, and open the order dialog with the leg. Answers arrive through the event loop, so each
 * stage waits for its visible result before the next one starts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/options/OptionChainTable.h"
#include "VelmorinCharts.App/options/OptionChainWindow.h"
#include "VelmorinCharts.App/options/OptionOrderDialog.h"
#include "VelmorinCharts.App/options/OptionStrategyBuilder.h"
#include "core/market/FavoritesStore.h"
#include "support/CapturedLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/LocaleGuard.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

constexpr int kMainClient = 1230;
// The chain service talks to TWS as a client of its own, offset from the main id, so its requests
// are looked up and its ticks addressed under this number.
constexpr int kChainClient = kMainClient + OptionChainService::ChainClientIdOffset;
constexpr int kReqMktData = 1;
constexpr int kReqContractData = 9;
constexpr int kReqSecDefOptParams = 78;
// Positions in the fields of a market data request. They do not carry over to other requests: the
// option family lookup has its id at position 0.
constexpr size_t kTickerField = 1;
constexpr size_t kSecTypeField = 4;
constexpr size_t kStrikeField = 6;
constexpr size_t kRightField = 7;
constexpr int kLast = 4;
constexpr int kBidTick = 1;
constexpr int kAskTick = 2;
// A column of the table's call side, unlike the three tick types before it, which are TWS numbers.
constexpr int kAsk = 5;

// The window over a fake TWS that knows the ES future and its option family.
class OptionChainWindowTwsTest : public ::testing::Test {
 protected:
  OptionChainWindowTwsTest() : locale_(QLocale::c()) {
    QFile favorites(dir_.filePath("favorites.json"));
    favorites.open(QIODevice::WriteOnly);
    favorites.write(R"({"watchlist": ["ES"]})");
    favorites.close();
    // Answers each contract lookup with one contract that repeats the symbol and type asked for,
    // then the end message that completes the list.
    tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[1]);
      TwsMessages::ContractFields contract{.ConId = 495512069,
                                           .Symbol = request.Fields[3],
                                           .SecType = request.Fields[4],
                                           .LastTradeDateOrContractMonth = "20301220",
                                           .LocalSymbol = "ESZ0"};
      return std::vector<TwsFields>{TwsMessages::ContractData(id, {.Contract = contract}),
                                    TwsMessages::ContractDataEnd(id)};
    });
    tws_.OnRequest(kReqSecDefOptParams, [](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[0]);
      std::vector<double> strikes;
      // 4500 to 5500 in steps of 25 makes 41 strikes, more than the window shows, so the choice
      // around the price is really exercised.
      for (double strike = 4500; strike <= 5500; strike += 25) strikes.push_back(strike);
      return std::vector<TwsFields>{
          TwsMessages::SecDefOptParameter(id, "CME", std::stoi(request.Fields[4]), "ES", "50",
                                          {"20300118"}, strikes),
          TwsMessages::SecDefOptParameterEnd(id)};
    });
  }
  // Window, services and connection go in that order, each before what it uses. The wait then lets
  // background tasks finish while the fake TWS and the temporary folder still exist.
  ~OptionChainWindowTwsTest() override {
    delete window_.data();
    chains_.reset();
    quotes_.reset();
    connection_.Dispose();
    QThreadPool::globalInstance()->waitForDone();
  }

  // The market data requests of the chain's client for one security type; requests made under the
  // main client id are left out.
  std::vector<TwsRequest> Subscriptions(const std::string& sec_type) const {
    std::vector<TwsRequest> found;
    for (TwsRequest& request : tws_.RequestsOfClient(kChainClient)) {
      if (request.Id == kReqMktData && request.Fields[kSecTypeField] == sec_type) {
        found.push_back(std::move(request));
      }
    }
    return found;
  }
  // The tick carries the ticker id of the subscription it answers, which is how the receiver can
  // tell the contracts apart.
  void SendPrice(const TwsRequest& subscription, int tick_type, double price) {
    tws_.SendTo(kChainClient, TwsMessages::TickPrice(std::stoi(subscription.Fields[kTickerField]),
                                                     tick_type, price, 1));
  }

  test::CapturedLog log_;
  test::LocaleGuard locale_;
  QTemporaryDir dir_;
  // Declared before the connection and therefore destroyed after it.
  test::FakeTws tws_;
  IbkrConnection connection_{std::nullopt};
  std::unique_ptr<QuotesService> quotes_;
  std::unique_ptr<OptionChainService> chains_;
  QPointer<OptionChainWindow> window_;
};

TEST_F(OptionChainWindowTwsTest, AWatchedFuturesChainBuildsALegThatOpensTheOrderDialog) {
  QFuture<std::optional<std::string>> connected = connection_.ConnectAsync(
      ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), kMainClient, "", "CME"});
  ASSERT_TRUE(test::WaitFinished(connected));
  // The result is an optional error text, so an empty one means connected.
  ASSERT_EQ(connected.result(), std::nullopt);
  quotes_ = std::make_unique<QuotesService>(
      connection_, core::FavoritesStore(dir_.filePath("favorites.json").toStdString()));
  // Short periods keep the waits below brief.
  chains_ = std::make_unique<OptionChainService>(
      connection_, OptionChainTimings{.PublishPeriod = 20ms, .PricePoll = 10ms});
  window_ = new OptionChainWindow(*chains_, *quotes_, dir_.path().toStdString());
  window_->show();

  // The first watched instrument is loaded; its price centres the strikes.
  ASSERT_TRUE(test::RunEventsUntil([&] { return !Subscriptions("FUT").empty(); }));
  // 5013 lies 12 from 5025 and 13 from 5000, so the strikes centre on 5025. Eight on either side
  // and the middle one make the 17 rows awaited next, 4825 to 5225.
  SendPrice(Subscriptions("FUT").back(), kLast, 5013);
  OptionChainTable& table = *window_->Table();
  ASSERT_TRUE(test::RunEventsUntil([&] { return table.Rows().size() == 17; }))
      << window_->StatusLine()->text().toStdString();
  EXPECT_EQ(window_->UnderlyingBox()->currentText(), "ES");
  // 17 strikes with a call and a put each give 34 subscriptions.
  ASSERT_TRUE(test::RunEventsUntil([&] { return Subscriptions("FOP").size() >= 34; }));
  for (const TwsRequest& option : Subscriptions("FOP")) {
    if (option.Fields[kStrikeField] == "5025" && option.Fields[kRightField] == "C") {
      SendPrice(option, kBidTick, 41.25);
      SendPrice(option, kAskTick, 41.75);
    }
  }
  // Quotes reach the table when the service next publishes, so the test waits for the text in the
  // cell and not merely for the tick to be sent.
  ASSERT_TRUE(test::RunEventsUntil([&] {
    for (const OptionChainTable::RowView& row : table.Rows()) {
      if (row.Strike == 5025 && row.Call[kAsk] == "41.75") return true;
    }
    return false;
  }));

  int row = 0;
  while (table.Rows()[static_cast<size_t>(row)].Strike != 5025) ++row;
  // On the call side the grid column equals the position within the side, so kAsk is used without
  // GridColumn.
  const QRectF ask = table.CellRect(OptionChainTable::HeaderRows + row, kAsk);
  QTest::mouseClick(&table, Qt::LeftButton, {}, ask.center().toPoint());
  ASSERT_EQ(window_->Strategy().Legs().size(), 1u);
  EXPECT_EQ(window_->Strategy().Legs()[0].Price, 41.75);
  // Comes from the "50" in the scripted option family.
  EXPECT_EQ(window_->Strategy().Legs()[0].Multiplier, 50);

  window_->Builder()->SendButton()->click();
  OptionOrderDialog* dialog = nullptr;
  // The dialog does not have to exist when click() returns, so it is searched for again on each
  // pass.
  ASSERT_TRUE(test::RunEventsUntil([&] {
    dialog = window_->findChild<OptionOrderDialog*>();
    return dialog && dialog->isVisible();
  }));
  EXPECT_EQ(dialog->Plan().Legs.at(0).Leg.Strike, 5025);
  EXPECT_EQ(window_->Builder()->SendNote()->text(), "");
  // Closes the dialog without sending an order.
  dialog->reject();
}

}  // namespace
}  // namespace vc::app
