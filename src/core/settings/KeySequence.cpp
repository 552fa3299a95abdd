/*
 * Cuts a key combination at each '+', respells every piece and sorts the pieces into held
 * modifiers and a single key. The result is rebuilt from those two, so the order and repetition of
 * modifiers in the input leave no trace: "shift + control+w" becomes "Ctrl+Shift+W".
 */
#include "core/settings/KeySequence.h"

#include <QChar>
#include <optional>

#include "core/util/Utf8.h"

namespace vc::core {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// One piece in its canonical spelling. Case is changed one character at a time (simple case
// mapping), so a single character stays a single character ("ß" stays "ß").
std::string MapPiece(std::string_view piece) {
  // Aliases go first, because changing case alone would turn "control" into "Control", which
  // ModifierIndex does not know.
  for (const KeySequence::Alias& alias : KeySequence::Aliases) {
    if (EqualsIgnoringCase(piece, alias.Name)) return std::string(alias.Canonical);
  }
  std::string mapped;
  size_t i = 0;
  bool first = true;
  while (i < piece.size()) {
    // DecodeUtf8 moves i past the character it reads; the loop has no step of its own.
    const char32_t c = DecodeUtf8(piece, i);
    AppendUtf8(mapped, first ? QChar::toUpper(c) : QChar::toLower(c));
    first = false;
  }
  return mapped;
}

// Compares exactly, so the name must already have been through MapPiece. The index is also the
// modifier's slot in Normalize's held array.
std::optional<size_t> ModifierIndex(std::string_view name) {
  for (size_t i = 0; i < KeySequence::ModifierOrder.size(); ++i) {
    if (KeySequence::ModifierOrder[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string KeySequence::Normalize(std::string_view text) {
  if (IsBlank(text)) return {};
  bool held[ModifierOrder.size()] = {};
  std::optional<std::string> key;
  size_t start = 0;
  while (true) {
    const size_t plus = text.find('+', start);
    const std::string piece =
        TrimWhiteSpace(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
    // A leading, trailing or doubled '+' leaves an empty piece, which rejects the whole text.
    if (piece.empty()) return {};
    std::string mapped = MapPiece(piece);
    if (const std::optional<size_t> modifier = ModifierIndex(mapped)) {
      held[*modifier] = true;
    } else {
      // A second piece that is not a modifier, as in "A+B", makes the combination invalid.
      if (key) return {};
      key = std::move(mapped);
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (!key) return {};
  std::string result;
  for (size_t i = 0; i < ModifierOrder.size(); ++i) {
    if (!held[i]) continue;
    result += ModifierOrder[i];
    result += '+';
  }
  return result + *key;
}

}  // namespace vc::core
