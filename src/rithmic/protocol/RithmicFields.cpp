/*
 * Finds shared fields by name in a message's descriptor and reads or writes them through
 * reflection, so no generated message type is needed here. Each lookup checks the field's shape
 * before reflection touches it, and a type lacking the field gives an empty or neutral result
 * instead of an error.
 */
#include "rithmic/protocol/RithmicFields.h"

#include <google/protobuf/descriptor.h>

namespace vc::rithmic {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Reflection calls abort the program when the field's type or repetition does not match, so both
// are checked here for every text list. Protobuf bytes fields share this C++ type and pass too.
const FieldDescriptor* RepeatedTextField(const Message& message, std::string_view name) {
  const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(std::string(name));
  if (field == nullptr || !field->is_repeated() ||
      field->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
    return nullptr;
  }
  return field;
}

}  // namespace

int RithmicFields::TemplateId(const Message& message) {
  const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName("template_id");
  if (field == nullptr || field->is_repeated() ||
      field->cpp_type() != FieldDescriptor::CPPTYPE_INT32) {
    return 0;
  }
  return message.GetReflection()->GetInt32(message, field);
}

std::optional<std::string> RithmicFields::UserMessage(const Message& message) {
  const FieldDescriptor* field = RepeatedTextField(message, "user_msg");
  const auto* reflection = message.GetReflection();
  // The null test must come first, because FieldSize needs a real field.
  if (field == nullptr || reflection->FieldSize(message, field) == 0) return std::nullopt;
  return reflection->GetRepeatedString(message, field, 0);
}

void RithmicFields::SetUserMessage(Message& message, std::string_view text) {
  const FieldDescriptor* field = RepeatedTextField(message, "user_msg");
  if (field == nullptr) return;
  message.GetReflection()->AddString(&message, field, std::string(text));
}

std::vector<std::string> RithmicFields::ResponseCodes(const Message& message) {
  // Folds a missing field and an empty list into the same empty result; callers that must tell
  // them apart use Repeated.
  return Repeated(message, "rp_code").value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> RithmicFields::Repeated(const Message& message,
                                                                std::string_view field_name) {
  const FieldDescriptor* field = RepeatedTextField(message, field_name);
  if (field == nullptr) return std::nullopt;
  const auto* reflection = message.GetReflection();
  const int size = reflection->FieldSize(message, field);
  std::vector<std::string> values;
  values.reserve(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) values.push_back(reflection->GetRepeatedString(message, field, i));
  return values;
}

}  // namespace vc::rithmic
