/*
 * Checks the helpers that reach template_id, user_msg and rp_code by name in whatever message they
 * are given, so callers need not know its type. The tests contrast messages that declare those
 * fields with messages that do not.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rithmic/proto/forced_logout.pb.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/reject.pb.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/protocol/RithmicFields.h"

namespace vc::rithmic::test {
namespace {

using Texts = std::vector<std::string>;

TEST(FieldsTest, MessagesWithoutTheSharedListsReadAsEmpty) {
  rti::LastTrade trade;
  trade.set_template_id(150);
  EXPECT_EQ(RithmicFields::TemplateId(trade), 150);
  EXPECT_EQ(RithmicFields::UserMessage(trade), std::nullopt);
  EXPECT_EQ(RithmicFields::ResponseCodes(trade), Texts{});
  // A missing list gives nullopt, while a declared but empty one gives an empty vector, as
  // user_msg in a Reject does below.
  EXPECT_EQ(RithmicFields::Repeated(trade, "rp_code"), std::nullopt);
  // A field of that name that is not a list of texts is no such list either.
  EXPECT_EQ(RithmicFields::Repeated(trade, "symbol"), std::nullopt);

  rti::ForcedLogout logout;
  // ForcedLogout has no user_msg, so the call leaves the message empty instead of failing.
  RithmicFields::SetUserMessage(logout, "k");
  EXPECT_EQ(logout.ByteSizeLong(), 0U);
  EXPECT_EQ(RithmicFields::TemplateId(logout), 0);
}

TEST(FieldsTest, SharedListsAreReadInOrderAndUserMessageIsAppended) {
  rti::Reject reject;
  reject.add_rp_code("3");
  reject.add_rp_code("xyz");
  EXPECT_EQ(RithmicFields::ResponseCodes(reject), (Texts{"3", "xyz"}));
  EXPECT_EQ(RithmicFields::UserMessage(reject), std::nullopt);
  EXPECT_EQ(RithmicFields::Repeated(reject, "user_msg"), Texts{});

  rti::RequestLogin login;
  login.add_user_msg("first");
  RithmicFields::SetUserMessage(login, "second");
  EXPECT_EQ(RithmicFields::Repeated(login, "user_msg"), (Texts{"first", "second"}));
  // The setter appends, so a message that already had a text still reports the earlier one as its
  // user message.
  EXPECT_EQ(RithmicFields::UserMessage(login), "first");
}

}  // namespace
}  // namespace vc::rithmic::test
