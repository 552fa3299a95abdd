#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>

#include "core/marketdata/Instrument.h"
#include "core/util/AppLog.h"
#include "rithmic/plant/RithmicCredentials.h"
#include "rithmic/plant/RithmicPlantPair.h"
#include "rithmic/plant/RithmicTiming.h"
#include "rithmic/transport/WebSocketTransport.h"
#include "support/LogFileReader.h"
#include "support/rithmic/FakeRithmic.h"

namespace vc::test {

// A fake gateway and the run log in a temporary folder, for the tests of what logs in to the
// gateway: the credentials of its test user, the transports that trust its CA and the E-mini
// S&P 500 contract.
class RithmicGatewayTest : public ::testing::Test {
 protected:
  RithmicGatewayTest() { log_ = core::AppLog::Configure(logs_.filePath("logs").toStdString()); }
  ~RithmicGatewayTest() override { core::AppLog::Shutdown(); }

  rithmic::RithmicCredentials Credentials(const std::string& system_name = "Rithmic Test") const {
    return {fake_.Url(), system_name, "trader1", "s3creto", "VelmorinCharts", "1.0"};
  }

  // Every plant over a transport that trusts the test CA.
  static rithmic::RithmicPlantPair::TransportChooser TestTransports() {
    return [](rithmic::RithmicPlantKind) {
      return std::make_shared<rithmic::WebSocketTransportFactory>(FakeRithmic::TestCa());
    };
  }

  // Reconnects at once, so reconnection tests run quickly.
  static rithmic::RithmicTiming QuickReconnects() {
    using namespace std::chrono_literals;
    rithmic::RithmicTiming timing;
    timing.ReconnectStep = 20ms;
    timing.ReconnectMaxDelay = 100ms;
    return timing;
  }

  static core::Instrument Es() {
    core::Instrument es;
    es.Symbol = "ES";
    es.Exchange = "CME";
    es.TickSize = 0.25;
    es.PointValue = 50;
    return es;
  }
  static core::InstrumentPtr SharedEs() { return std::make_shared<core::Instrument>(Es()); }

  int LogLinesWith(const std::string& text) const {
    return CountLinesWith(ReadLogLines(log_), text);
  }

  QTemporaryDir logs_;
  std::string log_;
  FakeRithmic fake_;
};

}  // namespace vc::test
