#pragma once

#include <google/protobuf/message.h>

#include <cstddef>
#include <string>

namespace vc::rithmic {

// Value equality of rti messages, the way the rest of the client compares them: false for
// messages of different types; otherwise every singular field by its read value (so an absent
// field equals one set to its default), doubles by bit pattern (0.0 differs from -0.0, a NaN
// equals the same NaN), lists element by element in order, then the unrecognised fields byte for
// byte. The protobuf differencer treats presence and doubles differently, hence this one.
bool Equals(const google::protobuf::Message& a, const google::protobuf::Message& b);

// A hash that agrees with Equals: messages that are Equals hash alike.
std::size_t Hash(const google::protobuf::Message& message);

// The message as the runtime's JSON text: lowerCamelCase names, present fields only, in field
// number order. Should the JSON printer refuse a message, the runtime's one-line debug text. A
// password field prints "***" in place of its value.
std::string ToString(const google::protobuf::Message& message);

}  // namespace vc::rithmic
