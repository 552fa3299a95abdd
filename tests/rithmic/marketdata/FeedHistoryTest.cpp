/*
 * Exercises the loading of a feed's history against the fake gateway: which replays are asked for
 * and in what order, how cached bars shorten them, and what happens when one fails. Each test sets
 * up a feed with a fixed clock, starts it, and compares the requests received with the candles
 * delivered to the main and side histories. A side history is loaded after the main one, so its
 * request or its candles show that the main loading is over.
 */
#include <QTemporaryDir>

#include "FeedFixture.h"
#include "rithmic/proto/request_time_bar_replay.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "storage/HistoryCache.h"

namespace vc::rithmic::test {
namespace {

constexpr double kDay = 86400;
constexpr double kHour = 3600;
constexpr double kMidnight = 1'710'201'600;        // 2024-03-12 00:00 UTC
constexpr double kNow = kMidnight + 12.5 * kHour;  // 12:30

// The marker is the end of the bar, so the candle opens one timeframe earlier.
std::shared_ptr<rti::ResponseTimeBarReplay> Bar(double marker, double close) {
  auto bar = std::make_shared<rti::ResponseTimeBarReplay>();
  bar->set_template_id(203);
  bar->set_marker(static_cast<int>(marker));
  bar->set_open_price(close - 1);
  bar->set_high_price(close + 1);
  bar->set_low_price(close - 2);
  bar->set_close_price(close);
  bar->set_volume(10);
  return bar;
}

// The row that ends a replay carries response codes but neither marker nor open price, so it
// yields no candle. The code "0" means success; other codes make the replay fail.
std::shared_ptr<rti::ResponseTimeBarReplay> Closing(std::vector<std::string> codes = {"0"}) {
  auto closing = std::make_shared<rti::ResponseTimeBarReplay>();
  closing->set_template_id(203);
  for (const std::string& code : codes) closing->add_rp_code(code);
  return closing;
}

const rti::RequestTimeBarReplay& ReplayOf(const FakeRithmicReceived& received) {
  return dynamic_cast<const rti::RequestTimeBarReplay&>(*received.Message);
}

// Feeds on a fixed clock whose replays the gateway answers with no bars unless a test says
// otherwise.
class FeedHistoryTest : public FeedTest {
 protected:
  // A test that registers its own handler for 202 replaces this one.
  FeedHistoryTest() {
    fake_.OnRequest(
        202, [](const FakeRithmicReceived&) { return std::vector<FakeRithmic::Reply>{Closing()}; });
  }

  // Setting the clock here keeps Feed from putting in its own default, so the expected start and
  // end of a replay can be computed from kNow.
  RithmicMarketData::Setup History(const core::Timeframe& timeframe, int days) {
    RithmicMarketData::Setup setup;
    setup.Now = [] { return kNow; };
    setup.Timeframe = &timeframe;
    setup.HistoryDays = days;
    setup.OnHistory = [this](std::vector<core::FootprintCandle> candles) {
      main_.Add(std::move(candles));
    };
    return setup;
  }

  // A one-day M1 side history, whose request marks the end of the main one's.
  RithmicSideHistory SideMinutes() {
    return {&core::Timeframes::M1,
            [this](std::vector<core::FootprintCandle> candles) { side_.Add(std::move(candles)); },
            1};
  }

  Gathered<std::vector<core::FootprintCandle>> main_;
  Gathered<std::vector<core::FootprintCandle>> side_;
};

// M5 over 5 days is asked for twice, first 1 day and then all 5, so that recent bars arrive early.
// D1 over 100 days and H1 over 9 days go out as a single request at full depth.
TEST_F(FeedHistoryTest, AQuickDepthComesFirstWhenItIsShorterThanTheDepth) {
  struct Case {
    const core::Timeframe* timeframe;
    int days;
    int bar_type;
    int period;
    std::vector<int> asked_days;
  };
  const std::vector<Case> cases = {
      {&core::Timeframes::M5, 5, 2, 5, {1, 5}},
      {&core::Timeframes::D1, 100, 3, 1, {100}},
      {&core::Timeframes::H1, 9, 2, 60, {9}},
  };
  for (const Case& c : cases) {
    // The fake keeps the requests of earlier rounds, so each round counts from here.
    const size_t before = fake_.ReceivedWithTemplate(202).size();
    RithmicMarketData::Setup setup = History(*c.timeframe, c.days);
    setup.SideHistories = {SideMinutes()};
    auto feed = Feed(std::move(setup));
    ASSERT_EQ(FailureOf(feed->StartAsync()), "");
    // The second argument skips that many requests, so this waits for the one after the expected
    // main replays, which is the side history's. The exact count below then proves that no extra
    // main replay was sent.
    ASSERT_TRUE(fake_.WaitForReceived(202, before + c.asked_days.size())) << c.timeframe->Code;

    const auto requests = fake_.ReceivedWithTemplate(202);
    ASSERT_EQ(requests.size(), before + c.asked_days.size() + 1) << c.timeframe->Code;
    for (size_t i = 0; i < c.asked_days.size(); ++i) {
      const rti::RequestTimeBarReplay& request = ReplayOf(requests[before + i]);
      EXPECT_EQ(requests[before + i].Plant, kHistoryPlant);
      EXPECT_EQ(request.symbol(), "ESZ6");
      EXPECT_EQ(request.exchange(), "CME");
      EXPECT_EQ(request.bar_type(), c.bar_type);
      EXPECT_EQ(request.bar_type_period(), c.period);
      EXPECT_EQ(request.start_index(), kNow - c.asked_days[i] * kDay) << c.timeframe->Code;
      EXPECT_EQ(request.finish_index(), kNow);
      EXPECT_EQ(request.direction(), 1);
      EXPECT_EQ(request.time_order(), 1);
      EXPECT_FALSE(request.has_user_max_count());
      EXPECT_FALSE(request.has_resume_bars());
    }
    const rti::RequestTimeBarReplay& side = ReplayOf(requests.back());
    EXPECT_EQ(side.bar_type_period(), 1);
    EXPECT_EQ(side.start_index(), kNow - kDay);
    // Disposing of the feed within the round keeps it from adding requests to the next round's
    // count.
    ASSERT_EQ(FailureOf(feed->DisposeAsync()), "");
  }
}

// The newest cached bar opens at 10:00 and the replay starts at 08:00, two bars earlier, so the
// latest cached bars are fetched again. Where both sources have a bar the downloaded one wins:
// hours 0 to 7 keep closes of 100 to 107, and hours 8 to 12 get 208 to 212.
TEST_F(FeedHistoryTest, CachedBarsNarrowTheReplayAndAreMergedWithIt) {
  QTemporaryDir folder;
  auto cache =
      std::make_shared<storage::HistoryCache>(folder.filePath("history.sqlite").toStdString());
  std::vector<core::FootprintCandle> cached;
  for (int hour = 0; hour <= 10; ++hour) {
    cached.emplace_back(kMidnight + hour * kHour, 99 + hour, 101 + hour, 98 + hour, 100 + hour,
                        0.25);
  }
  ASSERT_EQ(cache->Store("ES", "ESZ6", core::Timeframes::H1, cached, kNow - 10 * kDay, kNow), 11);
  fake_.OnRequest(202, [](const FakeRithmicReceived&) {
    std::vector<FakeRithmic::Reply> answers;
    // The bar of hour 12 ends at 13:00, after the clock's 12:30, so it is still forming.
    for (int hour = 8; hour <= 12; ++hour)
      answers.push_back(Bar(kMidnight + (hour + 1) * kHour, 200 + hour));
    answers.push_back(Closing());
    return answers;
  });

  RithmicMarketData::Setup setup = History(core::Timeframes::H1, 9);
  setup.Cache = cache;
  auto feed = Feed(std::move(setup));
  ASSERT_EQ(FailureOf(feed->StartAsync()), "");
  ASSERT_TRUE(main_.WaitForCount(1));

  const auto request = fake_.WaitForReceived(202);
  ASSERT_TRUE(request);
  EXPECT_EQ(ReplayOf(*request).start_index(), kMidnight + 8 * kHour);
  const std::vector<core::FootprintCandle> delivered = main_.Values().front();
  ASSERT_EQ(delivered.size(), 13U);
  for (int hour = 0; hour <= 12; ++hour) {
    EXPECT_EQ(delivered[hour].OpenTime, kMidnight + hour * kHour);
    EXPECT_EQ(delivered[hour].Close, hour < 8 ? 100 + hour : 200 + hour) << hour;
  }
  // The downloaded bars that had closed went into the cache.
  EXPECT_TRUE(Eventually([&] {
    // Hours 8 to 11 make the four stored bars. The one still forming was delivered but must stay
    // out of the cache, where its unfinished prices would pass for final ones. The wait is needed
    // because storing may end after the delivery.
    const auto stored = cache->Load("ES", "ESZ6", "H1", kMidnight + 8 * kHour, 0.25);
    return stored.size() == 4 && stored.front().Close == 208;
  }));
  EXPECT_EQ(fake_.ReceivedWithTemplate(202).size(), 1U);
}

// After the 1-day replay is refused, the 5-day one is not attempted and loading goes on with the
// side history. The main callback is not called at all, not even with an empty list.
TEST_F(FeedHistoryTest, AFailedQuickDepthIsReportedOnceAndLoadingMovesOn) {
  fake_.OnRequest(202, [](const FakeRithmicReceived& received) {
    // Only the main history asks for 5-minute bars, so the period tells the two apart.
    if (ReplayOf(received).bar_type_period() == 5) {
      return std::vector<FakeRithmic::Reply>{Closing({"5", "sin datos"})};
    }
    return std::vector<FakeRithmic::Reply>{Bar(kNow - 60, 5000), Closing()};
  });
  RithmicMarketData::Setup setup = History(core::Timeframes::M5, 5);
  setup.SideHistories = {SideMinutes()};
  auto feed = Feed(std::move(setup));
  ASSERT_EQ(FailureOf(feed->StartAsync()), "");
  ASSERT_TRUE(side_.WaitForCount(1));

  EXPECT_EQ(failures_.Values(),
            std::vector<std::string>{"Histórico M5 no disponible: Rithmic devolvio un error: 5 | "
                                     "sin datos"});
  // The lookup finds nothing when two lines match, so this also checks that the warning was logged
  // just once.
  const auto warning = LogLineEndingWith(
      "] Histórico M5 de Rithmic no disponible: Rithmic devolvio un error: 5 | sin datos");
  ASSERT_TRUE(warning);
  EXPECT_NE(warning->find(" WARNING  ["), std::string::npos) << *warning;
  const auto requests = fake_.ReceivedWithTemplate(202);
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(ReplayOf(requests[0]).start_index(), kNow - kDay);
  EXPECT_EQ(ReplayOf(requests[1]).bar_type_period(), 1);
  EXPECT_EQ(main_.Count(), 0U);
  ASSERT_EQ(side_.Values().front().size(), 1U);
  // The marker is 12:29:00, and the second before it lies in the minute that opens at 12:28, two
  // minutes before the clock.
  EXPECT_EQ(side_.Values().front().front().OpenTime, kNow - 2 * 60);
}

}  // namespace
}  // namespace vc::rithmic::test
