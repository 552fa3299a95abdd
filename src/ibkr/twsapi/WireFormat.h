#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// After the handshake every message is a frame: a 4-byte big-endian length, then that many
// bytes of NUL-terminated text fields, the message id first. A length of 0 or above this
// bound cannot come from a sane peer and ends the connection.
inline constexpr uint32_t kMaxFrameLength = 16u * 1024u * 1024u;

// A message TWS sent that this client cannot read (bad number, fields missing).
class TwsProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 4-byte big-endian length prefix.
std::string LengthPrefix(size_t length);
uint32_t ReadLengthPrefix(const char* four_bytes);

// Builds one message payload. Numbers are written without regard to the user's locale, in plain
// fixed notation; the ...Max forms write an empty field for the API's unset value.
class FieldWriter {
 public:
  // Throws std::invalid_argument when the text holds a NUL, which would split the field.
  FieldWriter& Text(std::string_view text);
  FieldWriter& Int(int value);
  FieldWriter& Long(int64_t value);
  FieldWriter& Double(double value);
  FieldWriter& Bool(bool value);
  FieldWriter& IntMax(int value);
  FieldWriter& DoubleMax(double value);
  FieldWriter& Dec(Decimal value);
  // "tag=value;" for each option, all in one field.
  FieldWriter& Options(const std::vector<TagValue>& options);

  const std::string& Payload() const { return payload_; }
  // The length prefix followed by the payload.
  std::string Frame() const;

 private:
  std::string payload_;
};

// Reads the fields of one message payload in order. Reading past the last field throws
// TwsProtocolError, unless the reader was told that the rest is optional.
class FieldReader {
 public:
  // The reader keeps views into the payload, which must outlive it.
  explicit FieldReader(std::string_view payload);
  explicit FieldReader(std::string&&) = delete;

  std::string_view View();
  std::string Text() { return std::string(View()); }
  int Int();
  int IntMax();  // empty: kUnsetInteger
  int64_t Long();
  double Double();
  double DoubleMax();  // empty: kUnsetDouble
  bool Bool();
  Decimal Dec();  // empty or one of the API's unset spellings: kUnsetDecimal
  void Skip(int count = 1);
  // The length of a list whose elements take fields_each fields: a negative length, or one
  // longer than the fields left, is a TwsProtocolError, so a corrupt count cannot make the
  // reader skip a wrapped-around number of fields or loop far past the message.
  int ListLength(int fields_each = 1);

  bool AtEnd() const { return next_ >= fields_.size(); }
  size_t Count() const { return fields_.size(); }
  // From here on, missing trailing fields read as empty instead of failing.
  void RestIsOptional() { rest_optional_ = true; }

 private:
  std::vector<std::string_view> fields_;
  size_t next_ = 0;
  bool rest_optional_ = false;
};

// Splits a payload into its fields (a missing final NUL still ends the last field).
std::vector<std::string_view> SplitFields(std::string_view payload);

// TWS escapes non-ASCII characters of some texts as \uXXXX; this turns them back into UTF-8.
std::string DecodeUnicodeEscapes(std::string_view text);

}  // namespace vc::ibkr
