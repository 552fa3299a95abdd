/*
 * Lets router tests run without a broker: a fake gateway stores what the router sends, and a
 * fixture builds the router around it with a clock the test controls. Commands flow from the test
 * through the router into the gateway's vectors, while the router's answers come back as snapshots
 * and log lines that helpers turn into short comparable texts. Broker events are simulated by
 * passing the built open orders and fills to the router's callbacks. Rejection and execution
 * recording start only once a test connects those sinks.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <chrono>
#include <string>
#include <vector>

#include "core/trading/IIbGateway.h"
#include "core/trading/IbOrderRouter.h"
#include "core/trading/OrderRefusedException.h"
#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "support/LogFileReader.h"

namespace vc::core {

// The gateway's order port, recording every call; without a connection every call fails as the
// gateway's does.
class RecordingIbGateway : public IIbGateway {
 public:
  // The connection check comes first, so a failed call uses up no id.
  int32_t NextOrderId() override {
    Check();
    return next_order_id++;
  }
  // A ticket that fails the connection check is never recorded, so the vector holds just what got
  // through. Changes to an existing order also arrive here as another ticket.
  void PlaceOrder(const IbOrderTicket& ticket) override {
    Check();
    placed.push_back(ticket);
  }
  void CancelOrder(int32_t order_id) override {
    Check();
    cancelled.push_back(order_id);
  }
  void RequestAllOpenOrders() override {
    Check();
    ++open_order_requests;
  }
  void RequestExecutions() override {
    Check();
    ++execution_requests;
  }

  // Tests clear this flag to make later gateway calls throw.
  bool connected = true;
  // The first order a test places is therefore #100, the next #101; expected texts and ids depend
  // on it.
  int32_t next_order_id = 100;
  std::vector<IbOrderTicket> placed;
  std::vector<int32_t> cancelled;
  int open_order_requests = 0;
  int execution_requests = 0;

 private:
  void Check() const {
    if (!connected) throw InvalidOperationError("Sin conexión con el IB Gateway");
  }
};

// A router for MES (contract 495512563, tick 0.25, point value 5, at most 5 per order) of
// account DU123456 on client id 17, with a hand-moved clock, its run log in a temporary folder
// and everything it publishes, reports and rejects recorded.
class IbOrderRouterTest : public testing::Test {
 protected:
  static constexpr int32_t kConId = 495512563;

  // The body runs after the members are built, so log_dir_ already exists when the log path is
  // formed.
  IbOrderRouterTest() { log_file_ = AppLog::Configure(log_dir_.filePath("logs").toStdString()); }
  // A destructor body runs before the members are destroyed, so the log is shut down while its
  // temporary folder still exists.
  ~IbOrderRouterTest() override { AppLog::Shutdown(); }

  static IbRouterSetup MesSetup() {
    return IbRouterSetup{.Account = "DU123456",
                         .ClientId = 17,
                         .ConId = kConId,
                         .PointValue = 5,
                         .TickSize = 0.25,
                         .MaxQuantity = 5,
                         .Symbol = "MES",
                         .Exchange = "CME"};
  }

  // The price lands in LmtPrice for "LMT" and in AuxPrice for other types, the trigger price of a
  // stop. Client id and account match MesSetup, so a test that needs a foreign order must
  // overwrite them.
  static IbOpenOrder Open(int32_t id, std::string action, std::string type, int32_t quantity,
                          double price, std::string reference = "KVX") {
    // The type is copied, not moved like its neighbours, because it is read again below to choose
    // the price field.
    IbOpenOrder order{.OrderId = id,
                      .ConId = kConId,
                      .Action = std::move(action),
                      .OrderType = type,
                      .TotalQuantity = quantity,
                      .OrderRef = std::move(reference),
                      .Status = "Submitted",
                      .ClientId = 17,
                      .Account = "DU123456"};
    (type == "LMT" ? order.LmtPrice : order.AuxPrice) = price;
    return order;
  }

  // The seconds are added to a fixed instant, so they alone set the order of fills in time.
  static IbExecution Fill(std::string exec_id, std::string side, int32_t shares, double price,
                          int seconds) {
    return IbExecution{
        .ExecId = std::move(exec_id),
        .OrderId = 100,
        .ConId = kConId,
        .Side = std::move(side),
        .Shares = shares,
        .Price = price,
        .Time = QDateTime::fromSecsSinceEpoch(1700000000 + seconds, QTimeZone::utc()),
        .OrderRef = "KVX:scalp",
        .Account = "DU123456"};
  }

  // The refusal text of a command, or "" when it was not refused.
  template <typename Command>
  static std::string RefusalOf(Command command) {
    // Only refusals are turned into text. Another exception type passes through and fails the test
    // instead of looking like a refusal.
    try {
      command();
    } catch (const OrderRefusedException& refusal) {
      return refusal.what();
    }
    return "";
  }

  // Needs at least one published snapshot, since back() on an empty vector is undefined.
  const TradingSnapshot& Last() const { return snapshots_.back(); }
  // "#7 Sell Stop 2 @ 5000" for each order of the last snapshot, then " protective",
  // " external" and " :key" when they apply.
  std::vector<std::string> LastOrders() const {
    std::vector<std::string> texts;
    for (const Order& order : *Last().Orders) {
      std::string text = "#" + std::to_string(order.OrderId) + " " +
                         std::string(ToString(order.Side)) + " " +
                         std::string(ToString(order.Kind)) + " " + std::to_string(order.Quantity) +
                         " @ " + NumberFormat::General(order.Price);
      if (order.IsProtective) text += " protective";
      if (order.External) text += " external";
      if (order.StrategyKey) text += " :" + *order.StrategyKey;
      texts.push_back(text);
    }
    return texts;
  }
  std::vector<std::string> LogLines() const { return test::ReadLogLines(log_file_); }
  int LogCount(const std::string& text) const { return test::CountLinesWith(LogLines(), text); }

  // The router reads now_ through a lambda, so a step is visible at its next clock reading; no
  // test has to sleep.
  void Advance(std::chrono::milliseconds step) { now_ += step; }
  std::string StampNow() const { return std::to_string(now_.time_since_epoch().count()); }

  QTemporaryDir log_dir_;
  std::string log_file_;
  RecordingIbGateway gateway_;
  IbOrderRouter::TimePoint now_{std::chrono::hours(5)};
  std::vector<TradingSnapshot> snapshots_;
  std::vector<ExecutionReport> reports_;
  std::vector<std::string> rejections_;
  // Declared last because members are built in declaration order: the router keeps working with
  // gateway_, now_ and snapshots_, so they must exist before it and outlive it.
  IbOrderRouter router_{gateway_, MesSetup(),
                        [this](const TradingSnapshot& snapshot) { snapshots_.push_back(snapshot); },
                        [this] { return now_; }};
};

}  // namespace vc::core
