/*
 * Checks how a workspace, a list of window layouts, is read from and written to its JSON file. The
 * fixture writes raw text into a temporary data folder, loads it through a store built on that
 * path and compares the result with an expected layout. Reading is tolerant by degrees: a broken
 * document gives the empty workspace, a broken entry is dropped, and a broken value falls back to
 * its default without touching its neighbours. Writing is checked against the exact text, then by
 * loading back what was saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "core/settings/WorkspaceLayoutStore.h"
#include "core/util/AtomicFile.h"
#include "support/TempDataFolder.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

class WorkspaceLayoutStoreTest : public ::testing::Test {
 protected:
  std::string Path() const {
    return (fs::path(data_.DataFolder()) / WorkspaceLayoutStore::FileName).string();
  }
  // Builds a new store on each call, so a Load after a Save has to get its values from the file
  // and not from members of an earlier store object.
  WorkspaceLayoutStore Store() const { return WorkspaceLayoutStore(Path()); }
  void WriteFile(const std::string& text) const {
    // An ofstream creates a file but not its parent folders, and here it would fail without a
    // sign.
    fs::create_directories(data_.DataFolder());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // Load follows. Opening it drops the old contents, and binary mode keeps the bytes as given.
    std::ofstream(Path(), std::ios::binary) << text;
  }
  WorkspaceLayout LoadFrom(const std::string& text) const {
    WriteFile(text);
    return Store().Load();
  }
  // The layout read from one window object holding "symbol": "ES" and the given members.
  WindowLayout LoadWindow(const std::string& members) const {
    // The comma goes in only when there are members, since a trailing one would make the whole
    // document unreadable. With "x": 5 the text is {"windows": [{"symbol": "ES", "x": 5}]}.
    const WorkspaceLayout layout = LoadFrom(R"({"windows": [{"symbol": "ES")" +
                                            (members.empty() ? "" : ", " + members) + "}]}");
    // ASSERT_EQ cannot be used in a function that returns a value, so the return below guards
    // against calling front() on an empty list.
    EXPECT_EQ(layout.Windows.size(), 1u) << members;
    return layout.Windows.empty() ? WindowLayout() : layout.Windows.front();
  }
  // What an entry with the symbol alone reads as: every other value at its default.
  static WindowLayout Defaults() {
    // Fields not set here keep the initial values of WindowLayout, such as FootprintMode, which
    // the writing test shows to be true.
    WindowLayout layout;
    layout.Symbol = "ES";
    layout.TimeframeCode = "M5";
    layout.Width = 1100;
    layout.Height = 700;
    layout.LeftPanelVisible = true;
    return layout;
  }

  // GoogleTest builds a new fixture for each test. The missing-file check needs this folder to
  // start without a layout file.
  test::TempDataFolder data_;
};

TEST_F(WorkspaceLayoutStoreTest, FilesWithoutAWindowsArrayGiveTheEmptyWorkspace) {
  EXPECT_EQ(Store().Load(), WorkspaceLayout::Empty());  // no file
  // Shape counts as much as syntax: valid JSON such as {} or a "Windows" key in the wrong case is
  // treated like a trailing comma or an empty file.
  std::vector<std::string> damaged = {"{}",
                                      "[]",
                                      R"({"windows": {}})",
                                      "no es JSON",
                                      "",
                                      R"({"windows": [{"symbol": "ES"},]})",
                                      R"({"Windows": []})"};
  for (const std::string& text : damaged) {
    EXPECT_EQ(LoadFrom(text), WorkspaceLayout::Empty()) << text;
  }
  // Kept aside, since the layout saved at exit replaces the file.
  std::sort(damaged.begin(), damaged.end());
  // No Save runs in this test and the seven texts differ, so this holds only if each Load kept its
  // own copy without replacing an earlier one. Vectors compare in order, hence the sort.
  EXPECT_EQ(test::UnreadableCopiesOf(Store().Path()), damaged);
}

TEST_F(WorkspaceLayoutStoreTest, SkipsElementsThatAreNotObjectsAndEntriesOfUnknownSymbols) {
  const WorkspaceLayout layout =
      LoadFrom(R"({"windows": [1, "ES", {"symbol": "es"}, {"symbol": "ZZ"}, {"timeframe": "H1"},)"
               R"( {"symbol": 5}, {"symbol": "NQ", "timeframe": "H1"}, {"symbol": "ES"}]})");
  // Two of eight elements survive, in file order. Symbols match by exact case, so "es" is dropped
  // like "ZZ". The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(layout.Windows.size(), 2u);
  EXPECT_EQ(layout.Windows[0].Symbol, "NQ");
  EXPECT_EQ(layout.Windows[0].TimeframeCode, "H1");
  EXPECT_EQ(layout.Windows[1], Defaults());
}

// Numbers too large for a double, such as 1e400, cost their own value and not the file. A style is
// read from its exact name or from its number in quotes: "2" gives HeikinAshi, while a bare 1 or
// "7" falls back.
TEST_F(WorkspaceLayoutStoreTest, EachValueFallsBackToItsDefaultOnItsOwn) {
  struct Case {
    std::string members;
    // Turns the defaults into the expected layout. An empty body means that the members leave no
    // trace.
    std::function<void(WindowLayout&)> expect;
  };
  const std::vector<Case> cases = {
      {"", [](WindowLayout&) {}},
      {R"("timeframe": "m5")", [](WindowLayout&) {}},
      {R"("timeframe": "X9")", [](WindowLayout&) {}},
      {R"("timeframe": "h4")", [](WindowLayout&) {}},
      {R"("timeframe": "H4")", [](WindowLayout& l) { l.TimeframeCode = "H4"; }},
      {R"("width": 250)", [](WindowLayout&) {}},
      {R"("height": 20001)", [](WindowLayout&) {}},
      {R"("width": 300, "height": 20000)",
       [](WindowLayout& l) {
         // Both bounds are accepted, while the 250 and 20001 above give the defaults 1100 and 700
         // instead of the nearest bound.
         l.Width = 300;
         l.Height = 20000;
       }},
      {R"("width": "1200")", [](WindowLayout&) {}},
      {R"("x": 99999.9, "y": -12.7)",
       [](WindowLayout& l) {
         // Coordinates are cut toward zero: rounding would give 100000 and -13. The next case
         // shows that 100000 itself is refused.
         l.X = 99999;
         l.Y = -12;
       }},
      {R"("x": 100000, "y": -100000)", [](WindowLayout&) {}},
      {R"("x": 1e400, "width": -1E+999)", [](WindowLayout&) {}},
      {R"("x": -32000)", [](WindowLayout& l) { l.X = -32000; }},
      {R"("isMaximized": "true")", [](WindowLayout&) {}},
      {R"("isMaximized": true)", [](WindowLayout& l) { l.IsMaximized = true; }},
      {R"("leftPanelVisible": 0)", [](WindowLayout&) {}},
      {R"("leftPanelVisible": false)", [](WindowLayout& l) { l.LeftPanelVisible = false; }},
      {R"("footprint": null)", [](WindowLayout&) {}},
      {R"("footprint": false)", [](WindowLayout& l) { l.FootprintMode = false; }},
      {R"("chartsSplit": 0.05, "sideSplit": 0.95)", [](WindowLayout&) {}},
      {R"("chartsSplit": 0.051, "sideSplit": 0.949)",
       [](WindowLayout& l) {
         // The bounds are exclusive, since 0.05 and 0.95 in the case above fall back.
         l.ChartsSplit = 0.051;
         l.SideSplit = 0.949;
       }},
      {R"("leftPanelWidth": 299)", [](WindowLayout&) {}},
      {R"("leftPanelWidth": 1500)", [](WindowLayout& l) { l.LeftPanelWidth = 1500; }},
      {R"("historyDays": 30)", [](WindowLayout& l) { l.HistoryDays = 30; }},
      {R"("historyDays": 100000)", [](WindowLayout&) {}},
      {R"("chartZooms": [{"zoom": 1.5, "verticalScale": 2}, {"zoom": 0, "verticalScale": 1},)"
       R"( {"zoom": 1, "verticalScale": 1}])",
       [](WindowLayout& l) {
         // Neither the zero zoom nor the valid entry after it is kept. The first entry has no
         // autoFit and gets true.
         l.ChartZooms = {{1.5, 2, true}};
       }},
      {R"("chartZooms": [7, {"zoom": 1, "verticalScale": 1, "autoFit": false},)"
       R"( {"zoom": 2, "verticalScale": 3, "autoFit": 1}, {"zoom": 3, "verticalScale": 4},)"
       R"( {"zoom": 4, "verticalScale": 5}])",
       [](WindowLayout& l) {
         // The 7 is skipped without using up a place, and the fourth object is cut because three
         // is the limit. An autoFit of 1 is no boolean and reads as true.
         l.ChartZooms = {{1, 1, false}, {2, 3, true}, {3, 4, true}};
       }},
      {R"("chartZooms": [{"zoom": 1}])", [](WindowLayout&) {}},
      {R"("chartZooms": {"zoom": 1, "verticalScale": 1})", [](WindowLayout&) {}},
      {R"("sideHistoryDays": [0, 0])", [](WindowLayout&) {}},
      {R"("sideHistoryDays": [0, 7, 9])",
       [](WindowLayout& l) {
         // The list is cut after two values. The leading 0 stays so that 7 remains second, yet a
         // list of zeros alone loads as empty.
         l.SideHistoryDays = {0, 7};
       }},
      {R"("sideHistoryDays": [2.5, "3", 4])", [](WindowLayout&) {}},
      {R"("sideHistoryDays": [5])", [](WindowLayout& l) { l.SideHistoryDays = {5}; }},
      {R"("sideTimeframes": ["X9", "H1"])",
       [](WindowLayout& l) {
         // An unknown code becomes an empty text instead of being removed, which keeps "H1" in
         // second place.
         l.SideTimeframes = {"", "H1"};
       }},
      {R"("sideTimeframes": ["X9"])", [](WindowLayout&) {}},
      {R"("sideTimeframes": ["", "h1", "M1"])", [](WindowLayout&) {}},
      {R"("drawingToolbarsCollapsed": [1, true])",
       [](WindowLayout& l) {
         // The 1 is no boolean, so it reads as false but holds its place.
         l.DrawingToolbarsCollapsed = {false, true};
       }},
      {R"("drawingToolbarsCollapsed": [])", [](WindowLayout&) {}},
      {R"("drawingToolbarsCollapsed": [true, true, false, true])",
       [](WindowLayout& l) {
         // The fourth flag is cut, and the false now at the end is kept.
         l.DrawingToolbarsCollapsed = {true, true, false};
       }},
      {R"("style": "Line")", [](WindowLayout& l) { l.Style = ChartStyle::Line; }},
      {R"("style": "HeikinAshi")", [](WindowLayout& l) { l.Style = ChartStyle::HeikinAshi; }},
      {R"("style": "2")", [](WindowLayout& l) { l.Style = ChartStyle::HeikinAshi; }},
      {R"("style": "line")", [](WindowLayout&) {}},
      {R"("style": "Bars")", [](WindowLayout&) {}},
      {R"("style": "7")", [](WindowLayout&) {}},
      {R"("style": "-1")", [](WindowLayout&) {}},
      {R"("style": 1)", [](WindowLayout&) {}},
      {R"("unknown": 1, "symbol2": "NQ")", [](WindowLayout&) {}},
  };
  for (const Case& c : cases) {
    WindowLayout expected = Defaults();
    c.expect(expected);
    EXPECT_EQ(LoadWindow(c.members), expected) << c.members;
  }
}

TEST_F(WorkspaceLayoutStoreTest, AcceptsAByteOrderMarkAndRefusesDeepNesting) {
  EXPECT_EQ(LoadFrom("\xEF\xBB\xBF"
                     R"({"windows": [{"symbol": "ES"}]})")
                .Windows.size(),
            1u);
  std::string deep = R"({"windows": [{"symbol": "ES", "extra": )";
  for (int i = 0; i < 70; ++i) deep += "[";
  for (int i = 0; i < 70; ++i) deep += "]";
  // The brackets balance, 70 of each, so depth is the one reason to refuse this text. It sits
  // under an unknown key and still costs the whole workspace.
  EXPECT_EQ(LoadFrom(deep + "}]}"), WorkspaceLayout::Empty());
}

TEST_F(WorkspaceLayoutStoreTest, WritesTheKeysInOrderWithShortestNumbers) {
  WindowLayout window = Defaults();
  window.ChartZooms = {{0.5, 1, false}};
  window.SideTimeframes = {"", "H1"};
  window.Style = ChartStyle::HeikinAshi;
  Store().Save({{window}});
  // Whole numbers are written without a decimal part and empty lists stay on one line.
  EXPECT_EQ(ReadFileIfExists(Path()).value(), R"({
  "windows": [
    {
      "symbol": "ES",
      "timeframe": "M5",
      "x": 0,
      "y": 0,
      "width": 1100,
      "height": 700,
      "isMaximized": false,
      "leftPanelVisible": true,
      "chartZooms": [
        {
          "zoom": 0.5,
          "verticalScale": 1,
          "autoFit": false
        }
      ],
      "drawingToolbarsCollapsed": [],
      "leftPanelWidth": 0,
      "chartsSplit": 0,
      "sideSplit": 0,
      "historyDays": 0,
      "sideHistoryDays": [],
      "sideTimeframes": [
        "",
        "H1"
      ],
      "footprint": true,
      "style": "HeikinAshi"
    }
  ]
})");
  EXPECT_FALSE(fs::exists(Path() + ".tmp"));
  EXPECT_FALSE(fs::exists(Path() + ".bak-original"));
}

TEST_F(WorkspaceLayoutStoreTest, ASavedWorkspaceLoadsBackUnchanged) {
  // Designated initialisers have to follow the order in which the struct declares its fields.
  // Doubles are compared exactly, so 1.0 / 3 passes only if enough digits are written to give back
  // the same value.
  WindowLayout main{.Symbol = "NQ",
                    .TimeframeCode = "M15",
                    .X = -32000,
                    .Y = 45,
                    .Width = 1234.5,
                    .Height = 300,
                    .IsMaximized = true,
                    .LeftPanelVisible = false,
                    .SideTimeframes = {"H1", ""},
                    .SideHistoryDays = {0, 30},
                    .HistoryDays = 3650,
                    .ChartZooms = {{0.01, 1.25, false}, {3, 0.1, true}, {1.0 / 3, 2, true}},
                    .DrawingToolbarsCollapsed = {true, false, true},
                    .ChartsSplit = 0.7,
                    .SideSplit = 0.33333333333333331,
                    .LeftPanelWidth = 420,
                    .FootprintMode = false,
                    .Style = ChartStyle::Line};
  WindowLayout second = Defaults();
  second.Symbol = "MES";
  const WorkspaceLayout saved{{main, second}};
  Store().Save(saved);
  EXPECT_EQ(Store().Load(), saved);

  // A second save replaces the whole file.
  Store().Save({{second}});
  // One window where there were two shows that the new list is not merged with the old one.
  EXPECT_EQ(Store().Load(), WorkspaceLayout{{second}});
}

}  // namespace
}  // namespace vc::core
