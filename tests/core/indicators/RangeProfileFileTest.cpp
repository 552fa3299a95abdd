/*
 * Tests the file that keeps the profile ranges of each symbol, working on real files in a
 * temporary data folder. Load is lenient: it skips malformed ranges and gives an empty result when
 * the file can't be read or has the wrong shape. LoadToRewrite is the one to call before Save,
 * because it throws on a read error, so that ranges still on disk are not overwritten by an empty
 * list.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "core/indicators/RangeProfile.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "core/util/FileFaults.h"
#include "support/TempDataFolder.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

// Members are initialised in the order they are declared, so the temporary folder is in place
// before the path is formed. Keep folder_ first.
class RangeProfileFileTest : public testing::Test {
 protected:
  // The parent folder is created first because the fresh data folder may not exist yet.
  void Write(const std::string& text) {
    CreateParentFolders(path_);
    WriteFileAtomically(path_, text);
  }
  // The marker tells a missing file from an empty one.
  std::string Text() const { return ReadFileIfExists(path_).value_or("<none>"); }

  test::TempDataFolder folder_;
  std::string path_ = DataFile(RangeProfile::RangesFileName);
};

TEST_F(RangeProfileFileTest, LoadsTheWellFormedRangesOfEachSymbol) {
  // Of the ES items the second runs backwards and the last starts with a string, so both are
  // dropped without losing their neighbours. NQ is not a list, yet the symbol is kept with no
  // ranges.
  Write(R"({"ES": [[100, 200], [300, 250], [400, 500, true], ["a", 1]], "NQ": 5, "CL": []})");
  ProfileRangesBySymbol expected;
  expected.Set("ES", {{100, 200, false}, {400, 500, true}});
  expected.Set("NQ", {});
  expected.Set("CL", {});
  EXPECT_EQ(RangeProfile::Load(path_), expected);
}

TEST_F(RangeProfileFileTest, ARangeIsTwoIncreasingNumbersAndAnOptionalLiteralTrue) {
  struct Case {
    const char* item;
    std::optional<ProfileRange> range;
  };
  // Items after the third are ignored, and a third that is not the literal true means false
  // instead of an error. Equal bounds, a missing or null bound and an object are no range.
  const Case cases[] = {
      {"[1, 2]", ProfileRange{1, 2, false}},
      {"[1.5, 2, true, 7]", ProfileRange{1.5, 2, true}},
      {"[1, 2, \"true\"]", ProfileRange{1, 2, false}},
      {"[1, 2, 1]", ProfileRange{1, 2, false}},
      {"[2, 2]", std::nullopt},
      {"[1]", std::nullopt},
      {"[1, null]", std::nullopt},
      {"[1, 1e400]", std::nullopt},
      {"{\"a\": 1, \"b\": 2}", std::nullopt},
  };
  for (const Case& c : cases) {
    // 1e400 is too large for a double and is read as null here, so it fails like any bound that is
    // not a number.
    EXPECT_EQ(RangeProfile::ParseRange(ParseJson(c.item, JsonOverflow::AsNull)), c.range) << c.item;
  }
}

TEST_F(RangeProfileFileTest, ARepeatedSymbolKeepsTheLastList) {
  Write(R"({"ES": [[1, 2]], "NQ": [[3, 4]], "ES": [[5, 6]]})");
  const ProfileRangesBySymbol loaded = RangeProfile::Load(path_);
  // Three keys in the text give two entries. The check has to stop the test, since the lookups
  // below are dereferenced.
  ASSERT_EQ(loaded.Entries.size(), 2u);
  EXPECT_EQ(*loaded.Find("ES"), (std::vector<ProfileRange>{{5, 6, false}}));
  EXPECT_EQ(*loaded.Find("NQ"), (std::vector<ProfileRange>{{3, 4, false}}));
}

TEST_F(RangeProfileFileTest, ARoundTripKeepsTheSymbolOrderAndLeavesEmptyListsOut) {
  ProfileRangesBySymbol ranges;
  ranges.Set("NQ", {{1'700'000'040, 1'700'000'400.5, true}});
  ranges.Set("CL", {});
  ranges.Set("ES", {{100, 200, false}, {300, 400, false}});
  RangeProfile::Save(path_, ranges);  // the data folder does not exist yet

  // The order is that of the Set calls, not the alphabet. A whole number of seconds is written
  // without a fraction, and the flag is written even when false.
  EXPECT_EQ(Text(), R"({
  "NQ": [
    [
      1700000040,
      1700000400.5,
      true
    ]
  ],
  "ES": [
    [
      100,
      200,
      false
    ],
    [
      300,
      400,
      false
    ]
  ]
})");
  // No temporary file may be left next to the saved one.
  EXPECT_FALSE(std::filesystem::exists(DataFile("profile_ranges.tmp")));
  ProfileRangesBySymbol expected = ranges;
  // CL, the second entry, had no ranges and was not written, so it can't come back from the file.
  expected.Entries.erase(expected.Entries.begin() + 1);
  EXPECT_EQ(RangeProfile::Load(path_), expected);
}

TEST_F(RangeProfileFileTest, AnUnreadableFileFailsTheSaveAndStaysAsItWas) {
  Write(R"({"NQ": [[3, 4]]})");
  {
    // The fault lasts until the end of this block; after it the file can be read again to check
    // its text.
    InjectedFileFault fault(FileOperation::Read, path_, EIO);
    EXPECT_TRUE(RangeProfile::Load(path_).Entries.empty());  // loading never fails
    EXPECT_THROW(RangeProfile::LoadToRewrite(path_), FileError);
  }
  EXPECT_EQ(Text(), R"({"NQ": [[3, 4]]})");
  // A failed read says nothing about the content, so no copy is set aside as it is for a malformed
  // file.
  EXPECT_TRUE(test::UnreadableCopiesOf(path_).empty());
}

TEST_F(RangeProfileFileTest, ARootArrayIsKeptAsideAndTheSaveWritesTheShownSymbol) {
  Write("[[1, 2]]");
  EXPECT_TRUE(RangeProfile::Load(path_).Entries.empty());
  // The root is readable JSON but not an object, so the rewrite starts from nothing instead of
  // throwing.
  ProfileRangesBySymbol ranges = RangeProfile::LoadToRewrite(path_);
  EXPECT_TRUE(ranges.Entries.empty());
  ranges.Set("ES", {{1, 2, false}});
  RangeProfile::Save(path_, ranges);

  EXPECT_EQ(RangeProfile::Load(path_), ranges);
  // The old text survives in a copy, so replacing the file loses nothing.
  EXPECT_EQ(test::UnreadableCopiesOf(path_), (std::vector<std::string>{"[[1, 2]]"}));
}

}  // namespace
}  // namespace vc::core
