/*
 * Compares, hashes and prints protobuf messages of any type through descriptors and reflection.
 * Equals and Hash walk the fields in the same descriptor order and read them through the same two
 * helpers, and both recurse into nested messages and finish with the unknown fields. That shared
 * path is what keeps them in agreement, so a change to how one reads a value must reach the other.
 * ToString stands apart and works on a masked copy when a password is set.
 */
#include "rithmic/protocol/MessageContract.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/json_util.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>

namespace vc::rithmic {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// One read value in a form that compares and hashes as Equals wants: integers widened, floating
// point as its bit pattern, strings by their bytes.
using Value = std::variant<int64_t, uint64_t, bool, std::string_view>;

// index < 0 reads the singular field; scratch keeps a string alive while the view is used.
Value ReadValue(const Message& m, const FieldDescriptor* f, int index, std::string& scratch) {
  // The explicit int64_t and uint64_t pick the variant's alternative. Two reads of one field
  // always land in the same alternative, so comparing them compares the values alone.
  const Reflection* r = m.GetReflection();
  const bool listed = index >= 0;
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return int64_t{listed ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f)};
    case FieldDescriptor::CPPTYPE_INT64:
      return int64_t{listed ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f)};
    case FieldDescriptor::CPPTYPE_ENUM:
      // Read as a number rather than as an enum descriptor, so a value the enum does not name
      // still compares by its number.
      return int64_t{listed ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f)};
    case FieldDescriptor::CPPTYPE_UINT32:
      return uint64_t{listed ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f)};
    case FieldDescriptor::CPPTYPE_UINT64:
      return uint64_t{listed ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f)};
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return std::bit_cast<uint64_t>(listed ? r->GetRepeatedDouble(m, f, index)
                                            : r->GetDouble(m, f));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return uint64_t{
          std::bit_cast<uint32_t>(listed ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f))};
    case FieldDescriptor::CPPTYPE_BOOL:
      return listed ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f);
    case FieldDescriptor::CPPTYPE_STRING:
      // The reference may point into the message or into scratch, so the view is valid only while
      // both live and stay unchanged.
      return std::string_view(listed ? r->GetRepeatedStringReference(m, f, index, &scratch)
                                     : r->GetStringReference(m, f, &scratch));
    case FieldDescriptor::CPPTYPE_MESSAGE:
      // SameValue and HashValue send message fields to ReadMessage before coming here, so the zero
      // below is never compared for them.
      break;
  }
  return int64_t{0};
}

// An absent singular message reads as the type's default instance, so it equals one that is
// present but empty.
const Message& ReadMessage(const Message& m, const FieldDescriptor* f, int index) {
  const Reflection* r = m.GetReflection();
  return index >= 0 ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f);
}

bool SameValue(const Message& a, const Message& b, const FieldDescriptor* f, int index) {
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
    return Equals(ReadMessage(a, f, index), ReadMessage(b, f, index));
  }
  // Two buffers are needed because both views are alive during the comparison; a shared one could
  // be overwritten by the second read.
  std::string scratch_a;
  std::string scratch_b;
  return ReadValue(a, f, index, scratch_a) == ReadValue(b, f, index, scratch_b);
}

// Covers this message's own level only; nested messages add theirs when Equals or Hash recurses
// into them. The bytes follow the stored order, so the same unknown fields in another order count
// as different.
std::string UnknownBytes(const Message& m) {
  std::string bytes;
  m.GetReflection()->GetUnknownFields(m).SerializeToString(&bytes);
  return bytes;
}

// The result depends on the order of the calls, because the old seed is shifted into the new one.
// Swapped list elements therefore normally hash differently, as Equals tells them apart.
void Mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t HashValue(const Message& m, const FieldDescriptor* f, int index) {
  if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) return Hash(ReadMessage(m, f, index));
  std::string scratch;
  return std::hash<Value>{}(ReadValue(m, f, index, scratch));
}

std::string PrintText(const Message& message) {
  std::string text;
  if (google::protobuf::util::MessageToJsonString(message, &text).ok()) return text;
  return message.ShortDebugString();
}

}  // namespace

bool Equals(const Message& a, const Message& b) {
  // Besides saving work, this ends the comparison at once when a nested message is absent on both
  // sides, since both reads then give the same default instance.
  if (&a == &b) return true;
  const Descriptor* type = a.GetDescriptor();
  if (type != b.GetDescriptor()) return false;
  const Reflection* ra = a.GetReflection();
  const Reflection* rb = b.GetReflection();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* f = type->field(i);
    if (!f->is_repeated()) {
      if (!SameValue(a, b, f, -1)) return false;
      continue;
    }
    const int size = ra->FieldSize(a, f);
    // Checked before the loop because the index k must be valid in both lists.
    if (size != rb->FieldSize(b, f)) return false;
    for (int k = 0; k < size; ++k) {
      if (!SameValue(a, b, f, k)) return false;
    }
  }
  return UnknownBytes(a) == UnknownBytes(b);
}

std::size_t Hash(const Message& message) {
  const Descriptor* type = message.GetDescriptor();
  const Reflection* r = message.GetReflection();
  std::size_t seed = std::hash<std::string_view>{}(type->full_name());
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* f = type->field(i);
    if (!f->is_repeated()) {
      Mix(seed, HashValue(message, f, -1));
      continue;
    }
    const int size = r->FieldSize(message, f);
    // The length marks where a list ends. Without it, "a" in one list followed by an empty list
    // would feed the same values as an empty list followed by "a".
    Mix(seed, static_cast<std::size_t>(size));
    for (int k = 0; k < size; ++k) Mix(seed, HashValue(message, f, k));
  }
  Mix(seed, std::hash<std::string>{}(UnknownBytes(message)));
  return seed;
}

std::string ToString(const Message& message) {
  // The text form is what lands in logs, and the login request carries the user's password in
  // clear: the printed copy shows that it is set, never its value.
  const FieldDescriptor* password = message.GetDescriptor()->FindFieldByName("password");
  // An unset password skips the copy and stays out of the text. SetString also requires a singular
  // string field, which these tests establish.
  if (password != nullptr && !password->is_repeated() &&
      password->cpp_type() == FieldDescriptor::CPPTYPE_STRING &&
      message.GetReflection()->HasField(message, password)) {
    // The mask goes into a copy of the same dynamic type, so the caller's message keeps its real
    // password and can still be sent.
    std::unique_ptr<Message> masked(message.New());
    masked->CopyFrom(message);
    masked->GetReflection()->SetString(masked.get(), password, "***");
    return PrintText(*masked);
  }
  return PrintText(message);
}

}  // namespace vc::rithmic
