#pragma once

#include <QTemporaryDir>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/trading/IIbOrderCallbacks.h"
#include "ibkr/gateway/TwsGateway.h"
#include "support/FakeTws.h"

namespace vc::test {

// Lines written by any thread, read and awaited by the test.
class LineLog {
 public:
  void Add(std::string line);
  std::vector<std::string> Lines() const;
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
  // Waits up to FakeTws::kWaitBound for a line equal to `line` / starting with `prefix`.
  bool WaitFor(const std::string& line) const;
  bool WaitForPrefix(const std::string& prefix, size_t count = 1) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// The routers' side of the order callbacks: every operation as one line, in order.
class RecordingRouter : public core::IIbOrderCallbacks {
 public:
  explicit RecordingRouter(LineLog& log) : log_(log) {}

  void OnPosition(const std::string& account, int32_t con_id, int32_t quantity,
                  double average_cost) override;
  void OnOpenOrder(const core::IbOpenOrder& order) override;
  void OnOpenOrderEnd() override;
  void OnOrderStatus(int32_t order_id, const std::string& status, double filled) override;
  void OnExecution(const core::IbExecution& execution) override;
  void ReplayExecutions(const std::vector<core::IbExecution>& executions) override;
  void SetExecutionSyncPending(bool pending) override;
  void OnOrderError(int32_t order_id, int32_t code, const std::string& text) override;
  void PollOpenOrders() override;

 private:
  LineLog& log_;
};

// A gateway over a FakeTws on 127.0.0.1 with every signal and order callback written to logs,
// and the run log in a temporary folder.
class GatewayHarness {
 public:
  explicit GatewayHarness(int server_version = 200, std::string saved_account = "",
                          bool data_only = false);
  ~GatewayHarness();

  // Connects and waits for the Connected state; false when it never came.
  bool ConnectAndWait();
  // Sends a notice and waits for it: every message sent before it has been handled once this
  // returns true.
  bool Drain();
  // The requests the client sent after startApi, by message id.
  std::vector<int> RequestIds() const;
  std::vector<std::string> LogLines() const;

  FakeTws Tws;
  LineLog Events;   // the gateway's signals
  LineLog Routers;  // the dispatched order callbacks
  std::unique_ptr<ibkr::TwsGateway> Gateway;

 private:
  QTemporaryDir log_dir_;
  std::string log_file_;
  RecordingRouter router_{Routers};
  int drains_ = 0;
};

}  // namespace vc::test
