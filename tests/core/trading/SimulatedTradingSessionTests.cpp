/*
 * Checks the simulated session from the outside: futures for the answers, signals for what it
 * publishes. Orders are placed, quotes fill them, and each change shows up as a snapshot first and
 * execution reports after it. An event log attached to the session records both signals in one
 * list, so the tests can compare order as well as content. The last test drives one session from
 * two threads and rebuilds the final position from the reports.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/trading/OrderRefusedException.h"
#include "core/trading/PositionBook.h"
#include "core/trading/SimulatedTradingSession.h"

namespace vc::core {
namespace {

// The refusal text of a finished future, or "" when it did not fail with a refusal.
template <typename T>
std::string RefusalOf(QFuture<T> future) {
  // Waiting on a QFuture rethrows the exception stored in it. Other exception types are not caught
  // here and fail the calling test.
  try {
    future.waitForFinished();
  } catch (const OrderRefusedException& refusal) {
    return refusal.what();
  }
  return "";
}

// Everything a session raised, in order, as short texts.
class EventLog {
 public:
  // The connections have no context object, so the lambdas run directly on the emitting thread and
  // keep the order of emission. They capture this log by pointer, so it has to exist whenever the
  // session emits.
  explicit EventLog(SimulatedTradingSession& session) {
    QObject::connect(&session, &ITradingSession::SnapshotChanged,
                     [this, &session](const TradingSnapshot& snapshot) {
                       // Latest already holds it, and the re-entrant gate lets us read it here.
                       EXPECT_EQ(session.Latest(), snapshot);
                       snapshots.push_back(snapshot);
                       events.push_back("snapshot " + std::to_string(snapshot.PositionQuantity));
                     });
    QObject::connect(&session, &ITradingSession::ExecutionReported,
                     [this](const ExecutionReport& report) {
                       reports.push_back(report);
                       events.push_back("report " + report.ExecId);
                     });
  }

  std::vector<std::string> events;
  std::vector<TradingSnapshot> snapshots;
  std::vector<ExecutionReport> reports;
};

// Gives each test a fresh armed session with a limit of 50 per order. The log connects to the
// session in its constructor, so the session has to be declared first.
class SimulatedTradingSessionTest : public ::testing::Test {
 protected:
  SimulatedTradingSession session_{Instruments::Get("MES"), 50};
  EventLog log_{session_};
};

TEST_F(SimulatedTradingSessionTest, StartsArmedWithoutASnapshot) {
  EXPECT_TRUE(session_.Armed());
  EXPECT_TRUE(session_.IsSimulated());
  EXPECT_EQ(session_.Account(), "SIMULADO");
  EXPECT_EQ(session_.MaxQuantity(), 50);
  EXPECT_EQ(session_.TradeInstrument()->Symbol, "MES");
  EXPECT_EQ(session_.Latest(), std::nullopt);
  SimulatedTradingSession replay(Instruments::Get("MES"), 50, "Replay");
  EXPECT_EQ(replay.Account(), "Replay");
}

TEST_F(SimulatedTradingSessionTest, RefusesBeforeAnythingHappens) {
  const std::string disarmed = "Operativa desactivada";
  session_.SetArmedAsync(false).waitForFinished();
  // Quantity 0 would be refused when armed as well, and order 99 does not exist. Getting the
  // disarmed text for them shows that arming is checked before the arguments.
  EXPECT_EQ(RefusalOf(session_.PlaceAsync(Side::Buy, OrderKind::Limit, 100, 0, false, {})),
            disarmed);
  EXPECT_EQ(RefusalOf(session_.CancelAsync(99)), disarmed);
  EXPECT_EQ(RefusalOf(session_.ModifyAsync(99, 100)), disarmed);
  EXPECT_EQ(RefusalOf(session_.BreakEvenAsync(100, 100.25, 0)), disarmed);
  EXPECT_EQ(RefusalOf(session_.CloseAllAsync()), disarmed);

  session_.SetArmedAsync(true).waitForFinished();
  const std::string too_many = "Cantidad no permitida: el máximo por orden es 50";
  EXPECT_EQ(RefusalOf(session_.PlaceAsync(Side::Buy, OrderKind::Limit, 100, 0, false, {})),
            too_many);
  EXPECT_EQ(RefusalOf(session_.PlaceAsync(Side::Buy, OrderKind::Limit, 100, 51, false, {})),
            too_many);
  // This has to come before the valid order below, because an accepted placement publishes a
  // snapshot. The refusals so far must have left no trace.
  EXPECT_TRUE(log_.events.empty());
  EXPECT_EQ(session_.Latest(), std::nullopt);
  EXPECT_EQ(session_.PlaceAsync(Side::Buy, OrderKind::Limit, 100, 50, false, {}).result().Quantity,
            50);

  session_.DisposeAsync().waitForFinished();
  EXPECT_FALSE(session_.Armed());
}

TEST_F(SimulatedTradingSessionTest, TwoFillsOnOneQuoteGiveOneSnapshotThenReportsInPlacementOrder) {
  const QDateTime replay_time(QDate(2024, 3, 4), QTime(15, 30), QTimeZone(3600));
  // Reports take their time from this clock instead of the machine's, so a replay can stamp fills
  // with replay time.
  session_.SetClock([&] { return replay_time; });
  const Order entry =
      session_.PlaceAsync(Side::Buy, OrderKind::Limit, 100, 1, false, "strongob").result();
  const Order manual =
      session_.PlaceAsync(Side::Buy, OrderKind::Stop, 99.75, 2, false, {}).result();
  EXPECT_EQ(entry.OrderId, 1);
  EXPECT_EQ(manual.OrderId, 2);
  // The two placements have published snapshots of their own; clearing them leaves just what the
  // quotes cause.
  log_.events.clear();

  session_.OnQuote(99.75, std::nullopt);  // half a quote fills nothing and publishes nothing
  EXPECT_TRUE(log_.events.empty());
  session_.OnQuote(99.75, 100);

  // The ask of 100 reaches the buy limit at 100 and triggers the buy stop at 99.75. Both fills, 1
  // + 2 = 3, are in the single snapshot before either report goes out, so a listener handling the
  // first report already sees the final position.
  EXPECT_EQ(log_.events, (std::vector<std::string>{"snapshot 3", "report SIM-1", "report SIM-2"}));
  EXPECT_TRUE(log_.snapshots.back().Orders->empty());
  EXPECT_EQ(log_.reports[0],
            (ExecutionReport{Side::Buy, 1, 100, replay_time, "SIM-1", "strongob"}));
  EXPECT_EQ(log_.reports[1],
            (ExecutionReport{Side::Buy, 2, 100, replay_time, "SIM-2", std::nullopt}));
  // QDateTime equality compares the instant and not the zone, so the comparisons above would pass
  // with another offset. This checks that the clock's zone is kept.
  EXPECT_EQ(log_.reports[0].Time.offsetFromUtc(), 3600);
}

TEST_F(SimulatedTradingSessionTest, ExecutionNumbersStartAtOneInEverySession) {
  // With a counter shared between sessions, the second round would start at SIM-3.
  for (int round = 0; round < 2; ++round) {
    SimulatedTradingSession session(Instruments::Get("MES"), 50);
    EventLog log(session);
    session.PlaceAsync(Side::Sell, OrderKind::Market, 0, 1, false, {}).waitForFinished();
    session.OnQuote(100, 100.25);
    session.PlaceAsync(Side::Buy, OrderKind::Market, 0, 1, false, {}).waitForFinished();
    session.OnQuote(100, 100.25);
    ASSERT_EQ(log.reports.size(), 2u);
    EXPECT_EQ(log.reports[0].ExecId, "SIM-1");
    EXPECT_EQ(log.reports[1].ExecId, "SIM-2");
  }
}

TEST_F(SimulatedTradingSessionTest, PlaceCompletesWithACopyAndSnapshotsKeepTheirOwn) {
  const Order placed =
      session_.PlaceAsync(Side::Sell, OrderKind::Limit, 104.1, 1, false, {}).result();
  // The limit of 104.1 falls between the ticks 104.0 and 104.25 and is moved to the nearer one.
  EXPECT_EQ(placed.Price, 104.0);
  // The copied snapshot shares its order list through a pointer. A modification therefore has to
  // publish new orders instead of editing the old list, or this snapshot would show 105 as well.
  const TradingSnapshot before = *session_.Latest();
  session_.ModifyAsync(placed.OrderId, 105).waitForFinished();
  EXPECT_EQ(placed.Price, 104.0);
  EXPECT_EQ((*before.Orders)[0].Price, 104.0);
  EXPECT_EQ((*session_.Latest()->Orders)[0].Price, 105.0);
  EXPECT_NE(before, *session_.Latest());

  const size_t published = log_.snapshots.size();
  session_.ModifyAsync(77, 105).waitForFinished();  // not working: nothing changes
  session_.CancelAsync(77).waitForFinished();
  EXPECT_EQ(log_.snapshots.size(), published);
  session_.CancelAsync(placed.OrderId).waitForFinished();
  EXPECT_TRUE(session_.Latest()->Orders->empty());
}

TEST_F(SimulatedTradingSessionTest, CloseAllNeedsAQuoteOnlyWithAPosition) {
  session_.PlaceAsync(Side::Buy, OrderKind::Limit, 95, 1, false, {}).waitForFinished();
  // With no position there is nothing to price, so the close just removes the working orders.
  session_.CloseAllAsync().waitForFinished();  // flat, no quote at all
  EXPECT_TRUE(session_.Latest()->Orders->empty());

  session_.PlaceAsync(Side::Buy, OrderKind::Market, 0, 2, false, "strongob").waitForFinished();
  session_.OnQuote(99.75, 100);
  session_.PlaceAsync(Side::Sell, OrderKind::Limit, 104, 2, false, {}).waitForFinished();
  // The bid that a closing sell would use is there, yet one missing side is enough to refuse the
  // close. The full quote passed to OnQuote earlier does not stand in for it.
  session_.SetLastQuote(101, std::nullopt);
  const TradingSnapshot before = *session_.Latest();
  EXPECT_EQ(RefusalOf(session_.CloseAllAsync()), "Sin cotización: no se puede cerrar la posición");
  // The refusal comes before any order is cancelled, so the sell limit keeps working and the
  // position is not left without it.
  EXPECT_EQ(session_.Latest(), before);
  EXPECT_EQ(session_.Latest()->Orders->size(), 1u);

  session_.SetLastQuote(101, 101.25);
  log_.events.clear();
  session_.CloseAllAsync().waitForFinished();
  EXPECT_EQ(log_.events, (std::vector<std::string>{"snapshot 0", "report SIM-2"}));
  // Bought 2 at the ask of 100 and closed at the bid of 101: 2 * 1 = 2 points. The entry took
  // SIM-1, so the close is SIM-2.
  EXPECT_EQ(session_.Latest()->RealizedPoints, 2);
  EXPECT_TRUE(session_.Latest()->Orders->empty());
  const ExecutionReport& closing = log_.reports.back();
  EXPECT_EQ(closing.Side, Side::Sell);
  EXPECT_EQ(closing.Quantity, 2);
  EXPECT_EQ(closing.Price, 101);
  // The close belongs to no strategy, even though the entry it closes was placed with a key.
  EXPECT_EQ(closing.StrategyKey, std::nullopt);
}

TEST_F(SimulatedTradingSessionTest, AFedQuoteIsTheLastQuoteAndFillsAtOnce) {
  session_.PlaceAsync(Side::Buy, OrderKind::Market, 0, 1, false, {}).waitForFinished();
  session_.FeedQuote(100.25, 100.25);
  const SimulatedTradingSession::Quote fed{100.25, 100.25};
  EXPECT_EQ(session_.LastQuote(), fed);
  EXPECT_EQ(session_.Latest()->PositionQuantity, 1);
  // The first snapshot comes from placing the order and still shows a flat position; the quote
  // then causes the fill and its report.
  EXPECT_EQ(log_.events, (std::vector<std::string>{"snapshot 0", "snapshot 1", "report SIM-1"}));

  session_.OnQuote(101, 101.25);  // a plain quote leaves the last quote as it was
  EXPECT_EQ(session_.LastQuote(), fed);
}

TEST_F(SimulatedTradingSessionTest, BreakEvenPublishesOnlyWhenApplied) {
  EXPECT_EQ(session_.BreakEvenAsync(100, 100.25, 0).result(), BreakEvenResult::NoPosition);
  EXPECT_TRUE(log_.snapshots.empty());
  session_.PlaceAsync(Side::Buy, OrderKind::Market, 0, 1, false, {}).waitForFinished();
  session_.OnQuote(99.75, 100);
  const size_t published = log_.snapshots.size();
  EXPECT_EQ(session_.BreakEvenAsync(101, 101.25, 1).result(), BreakEvenResult::Applied);
  ASSERT_EQ(log_.snapshots.size(), published + 1);
  const Order& stop = log_.snapshots.back().Orders->at(0);
  EXPECT_TRUE(stop.IsProtective);
  // The entry filled at 100 and the last argument asks for one tick more, so the stop goes to 100
  // + 0.25. Repeating the same call finds that stop and publishes nothing.
  EXPECT_EQ(stop.Price, 100.25);
  EXPECT_EQ(session_.BreakEvenAsync(101, 101.25, 1).result(), BreakEvenResult::AlreadyProtected);
  EXPECT_EQ(log_.snapshots.size(), published + 1);
}

// Quotes from one thread, placements and cancellations from another: every fill is published and
// reported exactly once, and the reports add up to the final snapshot.
TEST(SimulatedTradingSessionThreadsTest, QuotesAndPlacementsFromTwoThreads) {
  SimulatedTradingSession session(Instruments::Get("MES"), 50);
  // Fills happen on the quote thread and, through closes, on the placing thread. The handlers run
  // on whichever thread caused them, so the list needs a lock and the counter is atomic.
  std::mutex mutex;
  std::vector<ExecutionReport> reports;
  std::atomic<int> snapshots{0};
  QObject::connect(&session, &ITradingSession::SnapshotChanged,
                   [&](const TradingSnapshot&) { snapshots.fetch_add(1); });
  QObject::connect(&session, &ITradingSession::ExecutionReported,
                   [&](const ExecutionReport& report) {
                     std::lock_guard lock(mutex);
                     reports.push_back(report);
                   });

  // A last quote from the start: a fill can come from OnQuote before its SetLastQuote, and a
  // close then refused for want of a quote would end the placing thread.
  session.SetLastQuote(100.0, 100.25);
  constexpr int kRounds = 400;
  std::atomic<bool> placing{true};
  std::thread quotes([&] {
    // Quotes keep coming while orders are placed and for ten more after the last one, so the
    // orders left at the end always meet a quote whatever the scheduling.
    for (int i = 0, after = 0; after < 10; ++i) {
      if (!placing.load()) ++after;
      // The quotes alternate between 100 / 100.25 and 101 / 101.25. A buy limit at 100.25 fills on
      // the first and a sell limit at 101 on the second, so ten quotes after the last placement
      // are enough for either side.
      const double bid = i % 2 == 0 ? 100.0 : 101.0;
      session.OnQuote(bid, bid + 0.25);
      session.SetLastQuote(bid, bid + 0.25);
    }
  });
  std::thread orders([&] {
    for (int i = 0; i < kRounds; ++i) {
      const Side side = i % 2 == 0 ? Side::Buy : Side::Sell;
      const double price = side == Side::Buy ? 100.25 : 101.0;
      const Order order =
          session
              .PlaceAsync(side, OrderKind::Limit, price, 1 + i % 3, false,
                          i % 4 == 0 ? std::optional<std::string>("s") : std::nullopt)
              .result();
      // A quote may have filled the order already. Cancelling an order that is no longer working
      // changes nothing, so both outcomes are fine here.
      if (i % 5 == 0) session.CancelAsync(order.OrderId).waitForFinished();
      if (i % 50 == 0) session.CloseAllAsync().waitForFinished();
      EXPECT_TRUE(session.Latest().has_value());
      std::this_thread::yield();  // let the quote thread in between placements
    }
    // Lets the quote loop start counting its last ten quotes; without it that thread would never
    // end.
    placing.store(false);
  });
  orders.join();
  quotes.join();

  // Replay the reports in execution order: they must build the published position.
  std::sort(reports.begin(), reports.end(), [](const ExecutionReport& a, const ExecutionReport& b) {
    // Reports from two threads can reach the list out of order, so they are sorted by the number
    // after "SIM-". It is compared as a number, because as text SIM-10 would come before SIM-2.
    return std::stoi(a.ExecId.substr(4)) < std::stoi(b.ExecId.substr(4));
  });
  ASSERT_FALSE(reports.empty());
  PositionBook book;
  for (size_t i = 0; i < reports.size(); ++i) {
    // After sorting, the numbers must run from 1 without a gap or a repeat, which shows that no
    // report was lost or sent twice.
    EXPECT_EQ(reports[i].ExecId, "SIM-" + std::to_string(i + 1));
    book.Apply(reports[i].Side, reports[i].Quantity, reports[i].Price);
  }
  const TradingSnapshot latest = *session.Latest();
  EXPECT_EQ(book.Position, latest.PositionQuantity);
  EXPECT_DOUBLE_EQ(book.AveragePrice, latest.AveragePrice);
  EXPECT_DOUBLE_EQ(book.RealizedPoints, latest.RealizedPoints);
  // Each accepted placement publishes at least one snapshot, so the count cannot be below the
  // number of rounds. Fills, cancellations and closes add a number that depends on scheduling.
  EXPECT_GE(snapshots.load(), kRounds);
}

}  // namespace
}  // namespace vc::core
