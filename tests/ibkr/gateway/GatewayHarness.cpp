/*
 * Turns what a TwsGateway emits into lines of text that a test can wait for and compare. Signals
 * go to Events, and order callbacks go through the dispatcher and the RecordingRouter to Routers.
 * The constructor connects all this before a test can call Connect, so the first state change is
 * already recorded. The lines may be added on the gateway's threads while the test waits on its
 * own, and LineLog's mutex and condition variable join the two.
 */
#include "GatewayHarness.h"

#include <QTimeZone>

#include "core/trading/IbExecution.h"
#include "core/trading/IbOpenOrder.h"
#include "core/util/AppLog.h"
#include "core/util/NumberFormat.h"
#include "support/LogFileReader.h"
#include "support/TwsMessages.h"

namespace vc::test {

using core::NumberFormat::General;
using ibkr::TwsConnectionState;
using ibkr::TwsGateway;

namespace {

std::string StateName(TwsConnectionState state) {
  switch (state) {
    case TwsConnectionState::Disconnected:
      return "Disconnected";
    case TwsConnectionState::Connecting:
      return "Connecting";
    case TwsConnectionState::Connected:
      return "Connected";
  }
  // Reached for a value outside the named states. Without a default case, the compiler can warn
  // when a new state is not handled above.
  return "?";
}

}  // namespace

void LineLog::Add(std::string line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  // Notified after the lock is released, so a woken waiter does not run straight into a held
  // mutex.
  changed_.notify_all();
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on adding.
std::vector<std::string> LineLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LineLog::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> matching;
  for (const std::string& line : Lines()) {
    // rfind with position 0 tries a match at the start alone, so this tests for a prefix without
    // searching the rest of the line.
    if (line.rfind(prefix, 0) == 0) matching.push_back(line);
  }
  return matching;
}

// The whole log is searched, first before any waiting, so a line that came earlier counts too. To
// await a repeat of the same text, use WaitForPrefix with a higher count.
bool LineLog::WaitFor(const std::string& line) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, FakeTws::kWaitBound, [&] {
    for (const std::string& seen : lines_) {
      if (seen == line) return true;
    }
    return false;
  });
}

// Counts matches since the log began, not since the call: with count 2, one earlier line and one
// new line are enough.
bool LineLog::WaitForPrefix(const std::string& prefix, size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, FakeTws::kWaitBound, [&] {
    size_t found = 0;
    for (const std::string& seen : lines_) {
      if (seen.rfind(prefix, 0) == 0) ++found;
    }
    return found >= count;
  });
}

void RecordingRouter::OnPosition(const std::string& account, int32_t con_id, int32_t quantity,
                                 double average_cost) {
  log_.Add("OnPosition " + account + " " + std::to_string(con_id) + " " + std::to_string(quantity) +
           " " + General(average_cost));
}

void RecordingRouter::OnOpenOrder(const core::IbOpenOrder& order) {
  log_.Add("OnOpenOrder " + ToString(order));
}

void RecordingRouter::OnOpenOrderEnd() { log_.Add("OnOpenOrderEnd"); }

void RecordingRouter::OnOrderStatus(int32_t order_id, const std::string& status, double filled) {
  log_.Add("OnOrderStatus " + std::to_string(order_id) + " " + status + " " + General(filled));
}

void RecordingRouter::OnExecution(const core::IbExecution& execution) {
  log_.Add("OnExecution " + ToString(execution));
}

// A batch becomes one line, such as "ReplayExecutions E1 E2"; an empty batch leaves the bare word,
// so the call itself still shows.
void RecordingRouter::ReplayExecutions(const std::vector<core::IbExecution>& executions) {
  std::string line = "ReplayExecutions";
  for (const core::IbExecution& execution : executions) line += " " + execution.ExecId;
  log_.Add(line);
}

void RecordingRouter::SetExecutionSyncPending(bool pending) {
  log_.Add(std::string("SetExecutionSyncPending ") + (pending ? "true" : "false"));
}

void RecordingRouter::OnOrderError(int32_t order_id, int32_t code, const std::string& text) {
  log_.Add("OnOrderError " + std::to_string(order_id) + " " + std::to_string(code) + " " + text);
}

void RecordingRouter::PollOpenOrders() { log_.Add("PollOpenOrders"); }

GatewayHarness::GatewayHarness(int server_version, std::string saved_account, bool data_only)
    : Tws(server_version) {
  // The log is set up before the gateway is made, so that what the gateway logs from its
  // construction on can go to this file.
  log_file_ = core::AppLog::Configure(log_dir_.filePath(QStringLiteral("logs")).toStdString());
  ibkr::TwsConnectionSettings settings = ibkr::TwsConnectionSettings::Default(17, saved_account);
  // Tws is built in the initializer list, so its port is known here and can replace the default
  // one.
  settings.Port = Tws.Port();
  Gateway = std::make_unique<TwsGateway>(settings, QTimeZone("Europe/Madrid"), data_only);
  TwsGateway* gateway = Gateway.get();
  // A direct connection runs the lambda on the emitting thread, within the emit. A queued one
  // would need an event loop on the gateway's thread, and the harness runs none.
  auto direct = Qt::DirectConnection;
  QObject::connect(
      gateway, &TwsGateway::StateChanged, gateway,
      [this](TwsConnectionState state) { Events.Add("state " + StateName(state)); }, direct);
  QObject::connect(
      gateway, &TwsGateway::MessageReceived, gateway,
      [this](const ibkr::TwsMessage& message) {
        Events.Add("message " + std::to_string(message.Id) + " " + std::to_string(message.Code) +
                   " " + message.Text);
      },
      direct);
  QObject::connect(
      gateway, &TwsGateway::PositionReceived, gateway,
      [this](const ibkr::TwsPosition& position) { Events.Add(ToString(position)); }, direct);
  QObject::connect(
      gateway, &TwsGateway::PositionsLoaded, gateway, [this] { Events.Add("positions loaded"); },
      direct);
  QObject::connect(
      gateway, &TwsGateway::AccountValueReceived, gateway,
      [this](const std::string& account, const std::string& tag, double value,
             const std::string& currency) {
        Events.Add("account " + account + " " + tag + " " + General(value) + " " + currency);
      },
      direct);
  QObject::connect(
      gateway, &TwsGateway::PnlReceived, gateway,
      [this](double daily, double unrealized, double realized) {
        Events.Add("pnl " + General(daily) + " " + General(unrealized) + " " + General(realized));
      },
      direct);
  QObject::connect(
      gateway, &TwsGateway::TradeReceived, gateway,
      [this](int id, const ibkr::TwsTrade& trade) {
        Events.Add("trade " + std::to_string(id) + " " + ibkr::ToString(trade));
      },
      direct);
  QObject::connect(
      gateway, &TwsGateway::LatencyMeasured, gateway,
      [this](core::TimeSpan latency) {
        // The measured time differs from run to run, so just its sign goes into the line.
        Events.Add(latency.count() >= 0 ? "latency" : "negative latency");
      },
      direct);
  QObject::connect(
      gateway, &TwsGateway::GatewayClockMeasured, gateway,
      [this](core::TimeSpan, const QDateTime& time) {
        Events.Add("clock " + time.toString(Qt::ISODateWithMs).toStdString());
      },
      direct);
  // Runs the action at once on the calling thread, without a queue. A test can set a dispatcher of
  // its own to send the callbacks elsewhere.
  Gateway->SetOrderDispatcher([this](core::IbOrderAction action) { action(router_); });
}

GatewayHarness::~GatewayHarness() {
  // The gateway goes first, while the router and the log folder still exist. Left to member order,
  // both would be destroyed before it, since they are declared after it.
  Gateway.reset();
  // The log is shut down before the temporary folder is removed with the members.
  core::AppLog::Shutdown();
}

bool GatewayHarness::ConnectAndWait() {
  Gateway->Connect();
  return Events.WaitFor("state Connected");
}

bool GatewayHarness::Drain() {
  // The number makes each notice unique. WaitFor also finds old lines, so a fixed text would let a
  // second drain return at once on the first one's notice.
  const std::string text = "drain " + std::to_string(++drains_);
  Tws.Send(TwsMessages::Error(-1, 2104, text));
  return Events.WaitFor("message -1 2104 " + text);
}

std::vector<int> GatewayHarness::RequestIds() const {
  std::vector<int> ids;
  for (const TwsRequest& request : Tws.Requests()) {
    // 71 is the id of startApi, which belongs to connecting and not to what a test asked for.
    if (request.Id != 71) ids.push_back(request.Id);
  }
  return ids;
}

std::vector<std::string> GatewayHarness::LogLines() const { return ReadLogLines(log_file_); }

}  // namespace vc::test
