#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TwsTestClient.h"
#include "support/FakeTws.h"
#include "support/TwsMessages.h"

using namespace std::string_literals;
using vc::ibkr::ComboLeg;
using vc::ibkr::Contract;
using vc::ibkr::EClientSocket;
using vc::ibkr::Order;
using vc::test::FakeTws;
using vc::test::TwsFields;
using vc::test::TwsMessages;
using vc::test::TwsTestClient;
using Lines = std::vector<std::string>;

namespace {

class Callbacks : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(tws_.Port()));
    ASSERT_TRUE(client_.PumpUntilLines(2));
    client_.Wrapper.Clear();
  }

  // The submitter travels from server version 198 on.
  std::string Submitter() const { return GetParam() >= 198 ? "jdoe" : ""; }

  Lines Receive(size_t count) {
    EXPECT_TRUE(client_.PumpUntilLines(count));
    Lines lines = client_.Wrapper.Lines();
    client_.Wrapper.Clear();
    return lines;
  }

  FakeTws tws_{GetParam()};
  TwsTestClient client_;
};

// Frames written out by hand, byte for byte, as TWS sends them.
// clang-format off
TEST_P(Callbacks, ReferenceFramesDecode) {
  tws_.SendRaw("\0\0\0\x09" "9\0" "1\0" "1001\0"s);
  tws_.SendRaw("\0\0\0\x7a" "4\0" "700000001\0" "162\0"
               "Historical Market Data Service error message:HMDS query returned no data: "
               "MESM4@CME Trades\0" "\0" "1700000000123\0"s);
  tws_.SendRaw("\0\0\0\x23" "99\0" "7\0" "2\0" "1700000000\0" "5012.25\0" "3\0" "0\0" "CME\0"
               "\0"s);
  tws_.SendRaw("\0\0\0\x48" "98\0" "700000005\0" "2\0"
               "1700000000\0" "0\0" "5012.25\0" "1\0" "CME\0" "\0"
               "1700000001\0" "2\0" "5012.5\0" "4\0" "CME\0" "\0" "1\0"s);
  // clang-format on

  EXPECT_EQ(Receive(4),
            (Lines{"nextValidId 1001",
                   "error 700000001 1700000000123 162 Historical Market Data Service error "
                   "message:HMDS query returned no data: MESM4@CME Trades",
                   "tickByTickAllLast 7 2 1700000000 5012.25 3 pastLimit=0 unreported=0 CME []",
                   "historicalTicksLast 700000005 {1700000000 5012.25 1 CME pastLimit=0 "
                   "unreported=0} {1700000001 5012.5 4 CME pastLimit=0 unreported=1} done=1"}));
}

TEST_P(Callbacks, UnsolicitedErrorsAndNotices) {
  tws_.Send({TwsMessages::Error(-1, 2104, "Market data farm connection is OK:usfarm"),
             TwsMessages::Error(-1, 1100, "Connectivity between IB and TWS has been lost.", 5),
             TwsMessages::Error(17, 201, "Order rejected - reason:margen insuficiente \\u20ac", 0,
                                "{\"rejectReason\":\"x\"}")});

  EXPECT_EQ(Receive(3),
            (Lines{"error -1 0 2104 Market data farm connection is OK:usfarm",
                   "error -1 5 1100 Connectivity between IB and TWS has been lost.",
                   "error 17 0 201 Order rejected - reason:margen insuficiente \xE2\x82\xAC "
                   "json={\"rejectReason\":\"x\"}"}));
}

TwsMessages::ContractFields Mes() {
  return {.ConId = 495512563,
          .Symbol = "MES",
          .SecType = "FUT",
          .LastTradeDateOrContractMonth = "20240621",
          .Multiplier = "5",
          .Exchange = "CME",
          .Currency = "USD",
          .LocalSymbol = "MESM4",
          .TradingClass = "MES"};
}

Contract ConIdOnly() {
  Contract contract;
  contract.ConId = 495512563;
  contract.Exchange = "CME";
  return contract;
}

const char* kMesText = "495512563/MES/FUT/20240621/0///CME/USD/MESM4/MES";
const char* kMesPositionText = "495512563/MES/FUT/20240621/0//5/CME/USD/MESM4/MES";

struct RoundTrip {
  std::string Name;
  int RequestId;
  std::function<void(EClientSocket&)> Send;
  std::function<std::vector<TwsFields>()> Answers;
  Lines Expected;
};

TEST_P(Callbacks, EveryRequestAndItsAnswersRoundTrip) {
  const int version = GetParam();
  const std::string submitter = Submitter();

  TwsMessages::OpenOrderFields limit{.OrderId = 17,
                                     .Contract = Mes(),
                                     .Action = "BUY",
                                     .TotalQuantity = "2",
                                     .OrderType = "LMT",
                                     .LmtPrice = "5012.25",
                                     .AuxPrice = "0",
                                     .OcaGroup = "KVX-7f3a",
                                     .Account = "DU123456",
                                     .OrderRef = "KVX",
                                     .ClientId = 42,
                                     .PermId = 1234567890123,
                                     .OutsideRth = true,
                                     .OcaType = 2,
                                     .Status = "PreSubmitted",
                                     .Submitter = "jdoe"};
  TwsMessages::OpenOrderFields what_if{
      .OrderId = 31,
      .Contract = {.Symbol = "ES", .SecType = "BAG", .Exchange = "CME", .Currency = "USD"},
      .ComboLegs = {{640000001, 1, "SELL", "CME"}, {640000002, 1, "BUY", "CME"}},
      .Action = "BUY",
      .TotalQuantity = "1",
      .OrderType = "LMT",
      .LmtPrice = "1.75",
      .AuxPrice = "",
      .Account = "DU123456",
      .OrderRef = "KVO",
      .ClientId = 47,
      .WhatIf = true,
      .Status = "PreSubmitted",
      .InitMarginChange = "1250.5",
      .MaintMarginChange = "1000",
      .EquityWithLoanChange = "-3.1",
      .CommissionAndFees = "2.47",
      .CommissionAndFeesCurrency = "USD",
      .MarginCurrency = "USD",
      .WarningText = "Aviso de prueba"};
  TwsMessages::ExecutionFields fill{.OrderId = 17,
                                    .Contract = Mes(),
                                    .ExecId = "0000e0d5.6574a1b2.01.01",
                                    .Time = "20240102 15:31:07 Europe/Madrid",
                                    .AcctNumber = "DU123456",
                                    .Exchange = "CME",
                                    .Side = "BOT",
                                    .Shares = 2,
                                    .Price = 5012.25,
                                    .PermId = 1234567890123,
                                    .ClientId = 42,
                                    .OrderRef = "KVX",
                                    .Submitter = "jdoe"};

  const std::string open_limit =
      std::string("openOrder 17 ") + kMesText +
      " | BUY 2 LMT lmt=5012.25 aux=0 DAY oca=KVX-7f3a/2 acct=DU123456 ref=KVX client=42 "
      "perm=1234567890123 rth=1 parent=0 whatIf=0 submitter=" +
      submitter + " | PreSubmitted init= maint= eq= comm=  margin= warn=";

  const std::vector<RoundTrip> trips = {
      {"contract details",
       9,
       [](EClientSocket& c) {
         Contract spec;
         spec.Symbol = "MES";
         spec.SecType = "FUT";
         spec.Exchange = "CME";
         c.reqContractDetails(700000001, spec);
       },
       [] {
         TwsMessages::DetailsFields details{.Contract = Mes(),
                                            .MarketName = "MES",
                                            .ValidExchanges = "CME,QBALGO",
                                            .UnderConId = 11004968,
                                            .LongName = "Micro E-Mini S\\u0026P 500",
                                            .ContractMonth = "202406",
                                            .TimeZoneId = "US/Central"};
         details.Contract.LastTradeDateOrContractMonth = "20240621 08:30 US/Central";
         return std::vector<TwsFields>{TwsMessages::ContractData(700000001, details),
                                       TwsMessages::ContractDataEnd(700000001)};
       },
       {std::string("contractDetails 700000001 495512563/MES/FUT/20240621/0//5/CME/USD/MESM4/"
                    "MES primary= minTick=0.25 valid=CME,QBALGO under=11004968 long=Micro "
                    "E-Mini S&P 500 month=202406 tz=US/Central"),
        "contractDetailsEnd 700000001"}},
      {"matching symbols",
       81,
       [](EClientSocket& c) { c.reqMatchingSymbols(700000002, "mes"); },
       [] {
         return std::vector<TwsFields>{TwsMessages::SymbolSamples(
             700000002, {{495512563, "MES", "IND", "CME", "USD", {"FUT", "FOP"}, "Micro ES"},
                         {7777, "MESO", "STK", "NASDAQ", "USD", {}, "Meso Numismatics"}})};
       },
       {"symbolSamples 700000002 {495512563 MES IND CME USD FUT FOP 'Micro ES'} {7777 MESO STK "
        "NASDAQ USD 'Meso Numismatics'}"}},
      {"option parameters",
       78,
       [](EClientSocket& c) { c.reqSecDefOptParams(700000003, "ES", "CME", "FUT", 495512551); },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::SecDefOptParameter(700000003, "CME", 495512551, "EW3", "50",
                                             {"20240621", "20240614"}, {5000, 5012.5, 4990}),
             TwsMessages::SecDefOptParameterEnd(700000003)};
       },
       {"securityDefinitionOptionParameter 700000003 CME 495512551 EW3 50 exp 20240621 "
        "20240614 strikes 5000 5012.5 4990",
        "securityDefinitionOptionParameterEnd 700000003"}},
      {"historical bars",
       20,
       [](EClientSocket& c) {
         c.reqHistoricalData(700000004, ConIdOnly(), "", "2 D", "1 day", "TRADES", 0, 2, false, {});
       },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::HistoricalData(
                 700000004, {{"20240101", 4800, 4810.5, 4790.25, 4805, 1200, 4801.5, 300},
                             {"1704200400", 4805, 4820, 4800, 4815.75, 80000, 4811, 9000}}),
             TwsMessages::HistoricalDataEnd(700000004, "20231231 15:00:00", "20240102 15:00:00")};
       },
       {"historicalData 700000004 20240101 4800 4810.5 4790.25 4805 1200 4801.5 300",
        "historicalData 700000004 1704200400 4805 4820 4800 4815.75 80000 4811 9000",
        "historicalDataEnd 700000004 20231231 15:00:00 20240102 15:00:00"}},
      {"historical ticks",
       96,
       [](EClientSocket& c) {
         c.reqHistoricalTicks(700000005, ConIdOnly(), "20231114-22:13:20", "", 1000, "TRADES", 0,
                              false, {});
       },
       [] {
         return std::vector<TwsFields>{TwsMessages::HistoricalTicksLast(
             700000005, {{1700000000, 1, 5012.25, 2, "CME", ""}}, false)};
       },
       {"historicalTicksLast 700000005 {1700000000 5012.25 2 CME pastLimit=1 unreported=0} "
        "done=0"}},
      {"tick by tick trades",
       97,
       [](EClientSocket& c) { c.reqTickByTickData(700000006, ConIdOnly(), "AllLast", 0, false); },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::TickByTickAllLast(700000006, 1700000003, 5012.5, 0.5, 2, "CME", "T")};
       },
       {"tickByTickAllLast 700000006 2 1700000003 5012.5 0.5 pastLimit=0 unreported=1 CME [T]"}},
      {"tick by tick quotes",
       97,
       [](EClientSocket& c) { c.reqTickByTickData(700000007, ConIdOnly(), "BidAsk", 0, false); },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::TickByTickBidAsk(700000007, 1700000004, 5012.25, 5012.5, 7, 9, 3)};
       },
       {"tickByTickBidAsk 700000007 1700000004 5012.25 5012.5 7 9 bidPastLow=1 askPastHigh=1"}},
      {"market data and greeks",
       1,
       [](EClientSocket& c) { c.reqMktData(700000008, ConIdOnly(), "", false, false, {}); },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::TickPrice(700000008, 1, 25.5, 12, 1),
             TwsMessages::TickSize(700000008, 8, 1500),
             TwsMessages::TickOptionComputation(700000008, 13, 0, 0.18, 0.52, 25.6, 0, 0.003, 1.2,
                                                -0.8, 5012),
             TwsMessages::TickOptionComputation(700000008, 83, 1, -1, -2, -1, -1, -2, -2, -2, -1)};
       },
       {"tickPrice 700000008 1 25.5 auto=1 pastLimit=0 preOpen=0", "tickSize 700000008 0 12",
        "tickSize 700000008 8 1500",
        "tickOptionComputation 700000008 13 0 iv=0.18 delta=0.52 price=25.6 pvDiv=0 "
        "gamma=0.003 vega=1.2 theta=-0.8 und=5012",
        "tickOptionComputation 700000008 83 1 iv= delta= price= pvDiv= gamma= vega= theta= "
        "und="}},
      {"account summary",
       62,
       [](EClientSocket& c) {
         c.reqAccountSummary(900000002, "All", "NetLiquidation,AvailableFunds,$LEDGER:USD");
       },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::AccountSummary(900000002, "DU123456", "NetLiquidation", "100250.75",
                                         "USD"),
             TwsMessages::AccountSummaryEnd(900000002)};
       },
       {"accountSummary 900000002 DU123456 NetLiquidation 100250.75 USD",
        "accountSummaryEnd 900000002"}},
      {"pnl",
       92,
       [](EClientSocket& c) { c.reqPnL(900000003, "DU123456", ""); },
       [] { return std::vector<TwsFields>{TwsMessages::Pnl(900000003, -125.5, 40.25, -165.75)}; },
       {"pnl 900000003 -125.5 40.25 -165.75"}},
      {"account updates",
       6,
       [](EClientSocket& c) { c.reqAccountUpdates(true, "DU123456"); },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::AccountValue("ExchangeRate", "0.9213", "EUR", "DU123456")};
       },
       {"updateAccountValue ExchangeRate 0.9213 EUR DU123456"}},
      {"positions",
       61,
       [](EClientSocket& c) { c.reqPositions(); },
       [] {
         return std::vector<TwsFields>{TwsMessages::Position("DU123456", Mes(), "-2.7", 25061.5),
                                       TwsMessages::PositionEnd()};
       },
       {std::string("position DU123456 ") + kMesPositionText + " -2.7 25061.5", "positionEnd"}},
      {"executions",
       7,
       [](EClientSocket& c) { c.reqExecutions(900000001, vc::ibkr::ExecutionFilter{}); },
       [&] {
         return std::vector<TwsFields>{TwsMessages::ExecDetails(version, 900000001, fill),
                                       TwsMessages::ExecDetailsEnd(900000001)};
       },
       {std::string("execDetails 900000001 ") + kMesPositionText +
            " | 0000e0d5.6574a1b2.01.01 20240102 15:31:07 Europe/Madrid DU123456 CME BOT 2 "
            "@5012.25 order=17 perm=1234567890123 client=42 ref=KVX submitter=" +
            submitter,
        "execDetailsEnd 900000001"}},
      {"open orders",
       16,
       [](EClientSocket& c) { c.reqAllOpenOrders(); },
       [&] {
         TwsMessages::OpenOrderFields order = limit;
         order.Contract.Multiplier = "";
         return std::vector<TwsFields>{TwsMessages::OpenOrder(version, order),
                                       TwsMessages::OpenOrderEnd()};
       },
       {open_limit, "openOrderEnd"}},
      {"place a limit order",
       3,
       [](EClientSocket& c) {
         Order order;
         order.Action = "BUY";
         order.OrderType = "LMT";
         order.TotalQuantity = 2;
         order.LmtPrice = 5012.25;
         c.placeOrder(17, ConIdOnly(), order);
       },
       [&] {
         TwsMessages::OpenOrderFields order = limit;
         order.Contract.Multiplier = "";
         return std::vector<TwsFields>{
             TwsMessages::OpenOrder(version, order),
             TwsMessages::OrderStatus(17, "PreSubmitted", 0, 2, 0, 1234567890123, 42)};
       },
       {open_limit,
        "orderStatus 17 PreSubmitted 0 2 0 perm=1234567890123 parent=0 last=0 client=42 held= "
        "cap=0"}},
      {"place a what-if combination",
       3,
       [](EClientSocket& c) {
         Contract bag;
         bag.Symbol = "ES";
         bag.SecType = "BAG";
         bag.Currency = "USD";
         bag.Exchange = "CME";
         bag.ComboLegs = {ComboLeg{.ConId = 640000001, .Ratio = 1, .Action = "SELL"},
                          ComboLeg{.ConId = 640000002, .Ratio = 1, .Action = "BUY"}};
         Order order;
         order.WhatIf = true;
         c.placeOrder(31, bag, order);
       },
       [&] { return std::vector<TwsFields>{TwsMessages::OpenOrder(version, what_if)}; },
       {"openOrder 31 0/ES/BAG//0///CME/USD// leg 640000001x1 SELL CME leg 640000002x1 BUY "
        "CME | BUY 1 LMT lmt=1.75 aux= DAY oca=/0 acct=DU123456 ref=KVO client=47 perm=0 rth=0 "
        "parent=0 whatIf=1 submitter= | PreSubmitted init=1250.5 maint=1000 eq=-3.1 comm=2.47 "
        "USD margin=USD warn=Aviso de prueba"}},
      {"cancel an order",
       4,
       [](EClientSocket& c) { c.cancelOrder(17, vc::ibkr::OrderCancel{}); },
       [] {
         return std::vector<TwsFields>{
             TwsMessages::OrderStatus(17, "Cancelled", 0, 2, 0, 1234567890123, 42),
             TwsMessages::Error(17, 202, "Order Canceled - reason:", 1700000000123)};
       },
       {"orderStatus 17 Cancelled 0 2 0 perm=1234567890123 parent=0 last=0 client=42 held= "
        "cap=0",
        "error 17 1700000000123 202 Order Canceled - reason:"}},
      {"gateway clock",
       105,
       [](EClientSocket& c) { c.reqCurrentTimeInMillis(); },
       [] { return std::vector<TwsFields>{TwsMessages::CurrentTimeInMillis(1704205867123)}; },
       {"currentTimeInMillis 1704205867123"}},
  };

  for (const RoundTrip& trip : trips) {
    tws_.OnRequest(trip.RequestId,
                   [answers = trip.Answers](const vc::test::TwsRequest&) { return answers(); });
    trip.Send(client_.Client);
    EXPECT_EQ(Receive(trip.Expected.size()), trip.Expected) << trip.Name;
  }
}

TEST_P(Callbacks, OpenOrderWithExtrasBeforeTheWhatIfStateDecodes) {
  // Conditions, hedge and algo parameters shift everything after them; a foreign order that
  // carries them must still decode.
  TwsMessages::OpenOrderFields order{.OrderId = 90,
                                     .Contract = Mes(),
                                     .Action = "SELL",
                                     .TotalQuantity = "1",
                                     .OrderType = "STP",
                                     .LmtPrice = "",
                                     .AuxPrice = "4990",
                                     .Account = "DU123456",
                                     .OrderRef = "manual",
                                     .ClientId = 0,
                                     .Status = "Submitted"};
  TwsFields fields = TwsMessages::OpenOrder(GetParam(), order);
  // hedgeType "" -> "D" with its parameter; algoStrategy "" -> "Adaptive" with one parameter.
  auto at = [&](size_t index) { return fields.begin() + static_cast<long>(index); };
  // Found from the what-if flag, which the status follows.
  size_t what_if = 0;
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    if (fields[i] == "0" && fields[i + 1] == "Submitted") what_if = i;
  }
  ASSERT_GT(what_if, 0u);
  size_t algo = what_if - 2;   // algoStrategy, solicited, whatIf
  size_t hedge = what_if - 8;  // hedgeType ... algoStrategy
  fields[algo] = "Adaptive";
  fields.insert(at(algo + 1), {"1", "adaptivePriority", "Normal"});
  fields[hedge] = "D";
  fields.insert(at(hedge + 1), "beta=1");
  tws_.Send(fields);

  Lines lines = Receive(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("| SELL 1 STP lmt= aux=4990 DAY"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("| Submitted init="), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Versions, Callbacks, testing::Values(197, 200));

}  // namespace
