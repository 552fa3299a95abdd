#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TwsTestClient.h"
#include "ibkr/twsapi/EDecoder.h"
#include "support/FakeTws.h"
#include "support/TwsMessages.h"

using namespace std::string_literals;
using vc::ibkr::ComboLeg;
using vc::ibkr::Contract;
using vc::ibkr::ContractDetails;
using vc::ibkr::EDecoder;
using vc::ibkr::Execution;
using vc::ibkr::kUnsetDouble;
using vc::ibkr::Order;
using vc::ibkr::OrderState;
using vc::test::FakeTws;
using vc::test::RecordingWrapper;
using vc::test::TwsFields;
using vc::test::TwsMessages;
using Lines = std::vector<std::string>;

// Payloads of the messages TWS sends to server versions 197 to 200, written out field by field
// from the protocol's published message layouts rather than produced by the fake's builders.
// The decoder must read each one, and the fake's builder for it must write the same layout, so
// a layout mistake shared by the decoder and the fake cannot hide behind the round trips.
namespace {

size_t FieldCount(std::string_view payload) {
  size_t count = 0;
  for (char c : payload) count += c == '\0' ? 1 : 0;
  return count;
}

// The payload the fake puts on the wire for a builder's fields.
std::string PayloadOf(const TwsFields& fields) { return FakeTws::Frame(fields).substr(4); }

class ReferencePayloads : public testing::TestWithParam<int> {};

struct PayloadCase {
  std::string Name;
  std::string Payload;
  std::function<TwsFields()> Builder;
  Lines Expected;
};

TwsMessages::ContractFields EsCall() {
  return {.ConId = 680000001,
          .Symbol = "ES",
          .SecType = "FOP",
          .LastTradeDateOrContractMonth = "20240621",
          .Strike = 5010,
          .Right = "C",
          .Multiplier = "50",
          .Currency = "USD",
          .LocalSymbol = "EW3M4 C5010",
          .TradingClass = "EW3"};
}

// clang-format off
std::vector<PayloadCase> SimpleCases() {
  return {
      {"managedAccounts: id, version, the accounts",
       "15\0" "1\0" "DU123456,DU654321\0"s,
       [] { return TwsMessages::ManagedAccounts("DU123456,DU654321"); },
       {"managedAccounts DU123456,DU654321"}},
      {"tickPrice bid: id, version, ticker, tick type, price, size, attribute mask",
       "1\0" "6\0" "700000008\0" "1\0" "25.5\0" "12\0" "3\0"s,
       [] { return TwsMessages::TickPrice(700000008, 1, 25.5, 12, 3); },
       {"tickPrice 700000008 1 25.5 auto=1 pastLimit=1 preOpen=0", "tickSize 700000008 0 12"}},
      {"tickPrice delayed last before the open",
       "1\0" "6\0" "700000008\0" "68\0" "25.75\0" "3\0" "4\0"s,
       [] { return TwsMessages::TickPrice(700000008, 68, 25.75, 3, 4); },
       {"tickPrice 700000008 68 25.75 auto=0 pastLimit=0 preOpen=1", "tickSize 700000008 71 3"}},
      {"tickPrice close, which carries no size tick",
       "1\0" "6\0" "700000008\0" "9\0" "25.1\0" "0\0" "0\0"s,
       [] { return TwsMessages::TickPrice(700000008, 9, 25.1, 0, 0); },
       {"tickPrice 700000008 9 25.1 auto=0 pastLimit=0 preOpen=0"}},
      {"tickSize: id, version, ticker, tick type, size",
       "2\0" "6\0" "700000008\0" "8\0" "1500\0"s,
       [] { return TwsMessages::TickSize(700000008, 8, 1500); },
       {"tickSize 700000008 8 1500"}},
      {"tickOptionComputation: id, ticker, tick type, attribute, implied volatility, delta, "
       "option price, dividends, gamma, vega, theta, underlying price",
       "21\0" "700000009\0" "13\0" "0\0" "0.1834\0" "0.5213\0" "25.6\0" "0\0" "0.0031\0" "1.21\0"
       "-0.83\0" "5012.25\0"s,
       [] {
         return TwsMessages::TickOptionComputation(700000009, 13, 0, 0.1834, 0.5213, 25.6, 0,
                                                   0.0031, 1.21, -0.83, 5012.25);
       },
       {"tickOptionComputation 700000009 13 0 iv=0.1834 delta=0.5213 price=25.6 pvDiv=0 "
        "gamma=0.0031 vega=1.21 theta=-0.83 und=5012.25"}},
      {"tickOptionComputation with the not-computed markers -1 and -2",
       "21\0" "700000009\0" "83\0" "1\0" "-1\0" "-2\0" "-1\0" "-1\0" "-2\0" "-2\0" "-2\0" "-1\0"s,
       [] {
         return TwsMessages::TickOptionComputation(700000009, 83, 1, -1, -2, -1, -1, -2, -2, -2,
                                                   -1);
       },
       {"tickOptionComputation 700000009 83 1 iv= delta= price= pvDiv= gamma= vega= theta= "
        "und="}},
      {"tickByTick BidAsk: id, request, type 3, time, bid, ask, bid size, ask size, mask",
       "99\0" "700000007\0" "3\0" "1700000004\0" "5012.25\0" "5012.5\0" "7\0" "9\0" "2\0"s,
       [] { return TwsMessages::TickByTickBidAsk(700000007, 1700000004, 5012.25, 5012.5, 7, 9, 2); },
       {"tickByTickBidAsk 700000007 1700000004 5012.25 5012.5 7 9 bidPastLow=0 askPastHigh=1"}},
      {"orderStatus: id, order, status, filled, remaining, average price, perm id, parent, last "
       "price, client, why held, market cap price",
       "3\0" "17\0" "Submitted\0" "1\0" "1\0" "5012.25\0" "1234567890123\0" "0\0" "0\0" "42\0"
       "\0" "\0"s,
       [] { return TwsMessages::OrderStatus(17, "Submitted", 1, 1, 5012.25, 1234567890123, 42); },
       {"orderStatus 17 Submitted 1 1 5012.25 perm=1234567890123 parent=0 last=0 client=42 held= "
        "cap=0"}},
      {"orderStatus of a partly filled child order",
       "3\0" "19\0" "Submitted\0" "2\0" "1\0" "5012.375\0" "1234567890125\0" "18\0" "5012.5\0"
       "42\0" "child\0" "0\0"s,
       nullptr,
       {"orderStatus 19 Submitted 2 1 5012.375 perm=1234567890125 parent=18 last=5012.5 client=42 "
        "held=child cap=0"}},
      {"error: id, request, code, text, reject details, time in milliseconds",
       "4\0" "31\0" "201\0" "Order rejected - reason:margen insuficiente\0"
       "{\"rejectReason\":\"x\"}\0" "1700000000123\0"s,
       [] {
         return TwsMessages::Error(31, 201, "Order rejected - reason:margen insuficiente",
                                   1700000000123, "{\"rejectReason\":\"x\"}");
       },
       {"error 31 1700000000123 201 Order rejected - reason:margen insuficiente "
        "json={\"rejectReason\":\"x\"}"}},
      {"updateAccountValue: id, version, key, value, currency, account",
       "6\0" "2\0" "ExchangeRate\0" "0.9213\0" "EUR\0" "DU123456\0"s,
       [] { return TwsMessages::AccountValue("ExchangeRate", "0.9213", "EUR", "DU123456"); },
       {"updateAccountValue ExchangeRate 0.9213 EUR DU123456"}},
      {"position: id, version, account, contract without primary exchange, quantity, cost",
       "61\0" "3\0" "DU123456\0" "680000001\0" "ES\0" "FOP\0" "20240621\0" "5010\0" "C\0" "50\0"
       "\0" "USD\0" "EW3M4 C5010\0" "EW3\0" "-2\0" "1275.5\0"s,
       [] { return TwsMessages::Position("DU123456", EsCall(), "-2", 1275.5); },
       {"position DU123456 680000001/ES/FOP/20240621/5010/C/50//USD/EW3M4 C5010/EW3 -2 1275.5"}},
      {"positionEnd: id, version",
       "62\0" "1\0"s,
       [] { return TwsMessages::PositionEnd(); },
       {"positionEnd"}},
      {"accountSummary: id, version, request, account, tag, value, currency",
       "63\0" "1\0" "900000002\0" "DU123456\0" "AvailableFunds\0" "98750.5\0" "USD\0"s,
       [] {
         return TwsMessages::AccountSummary(900000002, "DU123456", "AvailableFunds", "98750.5",
                                            "USD");
       },
       {"accountSummary 900000002 DU123456 AvailableFunds 98750.5 USD"}},
      {"accountSummaryEnd: id, version, request",
       "64\0" "1\0" "900000002\0"s,
       [] { return TwsMessages::AccountSummaryEnd(900000002); },
       {"accountSummaryEnd 900000002"}},
      {"pnl: id, request, daily, unrealized, realized",
       "94\0" "900000003\0" "-125.5\0" "40.25\0" "-165.75\0"s,
       [] { return TwsMessages::Pnl(900000003, -125.5, 40.25, -165.75); },
       {"pnl 900000003 -125.5 40.25 -165.75"}},
      {"securityDefinitionOptionParameter: id, request, exchange, underlying, trading class, "
       "multiplier, expirations, strikes",
       "75\0" "700000003\0" "CME\0" "495512551\0" "EW3\0" "50\0" "2\0" "20240621\0" "20240614\0"
       "3\0" "5000\0" "5012.5\0" "4990\0"s,
       [] {
         return TwsMessages::SecDefOptParameter(700000003, "CME", 495512551, "EW3", "50",
                                                {"20240621", "20240614"}, {5000, 5012.5, 4990});
       },
       {"securityDefinitionOptionParameter 700000003 CME 495512551 EW3 50 exp 20240621 20240614 "
        "strikes 5000 5012.5 4990"}},
      {"securityDefinitionOptionParameterEnd: id, request, without a version",
       "76\0" "700000003\0"s,
       [] { return TwsMessages::SecDefOptParameterEnd(700000003); },
       {"securityDefinitionOptionParameterEnd 700000003"}},
      {"symbolSamples: id, request, count, then per match contract id, symbol, type, primary "
       "exchange, currency, derivative types, description, issuer",
       "79\0" "700000002\0" "2\0"
       "495512563\0" "MES\0" "IND\0" "CME\0" "USD\0" "2\0" "FUT\0" "FOP\0" "Micro E-mini S&P 500\0"
       "\0"
       "7777\0" "MESO\0" "STK\0" "NASDAQ\0" "USD\0" "0\0" "MESO NUMISMATICS\0" "\0"s,
       [] {
         return TwsMessages::SymbolSamples(
             700000002, {{495512563, "MES", "IND", "CME", "USD", {"FUT", "FOP"},
                          "Micro E-mini S&P 500"},
                         {7777, "MESO", "STK", "NASDAQ", "USD", {}, "MESO NUMISMATICS"}});
       },
       {"symbolSamples 700000002 {495512563 MES IND CME USD FUT FOP 'Micro E-mini S&P 500'} "
        "{7777 MESO STK NASDAQ USD 'MESO NUMISMATICS'}"}},
      {"historicalData: id, request, count, then time, open, high, low, close, volume, average, "
       "trades; no start and end any more",
       "17\0" "700000004\0" "2\0"
       "1704153600\0" "4800\0" "4810.5\0" "4790.25\0" "4805\0" "1200\0" "4801.5\0" "300\0"
       "1704240000\0" "4805\0" "4820\0" "4800\0" "4815.75\0" "80000\0" "4811\0" "9000\0"s,
       [] {
         return TwsMessages::HistoricalData(
             700000004, {{"1704153600", 4800, 4810.5, 4790.25, 4805, 1200, 4801.5, 300},
                         {"1704240000", 4805, 4820, 4800, 4815.75, 80000, 4811, 9000}});
       },
       {"historicalData 700000004 1704153600 4800 4810.5 4790.25 4805 1200 4801.5 300",
        "historicalData 700000004 1704240000 4805 4820 4800 4815.75 80000 4811 9000"}},
      {"historicalDataEnd: id, request, start, end",
       "108\0" "700000004\0" "20240101 15:00:00\0" "20240103 15:00:00\0"s,
       [] {
         return TwsMessages::HistoricalDataEnd(700000004, "20240101 15:00:00",
                                               "20240103 15:00:00");
       },
       {"historicalDataEnd 700000004 20240101 15:00:00 20240103 15:00:00"}},
      {"contractDataEnd: id, version, request",
       "52\0" "1\0" "720000001\0"s,
       [] { return TwsMessages::ContractDataEnd(720000001); },
       {"contractDetailsEnd 720000001"}},
      {"execDetailsEnd: id, version, request",
       "55\0" "1\0" "900000001\0"s,
       [] { return TwsMessages::ExecDetailsEnd(900000001); },
       {"execDetailsEnd 900000001"}},
      {"openOrderEnd: id, version",
       "53\0" "1\0"s,
       [] { return TwsMessages::OpenOrderEnd(); },
       {"openOrderEnd"}},
      {"currentTimeInMillis: id, milliseconds",
       "109\0" "1704205867123\0"s,
       [] { return TwsMessages::CurrentTimeInMillis(1704205867123); },
       {"currentTimeInMillis 1704205867123"}},
  };
}
// clang-format on

TEST_P(ReferencePayloads, EachMessageDecodesAndTheFakeWritesTheSameLayout) {
  for (const PayloadCase& payload_case : SimpleCases()) {
    RecordingWrapper wrapper;
    EDecoder(GetParam(), &wrapper).ProcessMessage(payload_case.Payload);
    EXPECT_EQ(wrapper.Lines(), payload_case.Expected) << payload_case.Name;
    if (payload_case.Builder) {
      EXPECT_EQ(PayloadOf(payload_case.Builder()), payload_case.Payload) << payload_case.Name;
    }
  }
}

// Keeps the structures of the messages whose callbacks carry whole objects.
class Captured : public vc::ibkr::DefaultEWrapper {
 public:
  void openOrder(int order_id, const Contract& contract, const Order& order,
                 const OrderState& state) override {
    OrderId = order_id;
    OrderContract = contract;
    OpenOrder = order;
    State = state;
  }
  void contractDetails(int req_id, const ContractDetails& details) override {
    RequestId = req_id;
    Details = details;
  }
  void execDetails(int req_id, const Contract& contract, const Execution& execution) override {
    RequestId = req_id;
    ExecutionContract = contract;
    Fill = execution;
  }

  std::optional<int> OrderId;
  std::optional<int> RequestId;
  Contract OrderContract;
  Order OpenOrder;
  OrderState State;
  ContractDetails Details;
  Contract ExecutionContract;
  Execution Fill;
};

// clang-format off
// An ES futures option call as contractData describes it; every field that the decoder keeps
// has a value of its own, so a field read from the wrong place shows.
const std::string kEsCallDetails =
    // id, request, symbol, type, expiry with time and zone, last trade date, strike, right,
    // exchange, currency, local symbol, market name, trading class, contract id, min tick,
    // multiplier
    "10\0" "720000001\0" "ES\0" "FOP\0" "20240621 08:30 US/Central\0" "20240621\0" "5010\0" "C\0"
    "CME\0" "USD\0" "EW3M4 C5010\0" "EW3\0" "EW3\0" "680000001\0" "0.05\0" "50\0"
    // order types, valid exchanges, price magnifier, underlying contract id, long name (escaped),
    // primary exchange, contract month, industry, category, subcategory, time zone
    "ACTIVETIM,AD,GTC,LMT,MKT,STP,STPLMT,WHATIF\0" "CME\0" "1\0" "495512551\0"
    "E-mini S\\u0026P 500\0" "\0" "202406\0" "\0" "\0" "\0" "US/Central\0"
    // trading hours, liquid hours, EV rule, EV multiplier, security ids (none)
    "20240620:1700-20240621:0830;20240621:1700-20240622:1600\0"
    "20240620:0830-20240620:1600;20240621:0830-20240621:1600\0" "\0" "\0" "0\0"
    // aggregation group, underlying symbol and type, market rules, real expiration date, stock
    // type, min size, size increment, suggested size increment, ineligibility reasons (none)
    "2147483647\0" "ES\0" "FUT\0" "3223,3223\0" "20240621\0" "\0" "1\0" "1\0" "1\0" "0\0"s;

// A fill of 2 MES; the submitter follows from server version 198 on.
const std::string kMesFill =
    // id, request, order id, contract (no primary exchange)
    "11\0" "900000001\0" "17\0" "495512563\0" "MES\0" "FUT\0" "20240621\0" "0\0" "\0" "5\0"
    "CME\0" "USD\0" "MESM4\0" "MES\0"
    // execution id, time, account, exchange, side, shares, price, perm id, client, liquidation,
    // cumulative quantity, average price, order reference, EV rule, EV multiplier, model code,
    // last liquidity, pending price revision
    "0000e0d5.6574a1b2.01.01\0" "20240102 15:31:07 Europe/Madrid\0" "DU123456\0" "CME\0" "BOT\0"
    "2\0" "5012.25\0" "1234567890123\0" "42\0" "0\0" "3\0" "5012.125\0" "KVX\0" "\0" "\0" "\0"
    "2\0" "0\0"s;

// The answer to a what-if "BAG" order, as TWS writes it: the unset delta-neutral order type
// "None" with its eight fields, unset doubles as the largest double. Then the submitter from
// version 198 and imbalanceOnly from 199 on.
const std::string kWhatIfBagOpenOrder =
    // id, order id; contract: id, symbol, type, expiry, strike, right ("?" for none),
    // multiplier, exchange, currency, local symbol, trading class
    "5\0" "31\0" "28812380\0" "ES\0" "BAG\0" "\0" "0\0" "?\0" "\0" "CME\0" "USD\0" "28812380\0"
    "COMB\0"
    // action, quantity, type, limit, aux, tif, OCA group, account, open/close, origin,
    // reference, client, perm id, outside RTH, hidden, discretionary amount, good after time,
    // shares allocation
    "BUY\0" "1\0" "LMT\0" "1.75\0" "0.0\0" "GTD\0" "\0" "DU123456\0" "\0" "0\0" "KVO\0" "47\0"
    "1234567890124\0" "1\0" "0\0" "0\0" "\0" "1234567890124.0/DU123456/100\0"
    // FA group, method, percentage, model code, good till date, rule 80A, percent offset,
    // settling firm, short sale slot, designated location, exempt code, auction strategy,
    // starting price, stock ref price, delta, stock range lower, upper, display size, block,
    // sweep, all or none, min qty, OCA type, eTradeOnly, firmQuoteOnly, nbboPriceCap, parent,
    // trigger method
    "\0" "\0" "\0" "\0" "20240621 15:00:00 US/Central\0" "0\0" "\0" "\0" "0\0" "\0" "-1\0" "0\0"
    "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "0\0" "0\0" "\0" "3\0" "0\0" "0\0" "\0" "0\0" "0\0"
    // volatility, volatility type, delta-neutral order type, aux price, then its conId,
    // settling firm, clearing account, clearing intent, open/close, short sale, short sale
    // slot, designated location
    "\0" "0\0" "None\0" "\0" "0\0" "\0" "\0" "\0" "?\0" "0\0" "0\0" "\0"
    // continuous update, reference price type, trail stop price, trailing percent, basis
    // points, basis points type, combo legs description
    "0\0" "0\0" "\0" "\0" "\0" "\0" "640000001|-1,640000002|1\0"
    // two legs: conId, ratio, action, exchange, open/close, short sale slot, designated
    // location, exempt code; no per-leg prices, no smart combo routing parameters
    "2\0" "640000001\0" "1\0" "SELL\0" "CME\0" "0\0" "0\0" "\0" "-1\0"
    "640000002\0" "1\0" "BUY\0" "CME\0" "0\0" "0\0" "\0" "-1\0" "0\0" "0\0"
    // scale init level size, subs level size, price increment, hedge type, opt out smart
    // routing, clearing account, clearing intent, not held, delta-neutral contract, algo
    // strategy, solicited
    "\0" "\0" "\0" "\0" "0\0" "\0" "\0" "0\0" "0\0" "\0" "0\0"
    // what-if, status, initial/maintenance margin and equity with loan before, change, after
    "1\0" "PreSubmitted\0" "105320.5\0" "84256.4\0" "250480.25\0" "1250.5\0" "1000\0" "-3.1\0"
    "106571\0" "85256.4\0" "250477.15\0"
    // commission and fees, minimum, maximum, their currency, margin currency
    "2.47\0" "1.7976931348623157E308\0" "1.7976931348623157E308\0" "USD\0" "USD\0"
    // the nine margin figures outside regular hours
    "105320.5\0" "84256.4\0" "250480.25\0" "1250.5\0" "1000\0" "-3.1\0" "106571\0" "85256.4\0"
    "250477.15\0"
    // suggested size, reject reason, allocations (none), warning text
    "1\0" "\0" "0\0" "Order size exceeds the position limit\0"
    // randomize size, randomize price, conditions (none), adjusted order type, trigger price,
    // trail stop price, limit price offset, adjusted stop, stop limit, trailing amount,
    // trailing unit
    "0\0" "0\0" "0\0" "None\0" "\0" "\0" "\0" "\0" "\0" "\0" "0\0"
    // soft dollar tier name, value, display name, cash qty, don't use auto price for hedge,
    // OMS container, discretionary up to limit, price management algo, duration, post to ATS,
    // auto cancel parent
    "\0" "\0" "\0" "\0" "0\0" "0\0" "0\0" "0\0" "\0" "\0" "0\0"
    // min trade qty, min compete size, compete against best offset, mid offsets at whole and
    // half, customer account, professional customer, bond accrued interest, include overnight,
    // ext operator, manual order indicator
    "\0" "\0" "\0" "\0" "\0" "\0" "0\0" "\0" "0\0" "\0" "\0"s;
// clang-format on

std::string WhatIfBagOpenOrder(int version) {
  return kWhatIfBagOpenOrder + (version >= 198 ? "jdoe\0"s : "") + (version >= 199 ? "1\0"s : "");
}

std::string MesFill(int version) { return kMesFill + (version >= 198 ? "jdoe\0"s : ""); }

TEST_P(ReferencePayloads, ContractDataKeepsEveryFieldOfAnOptionContract) {
  Captured captured;
  EDecoder(GetParam(), &captured).ProcessMessage(kEsCallDetails);

  ContractDetails expected;
  expected.Contract = {.ConId = 680000001,
                       .Symbol = "ES",
                       .SecType = "FOP",
                       .LastTradeDateOrContractMonth = "20240621",
                       .Strike = 5010,
                       .Right = "C",
                       .Multiplier = "50",
                       .Exchange = "CME",
                       .Currency = "USD",
                       .LocalSymbol = "EW3M4 C5010",
                       .TradingClass = "EW3"};
  expected.MarketName = "EW3";
  expected.MinTick = 0.05;
  expected.OrderTypes = "ACTIVETIM,AD,GTC,LMT,MKT,STP,STPLMT,WHATIF";
  expected.ValidExchanges = "CME";
  expected.PriceMagnifier = 1;
  expected.UnderConId = 495512551;
  expected.LongName = "E-mini S&P 500";
  expected.ContractMonth = "202406";
  expected.TimeZoneId = "US/Central";
  expected.TradingHours = "20240620:1700-20240621:0830;20240621:1700-20240622:1600";
  expected.LiquidHours = "20240620:0830-20240620:1600;20240621:0830-20240621:1600";
  expected.AggGroup = 2147483647;
  expected.UnderSymbol = "ES";
  expected.UnderSecType = "FUT";
  expected.MarketRuleIds = "3223,3223";
  expected.RealExpirationDate = "20240621";
  expected.LastTradeTime = "08:30";
  expected.MinSize = 1;
  expected.SizeIncrement = 1;
  expected.SuggestedSizeIncrement = 1;
  EXPECT_EQ(captured.RequestId, 720000001);
  EXPECT_EQ(captured.Details, expected);

  TwsMessages::DetailsFields fields{.Contract = EsCall()};
  fields.Contract.LastTradeDateOrContractMonth = "20240621 08:30 US/Central";
  EXPECT_EQ(FieldCount(PayloadOf(TwsMessages::ContractData(720000001, fields))),
            FieldCount(kEsCallDetails));
}

TEST_P(ReferencePayloads, ExecDetailsKeepsEveryFieldOfAFill) {
  const int version = GetParam();
  Captured captured;
  EDecoder(version, &captured).ProcessMessage(MesFill(version));

  Execution expected{.ExecId = "0000e0d5.6574a1b2.01.01",
                     .Time = "20240102 15:31:07 Europe/Madrid",
                     .AcctNumber = "DU123456",
                     .Exchange = "CME",
                     .Side = "BOT",
                     .Shares = 2,
                     .Price = 5012.25,
                     .PermId = 1234567890123,
                     .ClientId = 42,
                     .OrderId = 17,
                     .CumQty = 3,
                     .AvgPrice = 5012.125,
                     .OrderRef = "KVX",
                     .LastLiquidity = 2,
                     .Submitter = version >= 198 ? "jdoe" : ""};
  Contract contract{.ConId = 495512563,
                    .Symbol = "MES",
                    .SecType = "FUT",
                    .LastTradeDateOrContractMonth = "20240621",
                    .Multiplier = "5",
                    .Exchange = "CME",
                    .Currency = "USD",
                    .LocalSymbol = "MESM4",
                    .TradingClass = "MES"};
  EXPECT_EQ(captured.RequestId, 900000001);
  EXPECT_EQ(captured.Fill, expected);
  EXPECT_EQ(captured.ExecutionContract, contract);

  TwsMessages::ExecutionFields fields{.Contract = {.Multiplier = "5"}};
  EXPECT_EQ(FieldCount(PayloadOf(TwsMessages::ExecDetails(version, 900000001, fields))),
            FieldCount(MesFill(version)));
}

TEST_P(ReferencePayloads, OpenOrderKeepsTheWhatIfStateOfACombination) {
  const int version = GetParam();
  Captured captured;
  EDecoder(version, &captured).ProcessMessage(WhatIfBagOpenOrder(version));

  Contract contract{
      .ConId = 28812380,
      .Symbol = "ES",
      .SecType = "BAG",
      .Right = "?",
      .Exchange = "CME",
      .Currency = "USD",
      .LocalSymbol = "28812380",
      .TradingClass = "COMB",
      .ComboLegsDescrip = "640000001|-1,640000002|1",
      .ComboLegs = {ComboLeg{.ConId = 640000001, .Ratio = 1, .Action = "SELL", .Exchange = "CME"},
                    ComboLeg{.ConId = 640000002, .Ratio = 1, .Action = "BUY", .Exchange = "CME"}}};
  Order order{.OrderId = 31,
              .ClientId = 47,
              .PermId = 1234567890124,
              .Action = "BUY",
              .TotalQuantity = 1,
              .OrderType = "LMT",
              .LmtPrice = 1.75,
              .AuxPrice = 0,
              .Tif = "GTD",
              .OcaType = 3,
              .Account = "DU123456",
              .OrderRef = "KVO",
              .OutsideRth = true,
              .GoodTillDate = "20240621 15:00:00 US/Central",
              .WhatIf = true,
              .ImbalanceOnly = version >= 199,
              .Submitter = version >= 198 ? "jdoe" : ""};
  OrderState state{.Status = "PreSubmitted",
                   .InitMarginBefore = "105320.5",
                   .MaintMarginBefore = "84256.4",
                   .EquityWithLoanBefore = "250480.25",
                   .InitMarginChange = "1250.5",
                   .MaintMarginChange = "1000",
                   .EquityWithLoanChange = "-3.1",
                   .InitMarginAfter = "106571",
                   .MaintMarginAfter = "85256.4",
                   .EquityWithLoanAfter = "250477.15",
                   .CommissionAndFees = 2.47,
                   .MinCommissionAndFees = kUnsetDouble,
                   .MaxCommissionAndFees = kUnsetDouble,
                   .CommissionAndFeesCurrency = "USD",
                   .MarginCurrency = "USD",
                   .SuggestedSize = 1,
                   .WarningText = "Order size exceeds the position limit"};
  EXPECT_EQ(captured.OrderId, 31);
  EXPECT_EQ(captured.OrderContract, contract);
  EXPECT_EQ(captured.OpenOrder, order);
  EXPECT_EQ(captured.State, state);

  TwsMessages::OpenOrderFields fields{
      .ComboLegs = {{640000001, 1, "SELL", "CME"}, {640000002, 1, "BUY", "CME"}}};
  EXPECT_EQ(FieldCount(PayloadOf(TwsMessages::OpenOrder(version, fields))),
            FieldCount(WhatIfBagOpenOrder(version)));
}

INSTANTIATE_TEST_SUITE_P(Versions, ReferencePayloads, testing::Values(197, 198, 199, 200));

}  // namespace
