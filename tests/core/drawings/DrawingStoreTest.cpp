/*
 * Checks how drawings are stored as JSON, from single elements up to whole files. Parse turns one
 * JSON element into a drawing or a null pointer, Load builds the symbol map from a file, and Save
 * writes that map back. The fixture supplies a temporary data folder and the path of the store's
 * file in it; tests of bad input put raw text there with Write, and the format test reads the
 * saved bytes with Text. Loaded drawings are new objects, so the helpers compare them member by
 * member and not with the equality of Drawing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/drawings/DrawingStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "support/TempDataFolder.h"

namespace vc::core {
namespace {

// Every member, the points element by element.
void ExpectSameDrawing(const Drawing& actual, const Drawing& expected, const std::string& name) {
  EXPECT_EQ(actual.Kind, expected.Kind) << name;
  // Dereferenced on purpose of value comparison: a loaded drawing has its own point list, so the
  // handles would differ even when all points match.
  EXPECT_EQ(*actual.Points, *expected.Points) << name;
  EXPECT_EQ(actual.Style, expected.Style) << name << ": " << ToString(actual.Style);
  EXPECT_EQ(actual.Alarm, expected.Alarm) << name;
  EXPECT_EQ(actual.AlarmFired, expected.AlarmFired) << name;
  EXPECT_EQ(actual.Text, expected.Text) << name;
  EXPECT_EQ(actual.Locked, expected.Locked) << name;
}

// Compares by index, so the order of symbols and of drawings counts too. The ASSERT lines guard
// the indexing, but they leave only this helper; the calling test goes on.
void ExpectSameMap(const DrawingsBySymbol& actual, const DrawingsBySymbol& expected) {
  ASSERT_EQ(actual.Entries.size(), expected.Entries.size());
  for (size_t i = 0; i < actual.Entries.size(); ++i) {
    const auto& [symbol, drawings] = actual.Entries[i];
    EXPECT_EQ(symbol, expected.Entries[i].first);
    ASSERT_EQ(drawings.size(), expected.Entries[i].second.size()) << symbol;
    for (size_t j = 0; j < drawings.size(); ++j) {
      ExpectSameDrawing(*drawings[j], *expected.Entries[i].second[j], symbol);
    }
  }
}

// Alarm, AlarmFired and Locked keep the defaults of Drawing; a test that needs other values copies
// the result into a drawing of its own and sets them there.
DrawingPtr Make(DrawingKind kind, std::vector<DrawingPoint> points, DrawingStyle style = {},
                std::string text = {}) {
  auto drawing = std::make_shared<Drawing>();
  drawing->Kind = kind;
  drawing->Points = MakePointList(std::move(points));
  drawing->Style = std::move(style);
  drawing->Text = std::move(text);
  return drawing;
}

// A horizontal line at 5000 whose other members come from the JSON members given.
std::string Line(const std::string& members) {
  // The comma is added only when members follow, since a trailing comma would make the element
  // invalid JSON.
  return R"({"kind": "HORIZONTAL_LINE", "points": [[1700000000, 5000]])" +
         (members.empty() ? "" : ", " + members) + "}";
}

// Callers pass {} as line_style where the JSON names none or an unusable one; that is the enum's
// zero value, which has to be the default line style for those cases to hold.
DrawingStyle StyleWith(std::string color, double width, DrawingLineStyle line_style,
                       std::string text_color) {
  return DrawingStyle{std::move(color), width, line_style, std::move(text_color)};
}

class DrawingStoreTest : public testing::Test {
 protected:
  void Write(const std::string& text) {
    // This bypasses Save, so the folder has to be created here before the file is written.
    CreateParentFolders(path_);
    WriteFileAtomically(path_, text);
  }
  std::string Text() const { return ReadFileIfExists(path_).value_or("<none>"); }

  // Must stay declared before path_: members are initialised in this order, and DataFile has to
  // run when the temporary folder is already set up.
  test::TempDataFolder folder_;
  std::string path_ = DataFile(DrawingStore::FileName);
};

// Two outcomes are told apart. A bad kind or bad points cost the whole drawing: a wrong number of
// points for the kind, a third number in a point, or a price given as text. A bad value in another
// member costs only that member, which takes its default while its neighbours are still read.
TEST_F(DrawingStoreTest, EachMemberFallsBackAsTheReaderTableSays) {
  // Longer than the 60 characters DrawingEdits::Apply allows: the reader keeps the text whole.
  const std::string eighty(80, 'x');
  struct Case {
    std::string element;
    std::optional<Drawing> expected;  // none: the drawing is skipped
  };
  // The default arguments are what the reader supplies for absent members, so each case spells out
  // only what differs.
  const auto line = [](DrawingStyle style = {}, bool alarm = true, bool fired = false,
                       std::string text = {}, bool locked = false) {
    return Drawing{DrawingKind::HorizontalLine,
                   MakePointList({{1700000000, 5000}}),
                   std::move(style),
                   alarm,
                   fired,
                   std::move(text),
                   locked};
  };
  // Widths out of range are clamped (12 to 8, 0.2 to 1), but one that is no usable number, "2" or
  // 1e400, gives the default 1.5. Line style names ignore case, unlike the kind, where
  // "trend_line" is refused. The text "2" is read as an ordinal and gives Dotted, while "7" and
  // the bare number 1 fall back to the default.
  const Case cases[] = {
      {Line(""), line()},
      {R"({"kind": "trend_line", "points": [[1, 2], [3, 4]]})", std::nullopt},
      {R"({"kind": "TREND_LINE", "points": [[1, 2], [3, 4], [5, 6]]})", std::nullopt},
      {R"({"kind": "TREND_LINE", "points": [[1, 2], [3, "4"]]})", std::nullopt},
      {R"({"kind": "TREND_LINE", "points": [[1, 2], [3, 1e400]]})", std::nullopt},
      {R"({"kind": "TREND_LINE", "points": [[1, 2], [3, 4, 5]]})", std::nullopt},
      {R"({"kind": "TREND_LINE"})", std::nullopt},
      {R"({"kind": 2, "points": [[1, 2], [3, 4]]})", std::nullopt},
      {"[1, 2]", std::nullopt},
      {Line(R"("alarm": null)"), line()},
      {Line(R"("alarm": "false")"), line()},
      {Line(R"("alarm": false)"), line({}, false)},
      {Line(R"("alarm_fired": true, "locked": true, "text": "Soporte")"),
       line({}, true, true, "Soporte", true)},
      {Line(R"("alarm_fired": "true", "locked": 1, "text": null)"), line()},
      {Line(R"("text": 5)"), line()},
      {Line(R"("text": ")" + eighty + R"(")"), line({}, true, false, eighty)},
      {Line(R"("style": "red")"), line()},
      {Line(R"("style": {"width": 12})"), line(StyleWith("#f2cc60", 8, {}, "#ffffff"))},
      {Line(R"("style": {"width": 0.2})"), line(StyleWith("#f2cc60", 1, {}, "#ffffff"))},
      {Line(R"("style": {"width": "2"})"), line()},
      {Line(R"("style": {"width": 1e400})"), line()},
      {Line(R"("style": {"color": "#A1B2C3", "text_color": "#00ff7F"})"),
       line(StyleWith("#A1B2C3", 1.5, {}, "#00ff7F"))},
      {Line(R"("style": {"color": "red", "text_color": "#fff"})"), line()},
      {Line(R"("style": {"color": "#abcdeg", "text_color": 16777215})"), line()},
      {Line(R"("style": {"line_style": "dotted"})"),
       line(StyleWith("#f2cc60", 1.5, DrawingLineStyle::Dotted, "#ffffff"))},
      {Line(R"("style": {"line_style": "2"})"),
       line(StyleWith("#f2cc60", 1.5, DrawingLineStyle::Dotted, "#ffffff"))},
      {Line(R"("style": {"line_style": "DaShEd"})"),
       line(StyleWith("#f2cc60", 1.5, DrawingLineStyle::Dashed, "#ffffff"))},
      {Line(R"("style": {"line_style": "wavy"})"), line()},
      {Line(R"("style": {"line_style": "7"})"), line()},
      {Line(R"("style": {"line_style": 1})"), line()},
  };
  for (const Case& c : cases) {
    // 1e400 is beyond the range of a double; read as null, it drops a drawing when it is a
    // coordinate and gives the default when it is a width.
    const DrawingPtr parsed = DrawingStore::Parse(ParseJson(c.element, JsonOverflow::AsNull));
    if (!c.expected) {
      // Null means skipped; the continue keeps the empty optional from being dereferenced below.
      EXPECT_EQ(parsed, nullptr) << c.element;
      continue;
    }
    // This ASSERT stands in the test body, so a failure ends the test and the remaining cases do
    // not run.
    ASSERT_NE(parsed, nullptr) << c.element;
    ExpectSameDrawing(*parsed, *c.expected, c.element);
  }
}

// An array at the top, a bare number, a truncated object and an empty file all count as no
// drawings, without an exception.
TEST_F(DrawingStoreTest, AFileThatIsNotAnObjectOfSymbolsLoadsEmpty) {
  EXPECT_TRUE(DrawingStore::Load(path_).Entries.empty());  // missing
  for (const char* text : {"[{\"ES\": []}]", "42", "{\"ES\": [", ""}) {
    Write(text);
    EXPECT_TRUE(DrawingStore::Load(path_).Entries.empty()) << text;
  }
}

TEST_F(DrawingStoreTest, AMalformedDrawingIsDroppedAloneAndASymbolWithNoneLeftIsAbsent) {
  // The text starts with a UTF-8 byte order mark, which the loader has to skip. NQ loses its only
  // drawing to the lower-case kind and vanishes, ES keeps two of three because 1e400 is no usable
  // time, and CL vanishes because its value is not an array.
  Write(
      "\xEF\xBB\xBF"
      R"({
    "NQ": [{"kind": "trend_line", "points": [[1, 2], [3, 4]]}],
    "ES": [
      {"kind": "HORIZONTAL_LINE", "points": [[1700000000, 5000]]},
      {"kind": "TREND_LINE", "points": [[1e400, 2], [3, 4]]},
      {"kind": "RECTANGLE", "points": [[1700000000, 5000], [1700000300, 5010]]}
    ],
    "CL": "none"
  })");
  DrawingsBySymbol expected;
  expected.Set("ES", {Make(DrawingKind::HorizontalLine, {{1700000000, 5000}}),
                      Make(DrawingKind::Rectangle, {{1700000000, 5000}, {1700000300, 5010}})});
  ExpectSameMap(DrawingStore::Load(path_), expected);
}

// Compares the exact bytes, so a change of indentation, member order, line ends or escaping fails
// here even if the file would still load.
TEST_F(DrawingStoreTest, WritesIndentedCrLfTextWithDefaultEscaping) {
  // Copied into a drawing of its own so that AlarmFired, which Make does not take, can be set.
  auto trend = std::make_shared<Drawing>(*Make(
      DrawingKind::TrendLine, {{1700000000, 5012.25}, {1700000300.5, 5020}},
      StyleWith("#1f6feb", 2, DrawingLineStyle::Dashed, "#FFFFFF"), "Soporte & <zona> \"año\""));
  trend->AlarmFired = true;
  DrawingsBySymbol drawings;
  // A symbol without drawings is not written: the expected text has no CL.
  drawings.Set("CL", {});
  drawings.Set("ES", {trend});
  DrawingStore::Save(path_, drawings);  // the data folder does not exist yet

  const std::string expected =
      "{\r\n"
      "  \"ES\": [\r\n"
      "    {\r\n"
      "      \"kind\": \"TREND_LINE\",\r\n"
      "      \"points\": [\r\n"
      "        [\r\n"
      "          1700000000,\r\n"
      "          5012.25\r\n"
      "        ],\r\n"
      "        [\r\n"
      "          1700000300.5,\r\n"
      "          5020\r\n"
      "        ]\r\n"
      "      ],\r\n"
      "      \"style\": {\r\n"
      "        \"color\": \"#1f6feb\",\r\n"
      "        \"width\": 2,\r\n"
      "        \"line_style\": \"DASHED\",\r\n"
      "        \"text_color\": \"#FFFFFF\"\r\n"
      "      },\r\n"
      "      \"alarm\": true,\r\n"
      "      \"alarm_fired\": true,\r\n"
      "      \"text\": \"Soporte \\u0026 \\u003Czona\\u003E \\u0022a\\u00F1o\\u0022\",\r\n"
      "      \"locked\": false\r\n"
      "    }\r\n"
      "  ]\r\n"
      "}";
  EXPECT_EQ(Text(), expected);
}

TEST_F(DrawingStoreTest, WhatIsSavedReadsBackEqualInEveryMember) {
  // All three flags are set against their defaults, so a flag lost in writing or reading shows up
  // as a difference.
  auto fired = std::make_shared<Drawing>(*Make(DrawingKind::Rectangle, {{1, 5000}, {2, 4990.75}}));
  fired->Alarm = false;
  fired->AlarmFired = true;
  fired->Locked = true;
  DrawingsBySymbol drawings;
  // The symbols go in as NQ, MES, ES, which is not alphabetical, so the comparison by index also
  // shows that the file keeps the order. Both positions already share one time for stop and
  // target, the normalised form.
  drawings.Set("NQ",
               {Make(DrawingKind::HorizontalRay, {{1700000000, 18000.25}},
                     StyleWith("#ABCDEF", 1.25, DrawingLineStyle::Dotted, "#010203"), "línea ñ €"),
                Make(DrawingKind::FibRetracement, {{1, 100}, {2, 110}}),
                Make(DrawingKind::FibExtension, {{1, 100}, {2, 110}, {3, 105}}),
                Make(DrawingKind::Long, {{10, 5000}, {20, 4990}, {20, 5020}}),
                Make(DrawingKind::Short, {{10, 5000}, {20, 5010}, {20, 4980}}), fired});
  drawings.Set("MES", {});
  // The values need fractions or exponents, and they must come back exactly, as the points are
  // compared without a tolerance. Width 8 is the upper limit and passes unclamped.
  drawings.Set("ES", {Make(DrawingKind::TrendLine, {{0.1, 1e-5}, {1e16, -3.5}},
                           StyleWith("#f2cc60", 8, DrawingLineStyle::Solid, "#ffffff"),
                           std::string(80, 'z'))});
  DrawingStore::Save(path_, drawings);
  DrawingStore::Save(path_, drawings);  // over an existing file too

  DrawingsBySymbol expected = drawings;
  // Index 1 is MES: being empty, it is not written and so cannot come back.
  expected.Entries.erase(expected.Entries.begin() + 1);
  ExpectSameMap(DrawingStore::Load(path_), expected);
  EXPECT_FALSE(std::filesystem::exists(DataFile("drawings.tmp")));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
    files.push_back(entry.path().filename().string());
  }
  // Nothing but the store's file may remain after two saves. The iterator gives no fixed order,
  // which does not matter with a single expected name.
  EXPECT_EQ(files, std::vector<std::string>{"drawings.json"});
}

}  // namespace
}  // namespace vc::core
