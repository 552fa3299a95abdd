#pragma once

#include <QRegularExpression>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingKind.h"
#include "core/drawings/DrawingStyle.h"
#include "core/util/Json.h"

namespace vc::core {

// The drawings of each instrument symbol (compared case-sensitively), in the order the symbols
// were first added.
struct DrawingsBySymbol {
  std::vector<std::pair<std::string, std::vector<DrawingPtr>>> Entries;

  // The symbol's list; null when the symbol has no entry.
  const std::vector<DrawingPtr>* Find(std::string_view symbol) const;
  // Replaces the symbol's list, adding the symbol last when it has no entry.
  void Set(std::string_view symbol, std::vector<DrawingPtr> drawings);
};

// The drawings file: a JSON object mapping each symbol to the array of its drawings. A user may
// edit or copy the file, so the reader takes what it can and drops a malformed drawing alone;
// the writer is indented with CR LF line ends. UI thread; no state.
class DrawingStore {
 public:
  static constexpr const char* FileName = "drawings.json";

  // The file's drawings; empty for a missing, unreadable or malformed file (never fails, logs
  // nothing). For showing a chart.
  static DrawingsBySymbol Load(const std::string& path);
  // The drawings a save starts from: as Load, except that a file that exists but cannot be
  // read fails with its FileError and a malformed one is set aside first (see
  // ReadJsonObjectToRewrite), so a save never writes over what it could not read.
  static DrawingsBySymbol LoadToRewrite(const std::string& path);
  // Writes the symbols whose list is not empty, in order, through the sibling with the
  // extension replaced by ".tmp", creating the folder when missing. Failures propagate.
  static void Save(const std::string& path, const DrawingsBySymbol& drawings);

  // The object of one drawing, keys in the file's order.
  static Json Serialize(const Drawing& drawing);
  // The drawing of one element; null when it is not a valid drawing.
  static DrawingPtr Parse(const Json& element);
  // The kind of an exact (case-sensitive) name of the file, such as "TREND_LINE".
  static std::optional<DrawingKind> ParseKind(std::string_view text);
  // The name a kind is written with; "RECTANGLE" for a value outside the enumeration.
  static std::string_view KindName(DrawingKind kind);
  // The style of a "style" value; each member that is missing or invalid takes its default.
  static DrawingStyle ParseStyle(const Json& element);
  // The colours a file may hold: "#" and six hexadecimal digits.
  static const QRegularExpression& HexColor();
};

}  // namespace vc::core
