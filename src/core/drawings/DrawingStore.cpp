/*
 * Converts drawings between memory and the JSON file. Reading goes from the file text through
 * DrawingsOf to Parse for each element, which in turn checks the kind, the points and the style; a
 * null from Parse drops that element alone. Saving runs the other way, with Serialize building
 * each object before the whole text is written at once. Load suits display because it hides file
 * and JSON errors, while a caller about to save starts from LoadToRewrite, which lets them
 * through.
 */
#include "core/drawings/DrawingStore.h"

#include <array>
#include <charconv>
#include <system_error>

#include "core/app/TextPatterns.h"
#include "core/drawings/DrawingEdits.h"
#include "core/drawings/DrawingKinds.h"
#include "core/util/AtomicFile.h"
#include "core/util/JsonFileRewrite.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

// Read in both directions, by ParseKind and KindName. These texts are the file format, separate
// from DrawingKinds::Name, so changing one makes existing drawings of that kind unreadable.
constexpr std::array<std::pair<DrawingKind, std::string_view>, 8> kKindNames = {{
    {DrawingKind::HorizontalLine, "HORIZONTAL_LINE"},
    {DrawingKind::HorizontalRay, "HORIZONTAL_RAY"},
    {DrawingKind::TrendLine, "TREND_LINE"},
    {DrawingKind::FibRetracement, "FIB_RETRACEMENT"},
    {DrawingKind::FibExtension, "FIB_EXTENSION"},
    {DrawingKind::Rectangle, "RECTANGLE"},
    {DrawingKind::Long, "LONG_POSITION"},
    {DrawingKind::Short, "SHORT_POSITION"},
}};

constexpr std::array<DrawingLineStyle, 3> kLineStyles = {
    DrawingLineStyle::Solid, DrawingLineStyle::Dashed, DrawingLineStyle::Dotted};

// A style by member name in any letter case, or by its number written as a decimal text with
// an optional sign. A number that names no style reads as Solid, like any unmatched text.
DrawingLineStyle ParseLineStyle(const Json& value) {
  const std::optional<std::string> text = TryString(value);
  if (!text || text->empty()) return DrawingLineStyle::Solid;
  const std::string upper = ToUpperInvariant(*text);
  for (DrawingLineStyle style : kLineStyles) {
    if (upper == ToUpperInvariant(ToString(style))) return style;
  }
  std::string_view digits = *text;
  // from_chars accepts a minus sign but no plus, so "+2" is cut to "2" and reads as Dotted. A lone
  // "+" leaves nothing to parse and ends as Solid.
  if (digits.front() == '+') digits.remove_prefix(1);
  int32_t number = -1;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, number);
  // The whole text must be consumed: "2x" stops early and a number too large for 32 bits reports
  // an error, and both give Solid.
  if (error != std::errc() || stop != end) return DrawingLineStyle::Solid;
  for (DrawingLineStyle style : kLineStyles) {
    if (number == static_cast<int32_t>(style)) return style;
  }
  return DrawingLineStyle::Solid;
}

std::string ColorOr(const Json* value, std::string_view fallback) {
  if (value != nullptr) {
    if (std::optional<std::string> text = TryString(*value)) {
      // An accepted colour keeps its letter case, which counts when styles are compared.
      if (DrawingStore::HexColor().match(QString::fromStdString(*text)).hasMatch()) return *text;
    }
  }
  return std::string(fallback);
}

// True only for the literal true.
bool IsTrue(const Json* value) { return value != nullptr && TryBool(*value).value_or(false); }

// All or nothing: one item that is not a pair of numbers rejects the whole list, since skipping it
// would shift the meaning of the points after it. An empty array passes here and fails the count
// check in Parse.
std::optional<DrawingPointList> ParsePoints(const Json* value) {
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<DrawingPoint> points;
  for (const Json& item : *value) {
    if (!item.is_array() || item.size() != 2) return std::nullopt;
    const std::optional<double> time = TryDouble(item[0]);
    const std::optional<double> price = TryDouble(item[1]);
    if (!time || !price) return std::nullopt;
    points.push_back({*time, *price});
  }
  return MakePointList(std::move(points));
}

DrawingsBySymbol DrawingsOf(const Json& root) {
  DrawingsBySymbol drawings;
  if (!root.is_object()) return drawings;
  for (auto member = root.begin(); member != root.end(); ++member) {
    // A member that is not an array is passed over without affecting the other symbols.
    if (!member.value().is_array()) continue;
    std::vector<DrawingPtr> list;
    for (const Json& element : member.value()) {
      if (DrawingPtr drawing = DrawingStore::Parse(element)) list.push_back(std::move(drawing));
    }
    // A symbol whose elements were all rejected gets no entry, so Find returns null for it.
    if (!list.empty()) drawings.Set(member.key(), std::move(list));
  }
  return drawings;
}

}  // namespace

const std::vector<DrawingPtr>* DrawingsBySymbol::Find(std::string_view symbol) const {
  for (const auto& [name, drawings] : Entries) {
    if (name == symbol) return &drawings;
  }
  return nullptr;
}

void DrawingsBySymbol::Set(std::string_view symbol, std::vector<DrawingPtr> drawings) {
  for (auto& [name, list] : Entries) {
    if (name == symbol) {
      // Replacing in place keeps the symbol's position, and with it the order Save goes through.
      // An empty list is stored too, not removed.
      list = std::move(drawings);
      return;
    }
  }
  Entries.emplace_back(std::string(symbol), std::move(drawings));
}

DrawingsBySymbol DrawingStore::Load(const std::string& path) {
  try {
    const std::optional<std::string> text = ReadFileIfExists(path);
    if (!text) return {};
    // Only the two error types below are turned into an empty result; any other exception reaches
    // the caller.
    return DrawingsOf(ParseJson(*text, JsonOverflow::AsNull));
  } catch (const FileError&) {
    return {};
  } catch (const JsonError&) {
    return {};
  }
}

DrawingsBySymbol DrawingStore::LoadToRewrite(const std::string& path) {
  return DrawingsOf(ReadJsonObjectToRewrite(path));
}

void DrawingStore::Save(const std::string& path, const DrawingsBySymbol& drawings) {
  Json root = Json::object();
  for (const auto& [symbol, list] : drawings.Entries) {
    // Skipping the symbol takes it out of the file once its last drawing is deleted.
    if (list.empty()) continue;
    Json items = Json::array();
    for (const DrawingPtr& drawing : list) items.push_back(Serialize(*drawing));
    root[symbol] = std::move(items);
  }
  // The folder must exist before the temporary sibling can be created in it.
  CreateParentFolders(path);
  WriteFileAtomically(path, WriteJson(root, {.Indented = true, .CrLf = true}),
                      TempSiblingReplacingExtension(path));
}

Json DrawingStore::Serialize(const Drawing& drawing) {
  Json points = Json::array();
  // Points is dereferenced unchecked, so a drawing to be saved needs a list, even if an empty one.
  for (const DrawingPoint& point : *drawing.Points) {
    points.push_back(Json::array({point.Time, point.Price}));
  }
  Json style = Json::object();
  style["color"] = drawing.Style.Color;
  style["width"] = drawing.Style.Width;
  style["line_style"] = ToUpperInvariant(ToString(drawing.Style.LineStyle));
  style["text_color"] = drawing.Style.TextColor;
  Json object = Json::object();
  object["kind"] = std::string(KindName(drawing.Kind));
  object["points"] = std::move(points);
  object["style"] = std::move(style);
  object["alarm"] = drawing.Alarm;
  object["alarm_fired"] = drawing.AlarmFired;
  object["text"] = drawing.Text;
  object["locked"] = drawing.Locked;
  return object;
}

DrawingPtr DrawingStore::Parse(const Json& element) {
  if (!element.is_object()) return nullptr;
  const Json* kind_value = FindMember(element, "kind");
  // The type is checked first because get_ref below requires a string.
  if (kind_value == nullptr || !kind_value->is_string()) return nullptr;
  const std::optional<DrawingKind> kind = ParseKind(kind_value->get_ref<const std::string&>());
  if (!kind) return nullptr;
  const std::optional<DrawingPointList> points = ParsePoints(FindMember(element, "points"));
  // The count must match exactly: a trend line with three points is dropped just like one with a
  // single point.
  if (!points || static_cast<int>((*points)->size()) != DrawingKinds::PointsNeeded(*kind)) {
    return nullptr;
  }
  auto drawing = std::make_shared<Drawing>();
  drawing->Kind = *kind;
  drawing->Points = *points;
  const Json* style = FindMember(element, "style");
  drawing->Style = style != nullptr ? ParseStyle(*style) : DrawingStyle::Default();
  const Json* alarm = FindMember(element, "alarm");
  // The alarm is on unless the file explicitly says false, so a missing member or one that is no
  // boolean leaves it on. The two flags read through IsTrue default the other way.
  drawing->Alarm = alarm == nullptr || TryBool(*alarm) != std::optional<bool>(false);
  drawing->AlarmFired = IsTrue(FindMember(element, "alarm_fired"));
  const Json* text = FindMember(element, "text");
  drawing->Text = text != nullptr ? TryString(*text).value_or(std::string()) : std::string();
  drawing->Locked = IsTrue(FindMember(element, "locked"));
  return drawing;
}

std::optional<DrawingKind> DrawingStore::ParseKind(std::string_view text) {
  for (const auto& [kind, name] : kKindNames) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

std::string_view DrawingStore::KindName(DrawingKind kind) {
  for (const auto& [known, name] : kKindNames) {
    if (known == kind) return name;
  }
  // Saving a kind outside the table therefore turns it into a rectangle on the next load, provided
  // it has two points.
  return "RECTANGLE";
}

DrawingStyle DrawingStore::ParseStyle(const Json& element) {
  if (!element.is_object()) return DrawingStyle::Default();
  // Starts with the default member values, so a missing or unreadable width or line style needs no
  // branch of its own.
  DrawingStyle style;
  style.Color = ColorOr(FindMember(element, "color"), DrawingStyle::DefaultColor);
  if (const Json* width = FindMember(element, "width")) {
    if (const std::optional<double> number = TryDouble(*width)) {
      // An out-of-range width is brought into range instead of being discarded.
      style.Width = DrawingEdits::ClampWidth(*number);
    }
  }
  if (const Json* line_style = FindMember(element, "line_style")) {
    style.LineStyle = ParseLineStyle(*line_style);
  }
  style.TextColor = ColorOr(FindMember(element, "text_color"), DrawingStyle::DefaultTextColor);
  return style;
}

const QRegularExpression& DrawingStore::HexColor() { return TextPatterns::HexColor(); }

}  // namespace vc::core
