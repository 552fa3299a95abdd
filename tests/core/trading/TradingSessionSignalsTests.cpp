/*
 * Checks the contract of ITradingSession with a minimal implementation whose methods return fixed
 * answers or finished futures. One test connects each signal through Qt's event queue and compares
 * what arrives with what was sent. The other shows that a refused order reaches the caller as an
 * exception kept in the future, not as one thrown by the call itself.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <stdexcept>

#include "core/trading/ITradingSession.h"
#include "core/trading/SessionFutures.h"

namespace vc::core {
namespace {

// The least session that can raise every signal of the contract.
class SignalOnlySession : public ITradingSession {
 public:
  bool IsSimulated() const override { return true; }
  SessionKind Kind() const override { return SessionKind::Paper; }
  std::string Account() const override { return "X"; }
  InstrumentPtr TradeInstrument() const override { return nullptr; }
  int32_t MaxQuantity() const override { return 1; }
  bool Armed() const override { return false; }
  std::optional<TradingSnapshot> Latest() const override { return std::nullopt; }
  QFuture<void> SetArmedAsync(bool) override { return CompletedFuture(); }
  QFuture<Order> PlaceAsync(Side, OrderKind, double, int32_t, bool,
                            std::optional<std::string>) override {
    // Refuses whatever the arguments are, so the test below can use any order.
    return RefusedFuture<Order>("Operativa desactivada");
  }
  QFuture<void> CancelAsync(int32_t) override { return CompletedFuture(); }
  QFuture<void> ModifyAsync(int32_t, double) override { return CompletedFuture(); }
  QFuture<BreakEvenResult> BreakEvenAsync(std::optional<double>, std::optional<double>,
                                          int32_t) override {
    return CompletedFuture(BreakEvenResult::NoPosition);
  }
  QFuture<void> CloseAllAsync() override { return CompletedFuture(); }
  QFuture<void> DisposeAsync() override { return CompletedFuture(); }
};

TEST(TradingSessionContractTest, EverySignalCrossesAQueuedConnection) {
  SignalOnlySession session;
  std::optional<TradingSnapshot> snapshot;
  std::optional<ExecutionReport> report;
  std::string fault;
  std::string rejection;
  // The connections are bound to this object's lifetime. It is declared after the variables that
  // the lambdas capture, so it is destroyed before them and no handler can run on a dead variable.
  QObject receiver;
  QObject::connect(
      &session, &ITradingSession::SnapshotChanged, &receiver,
      [&](const TradingSnapshot& s) { snapshot = s; }, Qt::QueuedConnection);
  QObject::connect(
      &session, &ITradingSession::ExecutionReported, &receiver,
      [&](const ExecutionReport& r) { report = r; }, Qt::QueuedConnection);
  QObject::connect(
      &session, &ITradingSession::Faulted, &receiver,
      [&](const std::exception_ptr& error) {
        // An exception_ptr can't be inspected directly; rethrowing it is the way to read its
        // message.
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          fault = e.what();
        }
      },
      Qt::QueuedConnection);
  QObject::connect(
      &session, &ITradingSession::OrderRejected, &receiver,
      [&](const std::string& text) { rejection = text; }, Qt::QueuedConnection);

  const TradingSnapshot sent{-1, 50, 2, EmptyOrderList()};
  const ExecutionReport sent_report{Side::Sell, 1,         50, QDateTime::currentDateTimeUtc(),
                                    "SIM-1",    "strongob"};
  // A queued connection copies the arguments into an event, which works only for types known to
  // Qt's meta-type system. An argument type that can't be queued would leave its variable unset.
  emit session.SnapshotChanged(sent);
  emit session.ExecutionReported(sent_report);
  emit session.Faulted(std::make_exception_ptr(std::runtime_error("caído")));
  emit session.OrderRejected("Orden rechazada");
  EXPECT_FALSE(snapshot.has_value());  // nothing arrives before the event loop runs
  // Delivers the queued calls on this thread. Without it the variables below would still be empty.
  QCoreApplication::processEvents();

  EXPECT_EQ(snapshot, sent);
  EXPECT_EQ(report, sent_report);
  EXPECT_EQ(fault, "caído");
  EXPECT_EQ(rejection, "Orden rechazada");
}

TEST(TradingSessionContractTest, RefusalFailsTheFutureWithItsText) {
  SignalOnlySession session;
  QFuture<Order> future = session.PlaceAsync(Side::Buy, OrderKind::Market, 0, 1, false, {});
  // Must hold before waiting: on an unfinished future, waitForFinished would block the test run
  // instead of failing it.
  ASSERT_TRUE(future.isFinished());
  try {
    // Rethrows the exception stored in the future, so reaching the next line means that the
    // refusal was lost.
    future.waitForFinished();
    FAIL() << "the refusal must fail the future";
  } catch (const OrderRefusedException& refusal) {
    EXPECT_STREQ(refusal.what(), "Operativa desactivada");
  }
}

}  // namespace
}  // namespace vc::core
