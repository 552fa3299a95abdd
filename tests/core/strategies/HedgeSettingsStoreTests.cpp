/*
 * Checks that hedge settings read from or written to a JSON file come out within their allowed
 * values. Loading repairs single values but gives up the whole file when it cannot be parsed or a
 * value has the wrong type, and saving repairs before it writes.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/strategies/HedgeSettingsStore.h"

namespace vc::core {
namespace {

class HedgeSettingsStoreTest : public testing::Test {
 protected:
  std::string Path() const { return dir_.filePath("hedge.json").toStdString(); }
  void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }

  QTemporaryDir dir_;
};

HedgeSettings With(void (*change)(HedgeSettings&)) {
  HedgeSettings settings;
  change(settings);
  return settings;
}

TEST_F(HedgeSettingsStoreTest, StoredValuesAreNormalisedAndUnusableFilesGiveTheDefaults) {
  struct Case {
    std::optional<std::string> Text;  // none: no file
    HedgeSettings Expected;
  };
  const HedgeSettings defaults;
  // A number outside its range moves to the nearest limit, 25 contracts to 20 and a swing length
  // of 3 to 5, while an unknown timeframe falls back to that field's default. Names are matched by
  // case, so "contracts" is ignored. Where Contracts is the text "3", the valid SwingLength of 60
  // is lost with it.
  const Case cases[] = {
      {std::nullopt, defaults},
      {R"({"Contracts": 0})", defaults},
      {R"({"Contracts": 25})", With([](HedgeSettings& s) { s.Contracts = 20; })},
      {R"({"SwingLength": 3})", With([](HedgeSettings& s) { s.SwingLength = 5; })},
      {R"({"SwingLength": 600})", With([](HedgeSettings& s) { s.SwingLength = 500; })},
      {R"({"SlippageTicks": -1})", With([](HedgeSettings& s) { s.SlippageTicks = 0; })},
      {R"({"SlippageTicks": 30})", With([](HedgeSettings& s) { s.SlippageTicks = 20; })},
      {R"({"EntryTimeframe": "X9"})", defaults},
      {R"({"ExitTimeframe": "h1"})", defaults},
      {R"({"ExitTimeframe": null, "ContextTimeframe": ""})", defaults},
      {R"({"EntryTimeframe": "M15", "ContextFilter": false, "contracts": 7, "Other": 1})",
       With([](HedgeSettings& s) {
         s.EntryTimeframe = "M15";
         s.ContextFilter = false;
       })},
      {"null", defaults},
      {"no es JSON", defaults},
      {R"({"Contracts": "3", "SwingLength": 60})", defaults},
      {"[1, 2]", defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.value_or("(sin fichero)"));
    std::filesystem::remove(Path());
    if (c.Text) Write(*c.Text);
    EXPECT_EQ(HedgeSettingsStore(Path()).Load(), c.Expected);
  }
}

TEST_F(HedgeSettingsStoreTest, SaveWritesTheNormalisedValuesAndLeavesNoTemporaryFile) {
  HedgeSettings given;
  given.Contracts = 40;
  given.EntryTimeframe = "m5";
  given.SlippageTicks = 3;
  // The folder sub does not exist yet, so Save has to create it.
  const std::string path = dir_.filePath("sub/hedge.json").toStdString();
  HedgeSettingsStore(path).Save(given);

  HedgeSettings expected = given;
  // 40 contracts are cut to the limit of 20, and "m5" in lower case is no known timeframe, so the
  // default H4 replaces it.
  expected.Contracts = 20;
  expected.EntryTimeframe = "H4";
  EXPECT_EQ(HedgeSettingsStore(path).Load(), expected);
  EXPECT_FALSE(std::filesystem::exists(dir_.filePath("sub/hedge.tmp").toStdString()));
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(text,
            "{\n  \"Contracts\": 20,\n  \"EntryTimeframe\": \"H4\",\n  \"ExitTimeframe\": \"H1\",\n"
            "  \"ContextFilter\": true,\n  \"ContextTimeframe\": \"D1\",\n  \"SwingLength\": 50,\n"
            "  \"SlippageTicks\": 3\n}");
}

}  // namespace
}  // namespace vc::core
