#pragma once

#include <string>
#include <string_view>

namespace vc::core {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the UTF-8 sequence at text[i] and advances i past it. An invalid byte (a stray
// continuation, an overlong form, a surrogate, a cut sequence) gives U+FFFD and advances by one,
// as a lenient text decoder does. Requires i < text.size().
char32_t DecodeUtf8(std::string_view text, size_t& i);

void AppendUtf8(std::string& out, char32_t code_point);

bool IsValidUtf8(std::string_view text);

// The text with every invalid byte replaced by U+FFFD.
std::string RepairedUtf8(std::string_view text);

// The number of UTF-16 code units of the text: characters beyond U+FFFF count twice, as in a
// QString.
size_t Utf16Length(std::string_view text);

// The longest start of the text that holds at most max_units UTF-16 code units (a character
// beyond U+FFFF is kept whole or not at all); invalid bytes become U+FFFD.
std::string Utf16Prefix(std::string_view text, size_t max_units);

// White space as the runtime's text functions see it (ASCII blanks and controls 9-13, the
// Unicode space separators, line and paragraph separators, U+0085 and U+00A0).
bool IsWhiteSpace(char32_t code_point);

// The text without white space at either end.
std::string TrimWhiteSpace(std::string_view text);

// The text in capitals by the invariant (locale-free) rules, one code point for one; invalid
// bytes become U+FFFD.
std::string ToUpperInvariant(std::string_view text);

// The text in small letters by the same invariant rules.
std::string ToLowerInvariant(std::string_view text);

// The text without white space at its end.
std::string TrimEndWhiteSpace(std::string_view text);

// True when the text is empty or only white space.
bool IsBlank(std::string_view text);

}  // namespace vc::core
