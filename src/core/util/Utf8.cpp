/*
 * Decodes and encodes UTF-8 one code point at a time and builds checks, trimming, UTF-16 counts
 * and case changes on that. The functions that walk a text do so through DecodeUtf8, which moves
 * the index by at least one byte on each call, so their loops end on malformed input too. Those
 * that rebuild the text through AppendUtf8 replace invalid bytes, while the trimming ones slice
 * the original and keep them.
 */
#include "core/util/Utf8.h"

#include <QChar>

namespace vc::core {

char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  size_t length = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length. The bytes C0 80 decode to 0, below 0x80, and
  // are refused as overlong.
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return kReplacementCharacter;
  }
  if (i + length > text.size()) {
    ++i;
    return kReplacementCharacter;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh: C3 41
      // gives U+FFFD and then A.
      ++i;
      return kReplacementCharacter;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacementCharacter;
  }
  i += length;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Three bits go in the lead byte and six in each of the others: U+1F600 becomes F0 9F 98 80.
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    // An invalid byte decodes to U+FFFD after one byte; a real U+FFFD takes three.
    if (DecodeUtf8(text, i) == kReplacementCharacter && i - start == 1) return false;
  }
  return true;
}

std::string RepairedUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) AppendUtf8(out, DecodeUtf8(text, i));
  return out;
}

bool IsWhiteSpace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

std::string TrimWhiteSpace(std::string_view text) {
  size_t begin = 0;
  size_t end = 0;
  bool seen = false;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    if (!IsWhiteSpace(DecodeUtf8(text, i))) {
      if (!seen) begin = start;
      seen = true;
      // Moves past every character that is not white space, so blanks inside the text stay: " a b
      // " ends with begin 1 and end 4.
      end = i;
    }
  }
  return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string TrimEndWhiteSpace(std::string_view text) {
  size_t end = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsWhiteSpace(DecodeUtf8(text, i))) end = i;
  }
  return std::string(text.substr(0, end));
}

bool IsBlank(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsWhiteSpace(DecodeUtf8(text, i))) return false;
  }
  return true;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) units += DecodeUtf8(text, i) > 0xFFFF ? 2 : 1;
  return units;
}

std::string Utf16Prefix(std::string_view text, size_t max_units) {
  std::string out;
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t code_point = DecodeUtf8(text, i);
    units += code_point > 0xFFFF ? 2 : 1;
    // Tested before appending, so a pair that does not fit is left out whole: for an a followed by
    // U+1F600 and a limit of 2, the count goes from 1 to 3 and the result is the a alone.
    if (units > max_units) break;
    AppendUtf8(out, code_point);
  }
  return out;
}

std::string ToUpperInvariant(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) AppendUtf8(out, QChar::toUpper(DecodeUtf8(text, i)));
  return out;
}

std::string ToLowerInvariant(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) AppendUtf8(out, QChar::toLower(DecodeUtf8(text, i)));
  return out;
}

}  // namespace vc::core
