#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/proto/request_front_month_contract.pb.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/transport/WebSocketTransport.h"
#include "support/FutureWait.h"
#include "support/LogFileReader.h"
#include "support/Polling.h"
#include "support/rithmic/FakeRithmic.h"
#include "support/rithmic/RithmicGatewayTest.h"

namespace vc::rithmic::test {

using namespace std::chrono_literals;
using vc::test::FailureOf;
using vc::test::FakeRithmic;
using vc::test::FakeRithmicReceived;
using vc::test::WaitFinished;

// Waits long enough never to fire in a passing test; only the reconnect step is short, so
// reconnection tests run quickly.
inline RithmicTiming TestTiming() {
  RithmicTiming timing;
  timing.RequestTimeout = 20s;
  timing.LoginTimeout = 20s;
  timing.OpenTimeout = 20s;
  timing.ReconnectStep = 20ms;
  timing.ReconnectMaxDelay = 100ms;
  return timing;
}

using vc::test::Eventually;

// The request for the front month of ES on CME.
inline rti::RequestFrontMonthContract FrontMonthRequest() {
  rti::RequestFrontMonthContract request;
  request.set_template_id(113);
  request.set_symbol("ES");
  request.set_exchange("CME");
  return request;
}

// The messages a plant handed to MessageReceived, gathered on its thread.
class ReceivedMessages {
 public:
  explicit ReceivedMessages(RithmicPlant& plant) : plant_(plant) {
    id_ = plant.MessageReceived.Subscribe([this](const RithmicMessage& message) {
      std::lock_guard lock(mutex_);
      messages_.push_back(message);
    });
  }
  ~ReceivedMessages() { plant_.MessageReceived.Unsubscribe(id_); }

  std::vector<int> TemplateIds() const {
    std::lock_guard lock(mutex_);
    std::vector<int> ids;
    for (const RithmicMessage& message : messages_)
      ids.push_back(RithmicFields::TemplateId(*message));
    return ids;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
  }
  bool WaitForCount(size_t count) const {
    return Eventually([&] { return Count() >= count; });
  }

 private:
  RithmicPlant& plant_;
  uint64_t id_ = 0;
  mutable std::mutex mutex_;
  std::vector<RithmicMessage> messages_;
};

// A fake gateway, the run log in a temporary folder, and plants that trust the test CA.
class PlantTest : public vc::test::RithmicGatewayTest {
 protected:
  std::unique_ptr<RithmicPlant> Plant(RithmicPlantKind kind = RithmicPlantKind::Ticker,
                                      RithmicTiming timing = TestTiming()) {
    return std::make_unique<RithmicPlant>(
        kind, Credentials(), std::make_shared<WebSocketTransportFactory>(FakeRithmic::TestCa()),
        timing);
  }

  // A plant that has logged in.
  std::unique_ptr<RithmicPlant> Connected(RithmicPlantKind kind = RithmicPlantKind::Ticker,
                                          RithmicTiming timing = TestTiming()) {
    auto plant = Plant(kind, timing);
    const std::string failure = FailureOf(plant->ConnectAsync());
    EXPECT_EQ(failure, "");
    return plant;
  }
};

}  // namespace vc::rithmic::test
