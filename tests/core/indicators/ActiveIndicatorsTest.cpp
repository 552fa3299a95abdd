/*
 * Checks the list of indicators on a chart: adding, removing and changing instances, and storing
 * the list as JSON. The list behaves as a value, so each change returns a new list and calls can
 * be chained. Ids tie everything together: they are made on Add, name the entries in the file and
 * come back when it is read. Loading also has to tell a missing, a damaged and an unreadable file
 * apart, because that decides whether the file may be saved over.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/indicators/ActiveIndicators.h"
#include "core/indicators/MovingAverageSettings.h"
#include "core/indicators/VwapSettings.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "core/util/FileFaults.h"
#include "support/StandInIndicators.h"
#include "support/TempDataFolder.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

std::vector<std::string> Ids(const ActiveIndicators& list) {
  std::vector<std::string> ids;
  for (const ActiveIndicator& item : list.Items()) ids.push_back(item.Id());
  return ids;
}

// Gives -1 when the settings are not those of a moving average, so a wrong type fails the
// comparison instead of dereferencing null.
int PeriodOf(const ActiveIndicator& item) {
  const MovingAverageSettings* average = item.Settings.As<MovingAverageSettings>();
  return average ? average->Period : -1;
}

class ActiveIndicatorsTest : public testing::Test {
 protected:
  ActiveIndicators Empty() const { return ActiveIndicators(catalog_, {}); }
  ActiveIndicators Read(std::string_view text) const {
    return ActiveIndicators::FromJson(text, catalog_);
  }
  void Write(const std::string& text) const {
    // The folder has to exist before the file can be written into it.
    CreateParentFolders(path_);
    WriteFileAtomically(path_, text);
  }

  ActiveIndicators::CatalogPtr catalog_ = test::StandInCatalog();
  // Declared before path_ because members are initialized in declaration order: the temporary
  // folder must be in place when DataFile builds the path.
  test::TempDataFolder folder_;
  std::string path_ = DataFile("indicators.json");
};

// The first instance has the bare key as its id and later ones get #2, #3 and so on. Add takes the
// lowest free number but appends at the end, so list order and number order can differ.
TEST_F(ActiveIndicatorsTest, FurtherInstancesAreNumberedAndFreedNumbersAreReused) {
  const Indicator& ema = *catalog_->Find("ema");
  ActiveIndicators list = Empty().Add("ema").Add("ema").Add("ema");
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"ema", "ema#2", "ema#3"}));
  // The number also picks the starting settings, so a second instance does not begin as a copy of
  // the first.
  EXPECT_EQ(list.Items()[1].Settings, ema.NewInstanceSettings(2));
  EXPECT_EQ(list.Count("ema"), 3);

  list = list.Remove("ema#2").Add("ema");
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"ema", "ema#3", "ema#2"}));

  list = list.Remove("ema").Add("ema");
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"ema#3", "ema#2", "ema"}));
  // Number 1 is stored as no InstanceId at all, and Id() then gives the bare key.
  EXPECT_FALSE(list.Items()[2].InstanceId.has_value());
  EXPECT_EQ(list.Items()[2].Settings, ema.NewInstanceSettings(1));
  // Makes sure the comparisons with NewInstanceSettings above can tell one number from another.
  EXPECT_NE(ema.NewInstanceSettings(1), ema.NewInstanceSettings(2));
}

TEST_F(ActiveIndicatorsTest, AddingAPresentSingleInstanceIndicatorGivesTheSameList) {
  const ActiveIndicators with_crt = Empty().Add("crt");
  EXPECT_FALSE(with_crt.CanAdd("crt"));
  // A refused Add is not an error. The caller gets the list back unchanged, both for a second crt
  // and for a key the catalog does not have.
  EXPECT_TRUE(with_crt.Add("crt").SameItems(with_crt));
  EXPECT_FALSE(with_crt.CanAdd("unknown"));
  EXPECT_TRUE(with_crt.Add("unknown").SameItems(with_crt));
  // Every change leaves the receiver as it was.
  const ActiveIndicators changed = with_crt.SetVisible("crt", false);
  EXPECT_TRUE(with_crt.Items()[0].Visible);
  EXPECT_FALSE(changed.Items()[0].Visible);
}

TEST_F(ActiveIndicatorsTest, SelectionsAreTheVisibleInstancesWithTheirIds) {
  // SetVisible goes by id, so "sma" hides only the first instance and sma#2 stays visible.
  const ActiveIndicators list = Empty().Add("sma").Add("sma").Add("vwap").SetVisible("sma", false);
  const std::vector<IndicatorSelection> selections = list.Selections();
  ASSERT_EQ(selections.size(), 2u);
  // Key names the indicator in the catalog and is shared by its instances; Id tells the instances
  // apart.
  EXPECT_EQ(selections[0].Key, "sma");
  EXPECT_EQ(selections[0].Id, "sma#2");
  EXPECT_EQ(selections[0].Settings, list.Items()[1].Settings);
  EXPECT_EQ(selections[1].Id, "vwap");
}

TEST_F(ActiveIndicatorsTest, TheFileNamesEachInstanceByItsIdWithVisibleFirst) {
  VwapSettings week;
  week.Anchor = "week";
  const ActiveIndicators list = Empty()
                                    .Add("sma")
                                    .Add("sma")
                                    .Add("vwap")
                                    .SetSettings("vwap", IndicatorSettings::Of(week))
                                    .SetVisible("vwap", false);
  const std::string text = list.ToJson();
  // The first 40 characters end just inside the name of the second field, enough to fix the
  // indentation and that "visible" comes first.
  EXPECT_EQ(text.substr(0, 40), "{\n  \"sma\": {\n    \"visible\": true,\n    \"s");
  EXPECT_NE(
      text.find("\"sma#2\": {\n    \"visible\": true,\n    \"settings\": {\n      \"Period\": 50"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("\"vwap\": {\n    \"visible\": false,"), std::string::npos) << text;
  const ActiveIndicators read = Read(text);
  // Anchor and the hidden state differ from a fresh vwap here, so equality shows that both survive
  // the round trip.
  EXPECT_EQ(read, list);
  EXPECT_FALSE(read.Find("vwap")->Visible);
}

// Entries that cannot be used are dropped one at a time: a second bar_timer, an unknown key and a
// value that is not an object. The rest keep the order of the text.
TEST_F(ActiveIndicatorsTest, ReadingIsLenientEntryByEntry) {
  const ActiveIndicators list = Read(R"({
    "vwap": {"visible": false, "settings": {"Anchor": "month"}},
    "bar_timer": {"settings": {}},
    "bar_timer#2": {"visible": true},
    "unknown": {"visible": true},
    "fvg": 5,
    "sma#7": {"visible": "no", "settings": {"Period": "diez"}},
    "ema": {"settings": {"Period": 9}}
  })");
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"vwap", "bar_timer", "sma#7", "ema"}));
  const std::vector<ActiveIndicator>& items = list.Items();
  EXPECT_FALSE(items[0].Visible);
  EXPECT_EQ(items[0].Settings.As<VwapSettings>()->Anchor, "month");
  // A field the text leaves out takes its default, so settings with only some fields still load.
  EXPECT_EQ(items[0].Settings.As<VwapSettings>()->LineWidth, VwapSettings{}.LineWidth);
  EXPECT_TRUE(items[1].Visible);
  // A wrong kind costs that instance its settings, nobody else.
  EXPECT_TRUE(items[2].Visible);
  EXPECT_EQ(items[2].Settings, catalog_->Find("sma")->DefaultSettings());
  // The number is kept as written even though no lower sma exists; reading does not renumber.
  EXPECT_EQ(items[2].InstanceId, "sma#7");
  EXPECT_EQ(PeriodOf(items[3]), 9);
  EXPECT_EQ(items[3].Settings.As<MovingAverageSettings>()->LineWidth, 2);
}

TEST_F(ActiveIndicatorsTest, TextsWithoutARootObjectGiveAnEmptyList) {
  // The last text holds a complete object followed by more characters, and the whole text is then
  // rejected rather than its valid start being used.
  for (const char* text : {"", "[]", "null", "{", "\"sma\"", "{\"sma\": {}} x"}) {
    EXPECT_TRUE(Read(text).Items().empty()) << text;
  }
}

TEST_F(ActiveIndicatorsTest, AMissingFileGivesTheDefaults) {
  // The empty second argument selects the built-in main list; a caller with another starting list
  // passes a function, as the side pane does below.
  const ActiveIndicators list = ActiveIndicators::LoadOrDefaults(path_, {}, catalog_);
  EXPECT_EQ(Ids(list), (std::vector<std::string>{"sma", "fvg", "stacked", "vwap", "absorption",
                                                 "big_trades", "bar_timer"}));
  EXPECT_EQ(PeriodOf(list.Items()[0]), ActiveIndicators::MainAveragePeriod);
  EXPECT_EQ(list.Items()[1].Settings, catalog_->Find("fvg")->DefaultSettings());

  const ActiveIndicators side = ActiveIndicators::LoadOrDefaults(
      path_, [&] { return ActiveIndicators::SidePaneDefaults(200, catalog_); }, catalog_);
  EXPECT_EQ(Ids(side), (std::vector<std::string>{"ema", "fvg", "big_trades", "vwap", "bar_timer"}));
  EXPECT_EQ(PeriodOf(side.Items()[0]), 200);

  constexpr std::string_view keys[] = {"vwap", "nope", "sma"};
  // Factory keeps the order of the keys and skips those the catalog lacks, here "nope".
  EXPECT_EQ(Ids(ActiveIndicators::Factory(keys, 5, catalog_)),
            (std::vector<std::string>{"vwap", "sma"}));
}

TEST_F(ActiveIndicatorsTest, SavedListsComeBackAndLeaveNoTemporaryFile) {
  const ActiveIndicators list = Empty().Add("ema").Add("crt").Add("ema");
  // Nothing here creates the "sub" folder, so Save has to do it.
  const std::string path = folder_.DataFolder() + "/sub/indicators-side1.json";
  list.Save(path);
  EXPECT_EQ(ActiveIndicators::LoadOrDefaults(path, {}, catalog_), list);
  EXPECT_FALSE(std::filesystem::exists(folder_.DataFolder() + "/sub/indicators-side1.tmp"));
  // A failed save leaves the earlier file.
  InjectedFileFault fault(FileOperation::Write, path, ENOSPC);
  EXPECT_THROW(Empty().Save(path), FileError);
  // The fault is still in scope but covers only writes to this path, so this read goes through and
  // finds the first list.
  EXPECT_EQ(ActiveIndicators::Load(path, catalog_), list);
}

TEST_F(ActiveIndicatorsTest, ADamagedFileGivesAnEmptyListAndIsKeptAside) {
  Write("{\"sma\": {\"visible\": tru");
  // Starts at the opposite of the expected answer, so the check passes only if the call really
  // sets it.
  bool may_overwrite = false;
  const ActiveIndicators list =
      ActiveIndicators::LoadOrDefaults(path_, {}, catalog_, &may_overwrite);
  EXPECT_TRUE(list.Items().empty());
  EXPECT_TRUE(may_overwrite);
  // The copy holds the damaged text unchanged. With its content kept aside, the original may be
  // saved over.
  EXPECT_EQ(test::UnreadableCopiesOf(path_),
            (std::vector<std::string>{"{\"sma\": {\"visible\": tru"}));

  // Valid JSON without a root object counts as damaged as well. The count of 2 shows that the
  // second copy did not replace the first.
  Write("[]");
  EXPECT_TRUE(ActiveIndicators::Load(path_, catalog_).Items().empty());
  EXPECT_EQ(test::UnreadableCopiesOf(path_).size(), 2u);
}

TEST_F(ActiveIndicatorsTest, AFileThatCannotBeReadMustNotBeSavedOver) {
  Write("{\"sma\": {}}");
  // The content is fine but reading fails with an I/O error. The list is empty as for a damaged
  // file, yet saving it would destroy settings that may be readable later, so the flag must become
  // false.
  InjectedFileFault fault(FileOperation::Read, path_, EIO);
  bool may_overwrite = true;
  EXPECT_TRUE(
      ActiveIndicators::LoadOrDefaults(path_, {}, catalog_, &may_overwrite).Items().empty());
  EXPECT_FALSE(may_overwrite);
}

}  // namespace
}  // namespace vc::core
