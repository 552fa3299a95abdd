#pragma once

#include <google/protobuf/message.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vc::rithmic {

// The fields every rti message may share, read and written by name through the message's
// descriptor, so one piece of code serves all message types.
class RithmicFields {
 public:
  RithmicFields() = delete;

  // template_id; 0 when the type has no such 32-bit integer field or it is unset.
  static int TemplateId(const google::protobuf::Message& message);

  // The first user_msg entry; none when the type has no user_msg or the list is empty.
  static std::optional<std::string> UserMessage(const google::protobuf::Message& message);

  // Appends the text to user_msg (requests are built with it empty, so it becomes the only
  // entry); does nothing when the type has no user_msg.
  static void SetUserMessage(google::protobuf::Message& message, std::string_view text);

  // Every rp_code entry in order; empty when the type has none.
  static std::vector<std::string> ResponseCodes(const google::protobuf::Message& message);

  // The repeated text field of that name; none when the type has no such field.
  static std::optional<std::vector<std::string>> Repeated(const google::protobuf::Message& message,
                                                          std::string_view field_name);
};

}  // namespace vc::rithmic
