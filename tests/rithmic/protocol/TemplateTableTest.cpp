/*
 * Checks the table that maps protocol template ids to protobuf message types, both as a list and
 * through the parser that uses it. ExpectedTable is a separate statement of what the table must
 * hold, and three tests walk it: one compares it with RithmicTemplates::Table(), one checks that
 * requests and replies pair up, and one parses a minimal body for each id. The other two tests use
 * their own input: ids that must not resolve, and a fuller message that must survive decoding and
 * encoding.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GoldenMessage.h"
#include "rithmic/proto/base.pb.h"

namespace vc::rithmic::test {
namespace {

using google::protobuf::Message;

// How the client uses each message: it sends it, awaits it as a reply, handles it when it comes
// unasked, drops it on arrival, or only keeps it decodable.
enum class Direction { kSent, kAwaited, kHandled, kIgnored, kDecodedOnly };
using enum Direction;

// The name leaves out the protobuf package; EachIdGivesItsOwnType puts "rti." in front of it to
// get the full name.
struct Entry {
  std::string name;
  Direction direction;
};

// Template id to message name and direction, as the protocol assigns them.
const std::map<int, Entry>& ExpectedTable() {
  // Built once, on the first call, and returned by reference, so iterators from separate calls
  // belong to the same map. AwaitedRepliesFollowTheirRequests needs this when it compares find()
  // from one call with end() from another.
  static const std::map<int, Entry> table = {
      {10, {"RequestLogin", kSent}},
      {11, {"ResponseLogin", kAwaited}},
      {12, {"RequestLogout", kSent}},
      {13, {"ResponseLogout", kIgnored}},
      {16, {"RequestRithmicSystemInfo", kDecodedOnly}},
      {17, {"ResponseRithmicSystemInfo", kDecodedOnly}},
      {18, {"RequestHeartbeat", kSent}},
      {19, {"ResponseHeartbeat", kIgnored}},
      {75, {"Reject", kHandled}},
      {77, {"ForcedLogout", kHandled}},
      {100, {"RequestMarketDataUpdate", kSent}},
      {101, {"ResponseMarketDataUpdate", kAwaited}},
      {109, {"RequestSearchSymbols", kDecodedOnly}},
      {110, {"ResponseSearchSymbols", kDecodedOnly}},
      {113, {"RequestFrontMonthContract", kSent}},
      {114, {"ResponseFrontMonthContract", kAwaited}},
      {150, {"LastTrade", kHandled}},
      {151, {"BestBidOffer", kHandled}},
      {200, {"RequestTimeBarUpdate", kDecodedOnly}},
      {201, {"ResponseTimeBarUpdate", kDecodedOnly}},
      {202, {"RequestTimeBarReplay", kSent}},
      {203, {"ResponseTimeBarReplay", kAwaited}},
      {206, {"RequestTickBarReplay", kDecodedOnly}},
      {207, {"ResponseTickBarReplay", kDecodedOnly}},
      {250, {"TimeBar", kDecodedOnly}},
      {300, {"RequestLoginInfo", kSent}},
      {301, {"ResponseLoginInfo", kAwaited}},
      {302, {"RequestAccountList", kSent}},
      {303, {"ResponseAccountList", kAwaited}},
      {308, {"RequestSubscribeForOrderUpdates", kSent}},
      {309, {"ResponseSubscribeForOrderUpdates", kAwaited}},
      {310, {"RequestTradeRoutes", kSent}},
      {311, {"ResponseTradeRoutes", kAwaited}},
      {312, {"RequestNewOrder", kSent}},
      {313, {"ResponseNewOrder", kAwaited}},
      {314, {"RequestModifyOrder", kSent}},
      {315, {"ResponseModifyOrder", kAwaited}},
      {316, {"RequestCancelOrder", kSent}},
      {317, {"ResponseCancelOrder", kAwaited}},
      {320, {"RequestShowOrders", kSent}},
      {321, {"ResponseShowOrders", kAwaited}},
      {346, {"RequestCancelAllOrders", kDecodedOnly}},
      {347, {"ResponseCancelAllOrders", kDecodedOnly}},
      {350, {"TradeRoute", kDecodedOnly}},
      {351, {"RithmicOrderNotification", kHandled}},
      {352, {"ExchangeOrderNotification", kHandled}},
      {400, {"RequestPnLPositionUpdates", kSent}},
      {401, {"ResponsePnLPositionUpdates", kAwaited}},
      {402, {"RequestPnLPositionSnapshot", kSent}},
      {403, {"ResponsePnLPositionSnapshot", kAwaited}},
      {450, {"InstrumentPnLPositionUpdate", kHandled}},
      {451, {"AccountPnLPositionUpdate", kHandled}},
      {3504, {"RequestExitPosition", kDecodedOnly}},
      {3505, {"ResponseExitPosition", kDecodedOnly}},
  };
  return table;
}

// Both tables are brought to the same id-to-name form and compared as whole maps, so a missing id,
// an extra id and a wrong name each fail. A new message therefore needs an entry in ExpectedTable
// and new totals here.
TEST(TemplateTableTest, HoldsExactlyTheKnownIds) {
  std::map<int, std::string> actual;
  for (const auto& [id, prototype] : RithmicTemplates::Table()) {
    actual[id] = prototype->GetDescriptor()->name();
    // Find must hand out the very prototype the table holds, not an equal copy.
    EXPECT_EQ(RithmicTemplates::Find(id), prototype);
  }
  std::map<int, std::string> expected;
  std::map<Direction, int> directions;
  for (const auto& [id, entry] : ExpectedTable()) {
    expected[id] = entry.name;
    // A direction met for the first time starts at 0, because operator[] value-initializes the
    // count.
    ++directions[entry.direction];
  }
  EXPECT_EQ(actual, expected);
  // The directions add up to the same total: 16 + 14 + 8 + 2 + 14 = 54. Two more messages are sent
  // than awaited, since the replies to logout (12) and heartbeat (18) are ignored.
  EXPECT_EQ(actual.size(), 54u);
  EXPECT_EQ(directions[kSent], 16);
  EXPECT_EQ(directions[kAwaited], 14);
  EXPECT_EQ(directions[kHandled], 8);
  EXPECT_EQ(directions[kIgnored], 2);
  EXPECT_EQ(directions[kDecodedOnly], 14);
}

// A request's reply has the next id, and every awaited message is such a reply.
TEST(TemplateTableTest, AwaitedRepliesFollowTheirRequests) {
  for (const auto& [id, entry] : ExpectedTable()) {
    if (entry.direction != kAwaited) continue;
    const auto request = ExpectedTable().find(id - 1);
    // This has to stop the test, as the next lines dereference the iterator.
    ASSERT_NE(request, ExpectedTable().end()) << entry.name;
    EXPECT_EQ(request->second.direction, kSent) << entry.name;
    // "Request" has seven letters, so for id 11 the entry at 10, "RequestLogin", is cut to "Login"
    // and becomes "ResponseLogin".
    EXPECT_EQ("Response" + request->second.name.substr(7), entry.name);
  }
}

// A body holding only its template id decodes as the type registered under that id, with the id
// and nothing else.
TEST(TemplateTableTest, EachIdGivesItsOwnType) {
  for (const auto& [id, entry] : ExpectedTable()) {
    const std::string& name = entry.name;
    SCOPED_TRACE(name);
    rti::Base header;
    header.set_template_id(id);
    // No entry has the id -1, so the check below shows that TryParse wrote the value itself.
    int template_id = -1;
    std::shared_ptr<const Message> message;
    ASSERT_TRUE(RithmicTemplates::TryParse(header.SerializeAsString(), template_id, message));
    EXPECT_EQ(template_id, id);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDescriptor()->full_name(), "rti." + name);
    const auto* field = message->GetDescriptor()->FindFieldByName("template_id");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(message->GetReflection()->GetInt32(*message, field), id);
    // Equal bytes show that decoding added no field of its own to the message.
    EXPECT_EQ(message->SerializeAsString(), header.SerializeAsString());
  }
}

// An id outside the table is refused but still reported through template_id, so a caller can tell
// which id it was. The ids tried include direct neighbours of known ones, such as 14 after 13 and
// 3506 after 3505.
TEST(TemplateTableTest, UnknownIdsGiveNoMessage) {
  for (int id : {0, 15, 331, 14, 3506, -1}) {
    SCOPED_TRACE(id);
    rti::Base header;
    header.set_template_id(id);
    // 99 is none of the ids tried, so a TryParse that left the argument alone on failure would be
    // noticed.
    int template_id = 99;
    std::shared_ptr<const Message> message;
    EXPECT_FALSE(RithmicTemplates::TryParse(header.SerializeAsString(), template_id, message));
    EXPECT_EQ(template_id, id);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(RithmicTemplates::Find(id), nullptr);
  }
}

// Encoding the decoded message gives back the same bytes only if no field was lost or changed, and
// if the body lists its fields in the order the encoder writes them.
TEST(TemplateTableTest, DecodedMessageKeepsEveryField) {
  const std::string body = vc::test::FromHex(
      "80 EA 30 01 A2 E1 35 02 45 53 AA E1 35 03 43 4D 45 C2 E9 40 01 61 98 A6 4B 03 98 B6 4B 64 "
      "88 EA 30 05");
  int template_id = -1;
  std::shared_ptr<const Message> message;
  ASSERT_TRUE(RithmicTemplates::TryParse(body, template_id, message));
  EXPECT_EQ(template_id, 100);
  EXPECT_EQ(message->SerializeAsString(), body);
}

}  // namespace
}  // namespace vc::rithmic::test
