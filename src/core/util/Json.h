#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The one JSON reader and writer of every store.
//
// Reading: ParseJson takes strict JSON text (no comments, no trailing commas), skips a leading
// byte-order mark, turns invalid UTF-8 into U+FFFD and refuses nesting deeper than 64 levels.
// Values are then taken with one of two families of getters:
//   - lenient Try... getters answer none for a value of another kind (files whose unreadable
//     keys keep their defaults);
//   - strict Read... getters throw JsonError (files where a wrong kind fails the whole read).
// Integers are accepted only when written without fraction or exponent and within 32 bits
// (2.5, 2.0, 2E0 and "2" are refused); doubles from any finite JSON number.
//
// Writing: WriteJson prints the members in their stored order, indented by two spaces or with
// no white space at all, whole doubles without ".0" and every double in its shortest
// round-trip form ("0.1", "2", "1E+16", "1E-05"); a non-finite double fails with JsonError.
// Strings use either the conservative default escaping (everything outside printable ASCII and
// the characters " & ' + < > ` as \u escapes with upper-case hex) or the relaxed one (only the
// quotation mark, the backslash and control characters escaped).
namespace vc::core {

// Objects keep their members in the order they were read or added, so a store can rewrite a
// file without moving the keys it does not own.
using Json = nlohmann::ordered_json;

// Invalid JSON text, or a value of the wrong kind for a strict reader.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxJsonDepth = 64;

// How ParseJson treats a number too large for a double (1e400), which is valid JSON text.
enum class JsonOverflow {
  Refuse,  // the whole text is refused: strict readers accept no such value anyway
  AsNull,  // read as null, so a lenient store falls back for that one value, not the whole file
};

Json ParseJson(std::string_view text, JsonOverflow overflow = JsonOverflow::Refuse);

// Reads the text as ParseJson does, but hands each value to the reader as it is read instead of
// building a tree, so the reader decides what is kept. A reader method that returns false ends
// the reading, and so does a parse error after the reader's parse_error: the answer is then
// false. What the reader throws passes through; a text nested too deep throws JsonError.
bool ReadJsonEvents(std::string_view text, Json::json_sax_t& reader,
                    JsonOverflow overflow = JsonOverflow::Refuse);

// The member of an object with that exact (case-sensitive) name; null when the value is not an
// object or has no such member.
const Json* FindMember(const Json& object, std::string_view name);

// Lenient getters: the value when it has the kind, none otherwise (null, other kind, range).
std::optional<int32_t> TryInt32(const Json& value);
std::optional<double> TryDouble(const Json& value);
std::optional<bool> TryBool(const Json& value);
std::optional<std::string> TryString(const Json& value);

// Strict getters: the value, or JsonError naming `what` (a member name) in its message.
int32_t ReadInt32(const Json& value, std::string_view what);
double ReadDouble(const Json& value, std::string_view what);
bool ReadBool(const Json& value, std::string_view what);
std::optional<std::string> ReadNullableString(const Json& value, std::string_view what);
// Throw JsonError naming `what` unless the value is an object, respectively an array.
void RequireObject(const Json& value, std::string_view what);
void RequireArray(const Json& value, std::string_view what);

enum class JsonEscaping {
  Default,  // non-ASCII and HTML-sensitive characters as \u escapes
  Relaxed,  // non-ASCII written as UTF-8; only ", \ and control characters escaped
};

struct JsonWriteOptions {
  bool Indented = true;  // two spaces per level, one member or element per line
  JsonEscaping Escaping = JsonEscaping::Default;
  bool CrLf = false;  // line ends of indented text
};

std::string WriteJson(const Json& value, const JsonWriteOptions& options = {});

}  // namespace vc::core
