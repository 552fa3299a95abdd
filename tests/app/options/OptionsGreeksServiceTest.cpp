/*
 * Runs the options feed service against a fake gateway and checks its status text, positions and
 * feed through connecting, closing and replacing. The service needs both a wanted window and a
 * connected IBKR session; it then opens a second client of its own, whose messages the tests send
 * by hand. Changes reach the service through the event loop, so most checks wait for a status or a
 * position first. Teardown goes from the service to the connection and then to the thread pool,
 * before the fake gateway is destroyed.
 */
#include <gtest/gtest.h>

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/options/OptionsGreeksService.h"
#include "support/CapturedLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/Polling.h"
#include "support/TwsMessages.h"
#include "support/TwsOptionPositions.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using ibkr::TwsConnectionSettings;
using ibkr::TwsConnectionState;
using test::TwsMessages;
using test::TwsOptionPositions;
using test::TwsRequest;

constexpr int kMainClient = 1230;
// The main client id plus 3, 1230 + 3 = 1233. Both constants must move together, or the helpers
// below would look for the feed under the wrong client.
constexpr int kFeedClient = 1233;

class OptionsGreeksServiceTest : public testing::Test {
 protected:
  OptionsGreeksServiceTest() {
    service_ = std::make_unique<OptionsGreeksService>(connection_, 20ms);
    // Records the status at the moment of each signal, so a text that is soon replaced still
    // leaves a trace for a test to find.
    QObject::connect(service_.get(), &OptionsGreeksService::Changed,
                     [this] { statuses_.push_back(service_->Status()); });
  }

  ~OptionsGreeksServiceTest() override {
    // The service was built on the connection, so it has to go first.
    service_.reset();
    connection_.Dispose();
    // The feeds are let go of on the pool.
    QThreadPool::globalInstance()->waitForDone();
  }

  // A failed assertion here ends only this helper, not the calling test. An empty result means
  // success; otherwise it holds the error text.
  void ConnectIbkr() {
    QFuture<std::optional<std::string>> connected = connection_.ConnectAsync(
        TwsConnectionSettings{"127.0.0.1", tws_.Port(), kMainClient, "", "CME"});
    ASSERT_TRUE(test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
  }

  // Evaluating right away makes the status current on return, without waiting for the event loop.
  void Want(bool wanted) {
    service_->SetWanted(wanted);
    service_->Evaluate();
  }

  bool WaitForStatus(const std::string& status) {
    return test::RunEventsUntil([&] { return service_->Status() == status; });
  }
  // Asks the gateway's side, which can lag behind the service: Feed() may already be null while
  // the client is still connected.
  bool FeedConnected() const {
    const std::vector<int> ids = tws_.ConnectedClientIds();
    return std::find(ids.begin(), ids.end(), kFeedClient) != ids.end();
  }
  std::vector<TwsRequest> FeedRequests(int id) const {
    std::vector<TwsRequest> found;
    for (TwsRequest& request : tws_.RequestsOfClient(kFeedClient)) {
      if (request.Id == id) found.push_back(std::move(request));
    }
    return found;
  }

  test::CapturedLog log_;
  test::FakeTws tws_;
  TwsOptionPositions account_{tws_};
  IbkrConnection connection_{std::nullopt};
  std::unique_ptr<OptionsGreeksService> service_;
  std::vector<std::string> statuses_;
};

TEST_F(OptionsGreeksServiceTest, WaitsForIbkrThenReadsPositionsOnItsOwnClient) {
  // Keeps the gateway from ending the position list by itself, so the reading status lasts until
  // the end is sent by hand.
  account_.SetListEnds(false);
  Want(true);
  EXPECT_EQ(statuses_, std::vector<std::string>{OptionsGreeksService::IdleText}) << "told at once";
  EXPECT_FALSE(service_->Feed());

  // Connecting is enough: the connection's change starts the feed, as the saved client id + 3.
  ConnectIbkr();
  // The request must have arrived before the end of the list is sent, or there would be no reading
  // state to check.
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return !FeedRequests(TwsOptionPositions::kReqPositions).empty(); }));
  EXPECT_TRUE(FeedConnected());
  EXPECT_EQ(service_->Status(), OptionsGreeksService::ReadingText);

  tws_.SendTo(kFeedClient, TwsMessages::PositionEnd());
  ASSERT_TRUE(WaitForStatus(OptionsGreeksService::NoPositionsText));
  EXPECT_TRUE(service_->Positions().empty());

  // Closing the window stops the feed with the empty text.
  Want(false);
  EXPECT_EQ(service_->Status(), "");
  EXPECT_FALSE(service_->Feed());
  // The socket closes after the service has let go of the feed, hence a wait and not a plain
  // check.
  ASSERT_TRUE(test::RunEventsUntil([&] { return !FeedConnected(); }));
}

TEST_F(OptionsGreeksServiceTest, AMissingSubscriptionShowsOnlyWhilePositionsExist) {
  account_.Add(TwsOptionPositions::Option(601, "SPX", "20260320", 5000, "C"), "1");
  ConnectIbkr();
  Want(true);
  // Waits for the position together with an empty status, so the error sent next starts from a
  // normal reading state.
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return service_->Positions().size() == 1 && service_->Status().empty(); }));

  tws_.SendTo(kFeedClient,
              TwsMessages::Error(710000002, 354, "Requested market data is not subscribed"));
  // The text shows at the next publication of positions.
  tws_.SendTo(kFeedClient, account_.PositionOf(601, "2"));
  ASSERT_TRUE(WaitForStatus(OptionsGreeksService::NoSubscriptionText));
  EXPECT_EQ(service_->Positions()[0].Quantity, 2);

  // A quantity of 0 takes the position off the list. With none left, the missing subscription no
  // longer matters and the text for no positions replaces it.
  tws_.SendTo(kFeedClient, account_.PositionOf(601, "0"));
  ASSERT_TRUE(WaitForStatus(OptionsGreeksService::NoPositionsText));
  EXPECT_TRUE(service_->Positions().empty());
}

TEST_F(OptionsGreeksServiceTest, TheGatewayClosingTheFeedStopsIt) {
  account_.Add(TwsOptionPositions::Option(601, "SPX", "20260320", 5000, "C"), "1");
  ConnectIbkr();
  Want(true);
  ASSERT_TRUE(test::RunEventsUntil([&] { return service_->Positions().size() == 1; }));

  tws_.CloseClient(kFeedClient);
  // Unlike closing the window, which empties the text, a close by the gateway leaves its reason on
  // show while the positions and the feed are dropped.
  ASSERT_TRUE(WaitForStatus(OptionsGreeksService::FeedClosedText));
  EXPECT_TRUE(service_->Positions().empty());
  EXPECT_FALSE(service_->Feed());
}

TEST_F(OptionsGreeksServiceTest, ALateEndOfAReplacedFeedLeavesTheNewFeedRunning) {
  ConnectIbkr();
  Want(true);
  ASSERT_TRUE(WaitForStatus(OptionsGreeksService::NoPositionsText));
  // Holding the first feed keeps its address from being reused, so comparing the two pointers
  // below is meaningful.
  const std::shared_ptr<ibkr::TwsOptionsFeed> first = service_->Feed();
  // Connected after the service's handler, so it runs once the service has posted its stop.
  std::atomic<bool> ended{false};
  QObject::connect(
      first.get(), &ibkr::TwsOptionsFeed::StateChanged, first.get(),
      [&](TwsConnectionState state) {
        if (state == TwsConnectionState::Disconnected) ended = true;
      },
      Qt::DirectConnection);

  tws_.CloseClient(kFeedClient);
  // This wait must not process the test thread's events, or the posted stop would run now and the
  // late case would never arise.
  ASSERT_TRUE(test::Eventually([&] { return ended.load(); }));
  // Before the posted stop runs, IBKR drops and comes back, and the feed is replaced.
  connection_.Disconnect();
  // Called directly so that the service drops the first feed without returning to the event loop.
  service_->Evaluate();
  EXPECT_EQ(service_->Status(), OptionsGreeksService::IdleText);
  ConnectIbkr();
  service_->Evaluate();
  const std::shared_ptr<ibkr::TwsOptionsFeed> second = service_->Feed();
  ASSERT_TRUE(second);
  ASSERT_NE(second, first);

  // Waiting here runs the event loop, which gives the late stop its chance to arrive. The second
  // feed must still be in place, and the closed text must not have appeared even briefly.
  ASSERT_TRUE(WaitForStatus(OptionsGreeksService::NoPositionsText));
  EXPECT_EQ(service_->Feed(), second);
  EXPECT_EQ(std::count(statuses_.begin(), statuses_.end(), OptionsGreeksService::FeedClosedText),
            0);
}

}  // namespace
}  // namespace vc::app
