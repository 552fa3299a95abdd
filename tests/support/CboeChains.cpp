/*
 * Builds small option chains as JSON text and registers them with a local HTTP server, so that
 * code reading CBOE chains can be tested without the network.
 */
#include "support/CboeChains.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdio>

namespace vc::test {

namespace {

std::string Contract(const std::string& root, char right, int strike, int open_interest) {
  char symbol[40];
  // The strike is written in thousandths over eight digits: root SPXW, a call and strike 6025 give
  // SPXW261106C06025000.
  std::snprintf(symbol, sizeof symbol, "%s261106%c%08d", root.c_str(), right, strike * 1000);
  return std::string(R"({"option":")") + symbol + R"(","open_interest":)" +
         std::to_string(open_interest) + R"(,"iv":0.16})";
}

}  // namespace

double GammaMonday() {
  return static_cast<double>(
      QDateTime(QDate(2026, 11, 2), QTime(15, 0), QTimeZone::utc()).toSecsSinceEpoch());
}

std::string CboeChainJson(const std::string& root, int spot, int step) {
  std::string options;
  // Spot 6000 and step 25 give calls from 6025 to 6100 with open interest 1000 to 4000, and puts
  // from 5975 down to 5900 with 800 to 3200.
  for (int i = 1; i <= 4; ++i) {
    if (!options.empty()) options += ",";
    options += Contract(root, 'C', spot + i * step, 1000 * i) + "," +
               Contract(root, 'P', spot - i * step, 800 * i);
  }
  return R"({"data":{"options":[)" + options + R"(],"current_price":)" + std::to_string(spot) +
         R"(,"last_trade_time":"2026-11-02T09:55:00"}})";
}

void AnswerCboeChains(LocalHttpServer& server) {
  const std::string path(kCboeChainPath);
  server.Answer(path + "_SPX.json", HttpAnswer{.Body = CboeChainJson("SPXW", 6000, 25)});
  server.Answer(path + "SPY.json", HttpAnswer{.Body = CboeChainJson("SPY", 600, 3)});
  server.Answer(path + "_NDX.json", HttpAnswer{.Body = CboeChainJson("NDXP", 21000, 100)});
  server.Answer(path + "QQQ.json", HttpAnswer{.Body = CboeChainJson("QQQ", 510, 3)});
}

}  // namespace vc::test
