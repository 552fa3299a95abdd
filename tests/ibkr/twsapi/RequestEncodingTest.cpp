#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TwsTestClient.h"
#include "support/FakeTws.h"

using namespace std::string_literals;
using vc::ibkr::ComboLeg;
using vc::ibkr::Contract;
using vc::ibkr::EClientSocket;
using vc::ibkr::ExecutionFilter;
using vc::ibkr::Order;
using vc::test::FakeTws;
using vc::test::TwsTestClient;
using Fields = std::vector<std::string>;

namespace {

// clang-format off
// A limit order as the gateway maps an order ticket: id 17, contract id and exchange only,
// BUY 2 at 5012.25, DAY, outside regular hours, OCA group "KVX-7f3a" of type 2, reference
// "KVX", account DU123456. Written field by field from the protocol's placeOrder layout.
const std::string kLimitOrderPayload197 =
    // id, order id, contract: conId, symbol, secType, expiry, strike, right, multiplier,
    // exchange, primary exchange, currency, local symbol, trading class, secIdType, secId
    "3\0" "17\0" "495512563\0" "\0" "\0" "\0" "0\0" "\0" "\0" "CME\0" "\0" "\0" "\0" "\0" "\0" "\0"
    // action, quantity, type, limit, aux (unset), tif, OCA group, account, openClose, origin,
    // reference, transmit, parent, block, sweep, display size, trigger method, outside RTH,
    // hidden
    "BUY\0" "2\0" "LMT\0" "5012.25\0" "\0" "DAY\0" "KVX-7f3a\0" "DU123456\0" "\0" "0\0" "KVX\0"
    "1\0" "0\0" "0\0" "0\0" "0\0" "0\0" "1\0" "0\0"
    // shares allocation, discretionary amount, good after, good till, FA group, method,
    // percentage, model code, short sale slot, designated location, exempt code, OCA type
    "\0" "0\0" "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "\0" "-1\0" "2\0"
    // rule80A, settling firm, all or none, min qty, percent offset, eTradeOnly, firmQuoteOnly,
    // nbboPriceCap, auction strategy, starting price, stock ref price, delta, stock range
    // lower, upper, override percentage constraints
    "\0" "\0" "0\0" "\0" "\0" "0\0" "0\0" "\0" "0\0" "\0" "\0" "\0" "\0" "\0" "0\0"
    // volatility, volatility type, delta-neutral order type, aux price, continuous update,
    // reference price type, trail stop price, trailing percent
    "\0" "\0" "\0" "\0" "0\0" "\0" "\0" "\0"
    // scale init level size, subs level size, price increment, scale table, active start,
    // active stop, hedge type, opt out smart routing, clearing account, clearing intent,
    // not held, delta-neutral contract, algo strategy, algo id, what-if, misc options,
    // solicited, randomize size, randomize price, conditions
    "\0" "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "\0" "\0" "0\0" "0\0" "\0" "\0" "0\0" "\0" "0\0"
    "0\0" "0\0" "0\0"
    // adjusted order type, trigger price, limit offset, adjusted stop, stop limit, trailing
    // amount, trailing unit, ext operator, soft dollar tier name and value, cash qty
    "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "\0" "\0" "\0" "\0"
    // MiFID II decision maker, algo, execution trader, algo, don't use auto price for hedge,
    // OMS container, discretionary up to limit, price management algo, duration, post to
    // ATS, auto cancel parent, advanced error override, manual order time, customer account,
    // professional customer, include overnight, manual order indicator
    "\0" "\0" "\0" "\0" "0\0" "0\0" "0\0" "\0" "\0" "\0" "0\0" "\0" "\0" "\0" "0\0" "0\0" "\0"s;

// A what-if combination: BAG ES/USD on CME with two option legs, BUY 1 at 1.75, reference
// "KVO", account DU123456, id 31.
const std::string kWhatIfBagPayload197 =
    "3\0" "31\0" "0\0" "ES\0" "BAG\0" "\0" "0\0" "\0" "\0" "CME\0" "\0" "USD\0" "\0" "\0" "\0"
    "\0"
    "BUY\0" "1\0" "LMT\0" "1.75\0" "\0" "DAY\0" "\0" "DU123456\0" "\0" "0\0" "KVO\0" "1\0" "0\0"
    "0\0" "0\0" "0\0" "0\0" "0\0" "0\0"
    // two legs: conId, ratio, action, exchange, openClose, short sale slot, designated
    // location, exempt code; then no per-leg prices and no smart combo routing parameters
    "2\0" "640000001\0" "1\0" "SELL\0" "CME\0" "0\0" "0\0" "\0" "-1\0"
    "640000002\0" "1\0" "BUY\0" "CME\0" "0\0" "0\0" "\0" "-1\0" "0\0" "0\0"
    "\0" "0\0" "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "\0" "-1\0" "0\0"
    "\0" "\0" "0\0" "\0" "\0" "0\0" "0\0" "\0" "0\0" "\0" "\0" "\0" "\0" "\0" "0\0"
    "\0" "\0" "\0" "\0" "0\0" "\0" "\0" "\0"
    // ... what-if set
    "\0" "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "\0" "\0" "0\0" "0\0" "\0" "\0" "1\0" "\0" "0\0"
    "0\0" "0\0" "0\0"
    "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "\0" "\0" "\0" "\0"
    "\0" "\0" "\0" "\0" "0\0" "0\0" "0\0" "\0" "\0" "\0" "0\0" "\0" "\0" "\0" "0\0" "0\0" "\0"s;
// clang-format on

Order LimitOrder() {
  Order order;
  order.OrderId = 17;
  order.Action = "BUY";
  order.OrderType = "LMT";
  order.TotalQuantity = 2;
  order.LmtPrice = 5012.25;
  order.Tif = "DAY";
  order.OutsideRth = true;
  order.OrderRef = "KVX";
  order.OcaGroup = "KVX-7f3a";
  order.OcaType = 2;
  order.Account = "DU123456";
  return order;
}

Contract OrderContract() {
  Contract contract;
  contract.ConId = 495512563;
  contract.Exchange = "CME";
  return contract;
}

Contract BagContract() {
  Contract contract;
  contract.Symbol = "ES";
  contract.SecType = "BAG";
  contract.Currency = "USD";
  contract.Exchange = "CME";
  contract.ComboLegs = {
      ComboLeg{.ConId = 640000001, .Ratio = 1, .Action = "SELL", .Exchange = "CME"},
      ComboLeg{.ConId = 640000002, .Ratio = 1, .Action = "BUY", .Exchange = "CME"}};
  return contract;
}

Order WhatIfOrder() {
  Order order;
  order.OrderId = 31;
  order.Action = "BUY";
  order.OrderType = "LMT";
  order.TotalQuantity = 1;
  order.LmtPrice = 1.75;
  order.Tif = "DAY";
  order.OrderRef = "KVO";
  order.WhatIf = true;
  order.Account = "DU123456";
  return order;
}

Contract FutureSpec() {
  Contract contract;
  contract.Symbol = "MES";
  contract.SecType = "FUT";
  contract.Exchange = "CME";
  contract.Currency = "USD";
  return contract;
}

Contract OptionLeg() {
  Contract contract;
  contract.Symbol = "ES";
  contract.SecType = "FOP";
  contract.Exchange = "CME";
  contract.Currency = "USD";
  contract.LastTradeDateOrContractMonth = "20240621";
  contract.Strike = 5012.5;
  contract.Right = "C";
  contract.Multiplier = "50";
  contract.TradingClass = "EW3";
  return contract;
}

// The contract block of data requests for a contract with only id and exchange.
Fields ConIdBlock() { return {"495512563", "", "", "", "0", "", "", "CME", "", "", "", ""}; }

Fields Join(Fields a, const Fields& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Fields SplitPayload(const std::string& payload) {
  Fields fields;
  size_t start = 0;
  while (start < payload.size()) {
    size_t end = payload.find('\0', start);
    fields.push_back(payload.substr(start, end - start));
    start = end + 1;
  }
  return Fields(fields.begin() + 1, fields.end());  // without the id
}

struct RequestCase {
  std::string Name;
  int Id;
  std::function<void(EClientSocket&)> Send;
  Fields Expected;
  // From this server version on the request carries ExpectedLater instead (0: never).
  int ChangesAt = 0;
  Fields ExpectedLater;
};

std::vector<RequestCase> Cases() {
  return {
      {"reqContractDetails future",
       9,
       [](EClientSocket& c) { c.reqContractDetails(700000001, FutureSpec()); },
       {"8", "700000001", "0", "MES", "FUT", "", "0", "", "", "CME", "", "USD", "", "", "0", "", "",
        ""}},
      {"reqContractDetails option leg",
       9,
       [](EClientSocket& c) { c.reqContractDetails(720000001, OptionLeg()); },
       {"8", "720000001", "0", "ES", "FOP", "20240621", "5012.5", "C", "50", "CME", "", "USD", "",
        "EW3", "0", "", "", ""}},
      {"reqContractDetails contract id",
       9,
       [](EClientSocket& c) {
         Contract contract;
         contract.ConId = 640000001;
         c.reqContractDetails(710000001, contract);
       },
       {"8", "710000001", "640000001", "", "", "", "0", "", "", "", "", "", "", "", "0", "", "",
        ""}},
      {"reqMatchingSymbols",
       81,
       [](EClientSocket& c) { c.reqMatchingSymbols(700000002, "mes"); },
       {"700000002", "mes"}},
      {"reqSecDefOptParams",
       78,
       [](EClientSocket& c) { c.reqSecDefOptParams(700000003, "ES", "CME", "FUT", 495512551); },
       {"700000003", "ES", "CME", "FUT", "495512551"}},
      {"reqHistoricalData", 20,
       [](EClientSocket& c) {
         c.reqHistoricalData(700000004, OrderContract(), "", "2 D", "1 day", "TRADES", 0, 2, false,
                             {});
       },
       Join(Join({"700000004"}, ConIdBlock()),
            {"0", "", "1 day", "2 D", "0", "TRADES", "2", "0", ""})},
      {"reqHistoricalTicks", 96,
       [](EClientSocket& c) {
         c.reqHistoricalTicks(700000005, OrderContract(), "20231114-22:13:20", "", 1000, "TRADES",
                              0, false, {});
       },
       Join(Join({"700000005"}, ConIdBlock()),
            {"0", "20231114-22:13:20", "", "1000", "TRADES", "0", "0", ""})},
      {"reqTickByTickData AllLast", 97,
       [](EClientSocket& c) {
         c.reqTickByTickData(700000006, OrderContract(), "AllLast", 0, false);
       },
       Join(Join({"700000006"}, ConIdBlock()), {"AllLast", "0", "0"})},
      {"reqTickByTickData BidAsk", 97,
       [](EClientSocket& c) {
         c.reqTickByTickData(700000007, OrderContract(), "BidAsk", 0, false);
       },
       Join(Join({"700000007"}, ConIdBlock()), {"BidAsk", "0", "0"})},
      {"cancelTickByTickData",
       98,
       [](EClientSocket& c) { c.cancelTickByTickData(700000006); },
       {"700000006"}},
      {"reqMktData", 1,
       [](EClientSocket& c) { c.reqMktData(700000008, OrderContract(), "", false, false, {}); },
       Join(Join({"11", "700000008"}, ConIdBlock()), {"0", "", "0", "0", ""})},
      {"reqMktData option with generic ticks",
       1,
       [](EClientSocket& c) { c.reqMktData(700000009, OptionLeg(), "101", false, false, {}); },
       {"11", "700000009", "0", "ES", "FOP", "20240621", "5012.5", "C", "50", "CME", "", "USD", "",
        "EW3", "0", "101", "0", "0", ""}},
      {"cancelMktData",
       2,
       [](EClientSocket& c) { c.cancelMktData(700000009); },
       {"2", "700000009"}},
      {"reqMarketDataType", 59, [](EClientSocket& c) { c.reqMarketDataType(4); }, {"1", "4"}},
      {"reqAccountSummary",
       62,
       [](EClientSocket& c) {
         c.reqAccountSummary(900000002, "All", "NetLiquidation,AvailableFunds,$LEDGER:USD");
       },
       {"1", "900000002", "All", "NetLiquidation,AvailableFunds,$LEDGER:USD"}},
      {"reqPnL",
       92,
       [](EClientSocket& c) { c.reqPnL(900000003, "DU123456", ""); },
       {"900000003", "DU123456", ""}},
      {"cancelPnL", 93, [](EClientSocket& c) { c.cancelPnL(900000003); }, {"900000003"}},
      {"reqAccountUpdates",
       6,
       [](EClientSocket& c) { c.reqAccountUpdates(true, "DU123456"); },
       {"2", "1", "DU123456"}},
      {"reqPositions", 61, [](EClientSocket& c) { c.reqPositions(); }, {"1"}},
      {"cancelPositions", 64, [](EClientSocket& c) { c.cancelPositions(); }, {"1"}},
      {"reqExecutions",
       7,
       [](EClientSocket& c) { c.reqExecutions(900000001, ExecutionFilter{}); },
       {"3", "900000001", "0", "", "", "", "", "", ""},
       200,
       {"3", "900000001", "0", "", "", "", "", "", "", "", "0"}},
      {"reqAllOpenOrders", 16, [](EClientSocket& c) { c.reqAllOpenOrders(); }, {"1"}},
      {"placeOrder limit with OCA group and reference", 3,
       [](EClientSocket& c) { c.placeOrder(17, OrderContract(), LimitOrder()); },
       SplitPayload(kLimitOrderPayload197), 199, Join(SplitPayload(kLimitOrderPayload197), {"0"})},
      {"placeOrder what-if BAG", 3,
       [](EClientSocket& c) { c.placeOrder(31, BagContract(), WhatIfOrder()); },
       SplitPayload(kWhatIfBagPayload197), 199, Join(SplitPayload(kWhatIfBagPayload197), {"0"})},
      {"cancelOrder",
       4,
       [](EClientSocket& c) { c.cancelOrder(17, vc::ibkr::OrderCancel{}); },
       {"17", "", "", ""}},
      {"reqCurrentTimeInMillis", 105, [](EClientSocket& c) { c.reqCurrentTimeInMillis(); }, {}},
  };
}

class RequestEncoding : public testing::TestWithParam<int> {};

TEST_P(RequestEncoding, EachRequestSendsItsFieldList) {
  FakeTws tws(GetParam());
  TwsTestClient client;
  ASSERT_TRUE(client.Connect(tws.Port()));

  std::map<int, size_t> sent_per_id;
  for (const RequestCase& request : Cases()) {
    request.Send(client.Client);
    auto received = tws.WaitForRequest(request.Id, sent_per_id[request.Id]++);
    ASSERT_TRUE(received) << request.Name;
    const Fields& expected = request.ChangesAt != 0 && GetParam() >= request.ChangesAt
                                 ? request.ExpectedLater
                                 : request.Expected;
    EXPECT_EQ(received->Fields, expected) << request.Name;
  }
  EXPECT_TRUE(client.Wrapper.LinesOf("error").empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, RequestEncoding, testing::Values(197, 198, 199, 200));

// Whole frames, byte for byte: the length prefix and the payload; from 199 on placeOrder ends
// with imbalanceOnly.
TEST(RequestFrames, OrdersMatchTheReferenceFramesByteForByte) {
  struct FrameCase {
    int Version;
    std::function<void(EClientSocket&)> Send;
    std::string Frame;
  };
  const std::vector<FrameCase> cases = {
      {197, [](EClientSocket& c) { c.placeOrder(17, OrderContract(), LimitOrder()); },
       "\0\0\0\xCD"s + kLimitOrderPayload197},
      {198, [](EClientSocket& c) { c.placeOrder(17, OrderContract(), LimitOrder()); },
       "\0\0\0\xCD"s + kLimitOrderPayload197},
      {199, [](EClientSocket& c) { c.placeOrder(17, OrderContract(), LimitOrder()); },
       "\0\0\0\xCF"s + kLimitOrderPayload197 + "0\0"s},
      {200, [](EClientSocket& c) { c.placeOrder(17, OrderContract(), LimitOrder()); },
       "\0\0\0\xCF"s + kLimitOrderPayload197 + "0\0"s},
      {197, [](EClientSocket& c) { c.placeOrder(31, BagContract(), WhatIfOrder()); },
       "\0\0\x01\x01"s + kWhatIfBagPayload197},
      {200, [](EClientSocket& c) { c.placeOrder(31, BagContract(), WhatIfOrder()); },
       "\0\0\x01\x03"s + kWhatIfBagPayload197 + "0\0"s},
  };
  for (const FrameCase& frame_case : cases) {
    FakeTws tws(frame_case.Version);
    TwsTestClient client;
    ASSERT_TRUE(client.Connect(tws.Port()));
    frame_case.Send(client.Client);
    auto received = tws.WaitForRequest(3);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->Frame, frame_case.Frame) << "version " << frame_case.Version;
  }
}

}  // namespace
