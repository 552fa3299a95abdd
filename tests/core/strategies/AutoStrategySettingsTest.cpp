/*
 * Checks how strategy settings are bounded and repaired on their way through JSON, both in the
 * list files of the store and in single presets. For the store, odd members are laid over the JSON
 * of default settings, written to a file and loaded, and the result is compared with the expected
 * settings. Further tests cover files that cannot be read, the text a save leaves behind, and
 * which presets an import accepts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settings/IndentedJson.h"
#include "core/strategies/AutoStrategySettingsStore.h"
#include "core/strategies/StrategyPreset.h"
#include "core/util/AtomicFile.h"
#include "core/util/Json.h"
#include "support/TempDataFolder.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

// One settings object of a list file, with the given members laid over the defaults' JSON.
std::string ListWith(const std::string& members) {
  // Starting from a full object matters because an absent number can read as 0 and not as its
  // default, which would blur the effect of the member under test.
  Json object = ParseJson(IndentedJson::Write(AutoStrategySettings{}));
  const Json changes = ParseJson("{" + members + "}");
  // Replaces whole top-level values: a "Ranges" object given here takes the place of the default
  // one, so members it leaves out are absent.
  for (auto it = changes.begin(); it != changes.end(); ++it) object[it.key()] = it.value();
  return "[" + object.dump() + "]";
}

class AutoStrategySettingsStoreTest : public testing::Test {
 protected:
  std::string PathOf(const std::string& name) const {
    return QDir(QString::fromStdString(folder_.Root()))
        .filePath(QString::fromStdString(name))
        .toStdString();
  }

  std::vector<AutoStrategySettings> LoadText(const std::string& text) {
    WriteFileAtomically(path_, text);
    return AutoStrategySettingsStore(path_).Load();
  }

  test::TempDataFolder folder_;
  // Has to stay below folder_: members are initialised in the order of declaration, and PathOf
  // reads folder_.
  std::string path_ = PathOf("strategies_main.json");
};

TEST_F(AutoStrategySettingsStoreTest, LoadedSettingsAreBroughtIntoRange) {
  struct Case {
    std::string members;
    AutoStrategySettings expected;
  };
  const auto with = [](auto change) {
    AutoStrategySettings settings;
    change(settings);
    return settings;
  };
  // Text is repaired as well as numbers. A strategy name in the wrong case, a null or a session
  // that ends before it starts gives the default, while "14-21;8-14" is sorted and written out as
  // full times.
  const Case cases[] = {
      {R"("Contracts": 0, "RiskReward": 0.1, "MaxLiveOrders": 99, "CancelRearmBlockMs": -5,
          "DailyLossLimit": -100)",
       with([](AutoStrategySettings& s) {
         // Numbers go to the nearest bound and not to their default: 0 becomes 1, 0.1 becomes
         // 0.25, 99 becomes 50, and the negative values become 0.
         s.Contracts = 1;
         s.RiskReward = 0.25;
         s.MaxLiveOrders = 50;
         s.CancelRearmBlockMs = 0;
         s.DailyLossLimit = 0;
       })},
      {R"("Strategy": "Rangos")", AutoStrategySettings{}},
      {R"("Strategy": "rangos")", with([](AutoStrategySettings& s) { s.Strategy = "rangos"; })},
      {R"("Strategy": null)", AutoStrategySettings{}},
      {R"("Sessions": "17:00-9:00")", AutoStrategySettings{}},
      {R"("Sessions": "")", AutoStrategySettings{}},
      {R"("Sessions": "14-21;8-14")",
       with([](AutoStrategySettings& s) { s.Sessions = "8:00-14:00, 14:00-21:00"; })},
      {R"("Contracts": 25, "MaxIdleCandles": 0, "MaxNewOrdersPerCandle": 11,
          "MarginPerContract": -0.0, "RiskReward": 12)",
       with([](AutoStrategySettings& s) {
         // The opposite ends of some of the same ranges: 25 contracts become 20 and a RiskReward
         // of 12 becomes 10.
         s.Contracts = 20;
         s.MaxIdleCandles = 1;
         s.MaxNewOrdersPerCandle = 10;
         s.MarginPerContract = 0;
         s.RiskReward = 10;
       })},
  };
  for (const Case& c : cases) {
    const std::vector<AutoStrategySettings> loaded = LoadText(ListWith(c.members));
    ASSERT_EQ(loaded.size(), 1u) << c.members;
    EXPECT_EQ(loaded[0], c.expected) << c.members;
  }
}

TEST_F(AutoStrategySettingsStoreTest, AnObjectWithoutRangesLoadsWithTheirDefaults) {
  const std::vector<AutoStrategySettings> loaded =
      LoadText(R"([{"Strategy": "rangos", "Contracts": 3}])");
  ASSERT_EQ(loaded.size(), 1u);
  // Ranges that are absent as a whole get their defaults. In a Ranges object that is present, a
  // missing number starts at 0 and is then bounded, as MinRangeCandles shows below.
  EXPECT_EQ(loaded[0].Ranges, RangeStrategySettings{}.Normalized());
  EXPECT_EQ(loaded[0].Contracts, 3);
  EXPECT_EQ(loaded[0].Sessions, "8:00-21:00");
  EXPECT_EQ(loaded[0].MaxLiveOrders, 1);  // absent: 0, brought into range

  // Stored ranges are bounded too.
  const std::vector<AutoStrategySettings> bounded =
      LoadText(ListWith(R"("Ranges": {"MinTouches": 1, "MinStopTicks": 0})"));
  ASSERT_EQ(bounded.size(), 1u);
  EXPECT_EQ(bounded[0].Ranges->MinTouches, 2);
  EXPECT_EQ(bounded[0].Ranges->MinStopTicks, 1);
  EXPECT_EQ(bounded[0].Ranges->MinRangeCandles, 4);  // absent: 0
}

TEST_F(AutoStrategySettingsStoreTest, WhatCannotBeReadLoadsEmptyAndIsKeptAsideBeforeTheNextSave) {
  struct Case {
    std::string text;
    bool unreadable;
  };
  // An empty array and a null both count as a readable empty list, so no copy is expected for
  // them. One number of the wrong kind, even 1.5 for Contracts, makes the whole file unreadable.
  const Case cases[] = {{"[]", false},
                        {"null", false},
                        {"{}", true},
                        {"no es JSON", true},
                        {R"([{"Contracts": "2"}])", true},
                        {R"([{"Contracts": 1.5}])", true}};
  for (const Case& c : cases) {
    // The pointer difference gives the index of the case, which works because c is a reference
    // into the array. With a file of its own, a case cannot see copies left by another.
    const std::string path = PathOf("strategies_" + std::to_string(&c - cases) + ".json");
    WriteFileAtomically(path, c.text);
    const AutoStrategySettingsStore store(path);
    EXPECT_TRUE(store.Load().empty()) << c.text;
    EXPECT_EQ(ReadFileIfExists(path), c.text);  // left as it is
    store.Save({AutoStrategySettings{}});
    EXPECT_EQ(test::UnreadableCopiesOf(path),
              c.unreadable ? std::vector<std::string>{c.text} : std::vector<std::string>{})
        << c.text;
    EXPECT_EQ(store.Load(), std::vector<AutoStrategySettings>{AutoStrategySettings{}});
  }
  EXPECT_TRUE(AutoStrategySettingsStore(PathOf("missing.json")).Load().empty());
}

TEST_F(AutoStrategySettingsStoreTest, SavedListsAreNormalisedAndAnEmptyListIsAnEmptyArray) {
  // The test does not create the folder "nested", so the first save has to.
  const std::string path = PathOf("nested/strategies_window_ES.json");
  const AutoStrategySettingsStore store(path);
  store.Save({});
  EXPECT_EQ(ParseJson(*ReadFileIfExists(path)), Json::array());
  AutoStrategySettings odd;
  odd.Strategy = "rangos";
  odd.Contracts = 40;
  odd.Sessions = "9-17;8-9";
  store.Save({odd, AutoStrategySettings{}});
  const std::vector<AutoStrategySettings> loaded = store.Load();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].Contracts, 20);
  EXPECT_EQ(loaded[0].Sessions, "8:00-9:00, 9:00-17:00");
  EXPECT_EQ(loaded[0].Strategy, "rangos");
  // Read from the raw text because Load would also bring 40 down to 20: this shows that Save had
  // already bounded it.
  EXPECT_EQ(ParseJson(*ReadFileIfExists(path))[0]["Contracts"], 20);
  EXPECT_FALSE(FileExists(PathOf("nested/strategies_window_ES.tmp")));
}

TEST(StrategyPresetTest, OnlyStrongObPresetsAreImportedWithTheirSettingsNormalised) {
  StrategyPreset preset;
  preset.Instrument = "MES";
  preset.TimeframeSeconds = 300;
  // Not a session list, so ToJson has to put the default in its place. The check on the JSON text
  // below shows this before FromJson runs.
  preset.Settings->Sessions = "no vale";
  const std::string text = preset.ToJson();
  const Json json = ParseJson(text);
  EXPECT_EQ(json["Settings"]["Sessions"], "8:00-21:00");
  EXPECT_EQ(json["TimeframeText"], "5 min");
  const std::optional<StrategyPreset> imported = StrategyPreset::FromJson(text);
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->Instrument, "MES");
  EXPECT_EQ(imported->Settings->Sessions, "8:00-21:00");

  Json bad_sessions = json;
  // Changed after ToJson has run, so here the repair can come only from FromJson.
  bad_sessions["Settings"]["Sessions"] = "21:00-8:00";
  EXPECT_EQ(StrategyPreset::FromJson(bad_sessions.dump())->Settings->Sessions, "8:00-21:00");
  Json ranges = json;
  // The strategy name is the one change to a preset that was just imported, so the refusal depends
  // on it alone.
  ranges["Strategy"] = "rangos";
  EXPECT_EQ(StrategyPreset::FromJson(ranges.dump()), std::nullopt);
  // Unusable text gives an empty optional and not an exception, whether it is broken or merely of
  // the wrong kind.
  EXPECT_EQ(StrategyPreset::FromJson("null"), std::nullopt);
  EXPECT_EQ(StrategyPreset::FromJson("{"), std::nullopt);
  EXPECT_EQ(StrategyPreset::FromJson("[]"), std::nullopt);
}

}  // namespace
}  // namespace vc::core
