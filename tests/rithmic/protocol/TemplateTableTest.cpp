#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GoldenMessage.h"
#include "rithmic/proto/base.pb.h"

namespace vc::rithmic::test {
namespace {

using google::protobuf::Message;

// Template id to message name, as the protocol assigns them.
const std::map<int, std::string>& ExpectedTable() {
  static const std::map<int, std::string> table = {
      {10, "RequestLogin"},
      {11, "ResponseLogin"},
      {12, "RequestLogout"},
      {13, "ResponseLogout"},
      {16, "RequestRithmicSystemInfo"},
      {17, "ResponseRithmicSystemInfo"},
      {18, "RequestHeartbeat"},
      {19, "ResponseHeartbeat"},
      {75, "Reject"},
      {77, "ForcedLogout"},
      {100, "RequestMarketDataUpdate"},
      {101, "ResponseMarketDataUpdate"},
      {109, "RequestSearchSymbols"},
      {110, "ResponseSearchSymbols"},
      {113, "RequestFrontMonthContract"},
      {114, "ResponseFrontMonthContract"},
      {150, "LastTrade"},
      {151, "BestBidOffer"},
      {200, "RequestTimeBarUpdate"},
      {201, "ResponseTimeBarUpdate"},
      {202, "RequestTimeBarReplay"},
      {203, "ResponseTimeBarReplay"},
      {206, "RequestTickBarReplay"},
      {207, "ResponseTickBarReplay"},
      {250, "TimeBar"},
  };
  return table;
}

TEST(TemplateTableTest, HoldsExactlyTheKnownIds) {
  std::map<int, std::string> actual;
  for (const auto& [id, prototype] : RithmicTemplates::Table()) {
    actual[id] = prototype->GetDescriptor()->name();
    EXPECT_EQ(RithmicTemplates::Find(id), prototype);
  }
  EXPECT_EQ(actual, ExpectedTable());
}

// A body holding only its template id decodes as the type registered under that id, with the id
// and nothing else.
TEST(TemplateTableTest, EachIdGivesItsOwnType) {
  for (const auto& [id, name] : ExpectedTable()) {
    SCOPED_TRACE(name);
    rti::Base header;
    header.set_template_id(id);
    int template_id = -1;
    std::shared_ptr<const Message> message;
    ASSERT_TRUE(RithmicTemplates::TryParse(header.SerializeAsString(), template_id, message));
    EXPECT_EQ(template_id, id);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDescriptor()->full_name(), "rti." + name);
    const auto* field = message->GetDescriptor()->FindFieldByName("template_id");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(message->GetReflection()->GetInt32(*message, field), id);
    EXPECT_EQ(message->SerializeAsString(), header.SerializeAsString());
  }
}

TEST(TemplateTableTest, UnknownIdsGiveNoMessage) {
  for (int id : {0, 15, 331, 14, 3506, -1}) {
    SCOPED_TRACE(id);
    rti::Base header;
    header.set_template_id(id);
    int template_id = 99;
    std::shared_ptr<const Message> message;
    EXPECT_FALSE(RithmicTemplates::TryParse(header.SerializeAsString(), template_id, message));
    EXPECT_EQ(template_id, id);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(RithmicTemplates::Find(id), nullptr);
  }
}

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
