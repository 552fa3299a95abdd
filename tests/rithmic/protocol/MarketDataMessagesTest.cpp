/*
 * Pins the wire bytes and defaults of the market-data messages: front-month and symbol searches,
 * the subscribe request, and the trades and quotes that follow. Requests are built and compared
 * byte for byte; the other tests check what a receiver sees when a field is absent or has another
 * type than the message declares.
 */
#include <gtest/gtest.h>

#include "GoldenMessage.h"
#include "rithmic/proto/best_bid_offer.pb.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/request_front_month_contract.pb.h"
#include "rithmic/proto/request_market_data_update.pb.h"
#include "rithmic/proto/request_search_symbols.pb.h"
#include "rithmic/proto/response_search_symbols.pb.h"

namespace vc::rithmic::test {
namespace {

TEST(MarketDataMessagesTest, FrontMonthRequestWritesItsFalseFlag) {
  rti::RequestFrontMonthContract request;
  request.set_template_id(113);
  request.set_symbol("ES");
  request.set_exchange("CME");
  // The false flag is set explicitly and so costs four of the 21 bytes counted below.
  request.set_need_updates(false);
  ExpectGolden(request, "A2 E1 35 02 45 53 AA E1 35 03 43 4D 45 80 AF 4B 00 98 B6 4B 71");
  EXPECT_EQ(request.ByteSizeLong(), 21u);
}

// The pattern is set first but written second, since its field number 155008 is above 154467, that
// of template_id.
TEST(MarketDataMessagesTest, SearchPatternFollowsTheTemplateId) {
  rti::RequestSearchSymbols request;
  request.set_pattern(rti::RequestSearchSymbols::CONTAINS);
  request.set_template_id(109);
  ExpectGolden(request, "98 B6 4B 6D 80 D8 4B 02");
}

TEST(MarketDataMessagesTest, InstrumentTypeIsTextInTheResponseOnly) {
  // instrument_type "FUTURE" as text, then template_id 110.
  constexpr std::string_view kText = "A2 E2 35 06 46 55 54 55 52 45 98 B6 4B 6E";
  const auto response = Decode<rti::ResponseSearchSymbols>(kText);
  EXPECT_EQ(response.instrument_type(), "FUTURE");
  EXPECT_TRUE(response.unknown_fields().empty());

  // The request declares instrument_type under the same number with another type, so the text
  // cannot be read into it. It is kept as unrecognised and moves behind template_id when written.
  const auto request = Decode<rti::RequestSearchSymbols>(kText);
  EXPECT_FALSE(request.has_instrument_type());
  EXPECT_EQ(request.unknown_fields().field_count(), 1);
  EXPECT_EQ(Encode(request), Hex("98 B6 4B 6E A2 E2 35 06 46 55 54 55 52 45"));
}

TEST(MarketDataMessagesTest, SubscribeRequest) {
  rti::RequestMarketDataUpdate request;
  request.set_template_id(100);
  request.add_user_msg("a");
  request.set_symbol("ES");
  request.set_exchange("CME");
  request.set_request(rti::RequestMarketDataUpdate::SUBSCRIBE);
  // The two flags are separate bits, so joining them gives 3 and one request asks for both trades
  // and quotes.
  request.set_update_bits(rti::RequestMarketDataUpdate::LAST_TRADE |
                          rti::RequestMarketDataUpdate::BBO);
  ExpectGolden(request,
               "80 EA 30 01 A2 E1 35 02 45 53 AA E1 35 03 43 4D 45 C2 E9 40 01 61 98 A6 4B 03 "
               "98 B6 4B 64");
  EXPECT_EQ(request.ByteSizeLong(), 30u);
  EXPECT_EQ(request.update_bits(), 3u);
}

TEST(MarketDataMessagesTest, TradeWithOnlySymbolReadsDefaults) {
  rti::LastTrade trade;
  trade.set_template_id(150);
  trade.set_symbol("ES");
  ExpectGolden(trade, "A2 E1 35 02 45 53 98 B6 4B 96 01");

  const auto decoded = Decode<rti::LastTrade>("A2 E1 35 02 45 53 98 B6 4B 96 01");
  // A price of 0.0 does not say whether a price was sent, so code that cares must ask
  // has_trade_price first.
  EXPECT_FALSE(decoded.has_trade_price());
  EXPECT_EQ(decoded.trade_price(), 0.0);
  EXPECT_EQ(decoded.trade_size(), 0);
  EXPECT_EQ(decoded.ssboe(), 0);
  EXPECT_EQ(decoded.usecs(), 0);
  EXPECT_EQ(decoded.exchange(), "");
  EXPECT_EQ(decoded.trade_time(), "");
}

TEST(MarketDataMessagesTest, EachQuoteMessageHasItsOwnPresenceBits) {
  // Bit 4 is PRECENT_CHANGE in a trade and LEAN_PRICE in a quote, so presence bits must be tested
  // with the enum of the message they came in.
  EXPECT_EQ(rti::LastTrade::PRECENT_CHANGE, 4);
  EXPECT_EQ(rti::LastTrade::PresenceBits_Name(rti::LastTrade::PRECENT_CHANGE), "PRECENT_CHANGE");
  EXPECT_EQ(rti::LastTrade::LAST_TRADE, 1);
  EXPECT_EQ(rti::BestBidOffer::LEAN_PRICE, 4);
  EXPECT_EQ(rti::RequestMarketDataUpdate::ADJUSTED_CLOSE, 65536);
  EXPECT_NE(rti::LastTrade::PresenceBits_descriptor(),
            rti::BestBidOffer::PresenceBits_descriptor());
}

TEST(MarketDataMessagesTest, QuoteWithOnlyAnAsk) {
  rti::BestBidOffer quote;
  quote.set_template_id(151);
  // A double is eight bytes, low byte first: 4501.25 is 0x40B1954000000000, seen reversed in the
  // bytes below.
  quote.set_ask_price(4501.25);
  // ask_price (100025) then template_id.
  ExpectGolden(quote, "C9 EB 30 00 00 00 00 40 95 B1 40 98 B6 4B 97 01");
  // The missing bid is visible only through presence, as its getter would give 0.0.
  EXPECT_FALSE(quote.has_bid_price());
}

}  // namespace
}  // namespace vc::rithmic::test
