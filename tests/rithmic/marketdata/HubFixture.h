#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "rithmic/marketdata/RithmicDataHub.h"
#include "rithmic/marketdata/RithmicSubscriptionBook.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/proto/request_market_data_update.pb.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_market_data_update.pb.h"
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

inline constexpr int kTickerPlant = 1;
inline constexpr int kHistoryPlant = 3;

using vc::test::Eventually;
using vc::test::Gathered;

inline std::shared_ptr<rti::ResponseFrontMonthContract> FrontMonthAnswer(
    const std::string& trading_symbol, std::optional<std::string> code) {
  auto answer = std::make_shared<rti::ResponseFrontMonthContract>();
  answer->set_template_id(114);
  answer->set_symbol("ES");
  answer->set_exchange("CME");
  answer->set_trading_symbol(trading_symbol);
  if (code) answer->add_rp_code(*code);
  return answer;
}

// The market data requests the fake received, as (symbol, exchange, request).
inline std::vector<std::tuple<std::string, std::string, int>> MarketDataRequests(
    const FakeRithmic& fake) {
  std::vector<std::tuple<std::string, std::string, int>> requests;
  for (const FakeRithmicReceived& received : fake.ReceivedWithTemplate(100)) {
    const auto& request = dynamic_cast<const rti::RequestMarketDataUpdate&>(*received.Message);
    requests.emplace_back(request.symbol(), request.exchange(), request.request());
  }
  return requests;
}

// A fake gateway that answers front-month requests with ESZ6 and accepts every subscription,
// the run log in a temporary folder, and hubs that trust the test CA.
class HubTest : public vc::test::RithmicGatewayTest {
 protected:
  HubTest() {
    fake_.OnRequest(113, [](const FakeRithmicReceived&) {
      return std::vector<FakeRithmic::Reply>{FrontMonthAnswer("ESZ6", "0")};
    });
    fake_.OnRequest(100, [](const FakeRithmicReceived&) {
      auto answer = std::make_shared<rti::ResponseMarketDataUpdate>();
      answer->set_template_id(101);
      answer->add_rp_code("0");
      return std::vector<FakeRithmic::Reply>{answer};
    });
  }

  ~HubTest() override {
    std::vector<std::weak_ptr<RithmicPlant>> plants;
    for (const auto& hub : hubs_) {
      plants.push_back(hub->TickerPlant());
      plants.push_back(hub->HistoryPlant());
      WaitFinished(hub->DisposeAsync());
    }
    hubs_.clear();
    // A feed or subscription step still ending may hold a plant a moment longer; its sockets must
    // be gone before the fake gateway and the application are.
    for (const auto& plant : plants) Eventually([&plant] { return plant.expired(); });
  }

  std::shared_ptr<RithmicDataHub> Hub(const std::string& system_name = "Rithmic Test") {
    auto hub = std::make_shared<RithmicDataHub>("Demo", Credentials(system_name), TestTransports(),
                                                QuickReconnects());
    hubs_.push_back(hub);
    return hub;
  }

  // A hub whose opening succeeded.
  std::shared_ptr<RithmicDataHub> Opened(const std::string& system_name = "Rithmic Test") {
    auto hub = Hub(system_name);
    EXPECT_EQ(FailureOf(hub->OpenAsync()), "");
    return hub;
  }

  // The only line of the run log that ends with the text; none when there is not exactly one.
  std::optional<std::string> LogLineEndingWith(const std::string& text) const {
    std::optional<std::string> found;
    for (const std::string& line : vc::test::ReadLogLines(log_)) {
      if (!line.ends_with(text)) continue;
      if (found) return std::nullopt;
      found = line;
    }
    return found;
  }

  std::vector<std::shared_ptr<RithmicDataHub>> hubs_;
};

}  // namespace vc::rithmic::test
