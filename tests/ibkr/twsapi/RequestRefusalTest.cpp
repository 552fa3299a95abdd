#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TwsTestClient.h"
#include "ibkr/twsapi/WireFormat.h"
#include "support/FakeTws.h"

using vc::ibkr::Contract;
using vc::ibkr::EClientSocket;
using vc::ibkr::ExecutionFilter;
using vc::ibkr::Order;
using vc::test::FakeTws;
using vc::test::TwsTestClient;
using Fields = std::vector<std::string>;

namespace {

constexpr int kPlaceOrder = 3;
constexpr int kReqExecutions = 7;
constexpr int kReqCurrentTimeInMillis = 105;

// Positions after the message id of placeOrder: quantity, limit and aux price.
constexpr size_t kQuantityField = 16;
constexpr size_t kLimitField = 18;
constexpr size_t kAuxField = 19;

Contract OrderContract() {
  Contract contract;
  contract.ConId = 495512563;
  contract.Exchange = "CME";
  return contract;
}

Order Limit(double quantity, double price) {
  Order order;
  order.OrderId = 17;
  order.Action = "BUY";
  order.OrderType = "LMT";
  order.TotalQuantity = quantity;
  order.LmtPrice = price;
  order.Tif = "DAY";
  order.OrderRef = "KVX";
  return order;
}

class ServerVersion : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(tws_.Port()));
    ASSERT_TRUE(client_.PumpUntilLines(2));  // managedAccounts, nextValidId
    client_.Wrapper.Clear();
  }

  // The connection still carries the next request, and nothing of the refused one came first.
  // The refused request wrote nothing: the next request reaches TWS, and no more requests of
  // the refused kind than before.
  void ExpectNothingSentAndStillUsable(int refused_id, size_t sent_before) {
    const size_t pings = tws_.RequestsWithId(kReqCurrentTimeInMillis).size();
    client_.Client.reqCurrentTimeInMillis();
    ASSERT_TRUE(tws_.WaitForRequest(kReqCurrentTimeInMillis, pings));
    EXPECT_EQ(tws_.RequestsWithId(refused_id).size(), sent_before);
    EXPECT_TRUE(client_.Client.IsConnected());
  }

  FakeTws tws_{GetParam()};
  TwsTestClient client_;
};

struct GatedCase {
  std::string Name;
  int MessageId;
  int FirstVersion;
  std::function<void(EClientSocket&)> Send;
  std::string Field;
  Fields LastFields;  // how the request ends once it carries the field
};

std::vector<GatedCase> GatedCases() {
  return {
      {"imbalance-only order",
       kPlaceOrder,
       199,
       [](EClientSocket& c) {
         Order order = Limit(1, 5012.25);
         order.ImbalanceOnly = true;
         c.placeOrder(17, OrderContract(), order);
       },
       "imbalanceOnly",
       {"1"}},
      {"executions of the last days",
       kReqExecutions,
       200,
       [](EClientSocket& c) {
         ExecutionFilter filter;
         filter.LastNDays = 3;
         c.reqExecutions(900000001, filter);
       },
       "lastNDays",
       {"3", "0"}},
      {"executions of given dates",
       kReqExecutions,
       200,
       [](EClientSocket& c) {
         ExecutionFilter filter;
         filter.SpecificDates = {20240102, 20240103};
         c.reqExecutions(900000001, filter);
       },
       "specificDates",
       {"", "2", "20240102", "20240103"}},
  };
}

TEST_P(ServerVersion, AFieldTheServerCannotCarryRefusesTheRequest) {
  for (const GatedCase& gated : GatedCases()) {
    SCOPED_TRACE(gated.Name);
    client_.Wrapper.Clear();
    const size_t sent_before = tws_.RequestsWithId(gated.MessageId).size();
    gated.Send(client_.Client);

    if (GetParam() < gated.FirstVersion) {
      const auto errors = client_.Wrapper.LinesOf("error");
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(" 0 503 TWS está desactualizado"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find("«" + gated.Field + "»"), std::string::npos) << errors[0];
      ExpectNothingSentAndStillUsable(gated.MessageId, sent_before);
    } else {
      auto received = tws_.WaitForRequest(gated.MessageId, sent_before);
      ASSERT_TRUE(received);
      ASSERT_GE(received->Fields.size(), gated.LastFields.size());
      EXPECT_EQ(Fields(received->Fields.end() - gated.LastFields.size(), received->Fields.end()),
                gated.LastFields);
      EXPECT_TRUE(client_.Wrapper.LinesOf("error").empty());
    }
  }
}

struct TextCase {
  std::string Name;
  int MessageId;
  std::function<void(EClientSocket&)> Send;
  std::string Field;
};

std::vector<TextCase> TextCases() {
  return {
      {"order reference", kPlaceOrder,
       [](EClientSocket& c) {
         Order order = Limit(1, 5012.25);
         order.OrderRef = "KVX:estrategia-año";
         c.placeOrder(17, OrderContract(), order);
       },
       "orderRef"},
      {"OCA group", kPlaceOrder,
       [](EClientSocket& c) {
         Order order = Limit(1, 5012.25);
         order.OcaGroup = "KVX-\xE2\x82\xAC";
         c.placeOrder(17, OrderContract(), order);
       },
       "ocaGroup"},
      {"account with a tab", kPlaceOrder,
       [](EClientSocket& c) {
         Order order = Limit(1, 5012.25);
         order.Account = "DU123\t456";
         c.placeOrder(17, OrderContract(), order);
       },
       "account"},
      {"symbol search", 81, [](EClientSocket& c) { c.reqMatchingSymbols(700000001, "Café"); },
       "pattern"},
      {"PnL account", 92, [](EClientSocket& c) { c.reqPnL(900000003, "DU1\x01", ""); }, "account"},
      {"contract symbol", 9,
       [](EClientSocket& c) {
         Contract contract;
         contract.Symbol = "ÑAS";
         c.reqContractDetails(700000002, contract);
       },
       "symbol"},
  };
}

TEST_P(ServerVersion, ATextThatIsNotPrintableAsciiIsRefusedAndNothingIsWritten) {
  for (const TextCase& text : TextCases()) {
    SCOPED_TRACE(text.Name);
    client_.Wrapper.Clear();
    text.Send(client_.Client);
    const auto errors = client_.Wrapper.LinesOf("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(" 0 579 Petición no enviada a TWS: el campo «" + text.Field + "»"),
              std::string::npos)
        << errors[0];
    ExpectNothingSentAndStillUsable(text.MessageId, 0);
  }
}

TEST_P(ServerVersion, QuantitiesAndPricesTravelAsPlainNumbers) {
  struct Case {
    double Quantity;
    double Price;
    std::string QuantityText;
    std::string PriceText;
  };
  const Case cases[] = {
      {1000000, 100000, "1000000", "100000"},
      {2, 0.25, "2", "0.25"},
      {3, 6800.125, "3", "6800.125"},
      {1, 0.0000001, "1", "0.0000001"},
  };
  size_t index = 0;
  for (const Case& c : cases) {
    client_.Client.placeOrder(17, OrderContract(), Limit(c.Quantity, c.Price));
    auto received = tws_.WaitForRequest(kPlaceOrder, index++);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->Fields[kQuantityField], c.QuantityText);
    EXPECT_EQ(received->Fields[kLimitField], c.PriceText);
    EXPECT_EQ(received->Fields[kAuxField], "");
  }
}

TEST_P(ServerVersion, TheLongMinimumSizeReadsAsUnset) {
  tws_.Send({"2", "6", "700000009", "8", "-9223372036854775808"});  // tickSize
  ASSERT_TRUE(client_.PumpUntilLines(1));
  EXPECT_EQ(client_.Wrapper.Lines(), std::vector<std::string>{"tickSize 700000009 8 "});
}

INSTANTIATE_TEST_SUITE_P(Versions, ServerVersion, testing::Values(197, 198, 199, 200));

TEST(NumberSpelling, DoublesAreWrittenFixedWithTheShortestDigits) {
  struct Case {
    double Value;
    std::string Text;
  };
  const Case cases[] = {
      {1e6, "1000000"},       {1e5, "100000"}, {0.25, "0.25"},
      {6800.125, "6800.125"}, {-0.5, "-0.5"},  {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},    {0.1, "0.1"},    {123456789.123, "123456789.123"},
  };
  for (const Case& c : cases) {
    vc::ibkr::FieldWriter out;
    out.Double(c.Value).Dec(c.Value).DoubleMax(c.Value);
    EXPECT_EQ(out.Payload(), c.Text + '\0' + c.Text + '\0' + c.Text + '\0') << c.Text;
  }
  vc::ibkr::FieldWriter tiny;
  tiny.Double(4.9406564584124654e-324);
  EXPECT_EQ(tiny.Payload().size(), 2 + 323 + 1 + 1u);  // "0." 323 zeros, "5", NUL
}

TEST(NumberSpelling, EveryUnsetSizeSpellingReadsAsUnset) {
  for (const char* text : {"", "2147483647", "9223372036854775807", "-9223372036854775808",
                           "1.7976931348623157E308"}) {
    const std::string payload = std::string(text) + '\0';
    vc::ibkr::FieldReader in(payload);
    EXPECT_EQ(in.Dec(), vc::ibkr::kUnsetDecimal) << text;
  }
}

}  // namespace
