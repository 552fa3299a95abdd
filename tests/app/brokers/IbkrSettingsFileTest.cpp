/*
 * Checks how IBKR connection settings are loaded from a JSON file and written as JSON. Each test
 * puts a text at one path in a temporary folder, loads it through IbkrConnection and compares the
 * result, then often looks at the file again. A usable file keeps its values, while one that is
 * broken or missing gives defaults with a fresh client id.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/IbkrSettingsFile.h"
#include "core/util/AtomicFile.h"
#include "support/LogFileReader.h"
#include "support/UnreadableCopies.h"

namespace vc::app {
namespace {

using ibkr::TwsConnectionSettings;

// Multiples of ten from 1,000 to 989,990: 12,340 passes, while 17 and 5 fail, so an old id from
// these tests cannot pass as new.
bool IsFreshClientId(int32_t id) { return id % 10 == 0 && id >= 1'000 && id <= 989'990; }

class IbkrSettingsFileTest : public testing::Test {
 protected:
  std::string Path() const { return dir_.filePath("connection.json").toStdString(); }
  void Write(const std::string& text) const { core::WriteFileAtomically(Path(), text); }
  std::string Text() const { return test::ReadFileText(Path()); }

  // GoogleTest builds a new fixture for each test, so every test starts with an empty folder.
  QTemporaryDir dir_;
};

TEST_F(IbkrSettingsFileTest, ClientId17IsRewrittenAtOnceAndZeroIsKept) {
  Write(R"({"Host":"10.0.0.5","Port":7497,"ClientId":17,"Account":"U1","Exchange":"NYMEX"})");
  const TwsConnectionSettings renewed = IbkrConnection::LoadSettings(Path());
  EXPECT_TRUE(IsFreshClientId(renewed.ClientId)) << renewed.ClientId;
  // The new id is not known beforehand, so it is taken from the result; the other four fields must
  // match exactly.
  EXPECT_EQ(renewed, (TwsConnectionSettings{"10.0.0.5", 7497, renewed.ClientId, "U1", "NYMEX"}));
  // Had the new id not been saved, this load would find 17 again and replace it once more.
  EXPECT_EQ(IbkrConnection::LoadSettings(Path()), renewed) << "the new id was written back";
  EXPECT_FALSE(core::FileExists(Path() + ".tmp"));

  Write(R"({"Host":"10.0.0.5","Port":7497,"ClientId":0})");
  EXPECT_EQ(IbkrConnection::LoadSettings(Path()),
            (TwsConnectionSettings{"10.0.0.5", 7497, 0, "", "CME"}))
      << "no Account reads as \"\", no Exchange as \"CME\"";
}

TEST_F(IbkrSettingsFileTest, AFileThatCannotBeUsedGivesTheDefaultsAndStaysAsItWas) {
  // Each text breaks one thing, such as a port above 65535, an empty, null or absent host,
  // lower-case keys, a port given as a string, a fractional id, or JSON that stops halfway.
  const std::string cases[] = {
      R"({"Host":"10.0.0.5","Port":70000,"ClientId":5})",
      R"({"Host":"","Port":7497,"ClientId":5})",
      R"({"Port":7497,"ClientId":5})",
      R"({"Host":null,"Port":7497})",
      R"({"Host":"10.0.0.5","ClientId":5})",
      R"({"host":"10.0.0.5","port":7497})",
      R"({"Host":"10.0.0.5","Port":"7497"})",
      R"({"Host":"10.0.0.5","Port":7497,"ClientId":2.5})",
      R"(["10.0.0.5",7497])",
      "null",
      R"({"Host":"10.0.0.5","Port":)",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    Write(text);
    const TwsConnectionSettings loaded = IbkrConnection::LoadSettings(Path());
    EXPECT_TRUE(IsFreshClientId(loaded.ClientId)) << loaded.ClientId;
    EXPECT_EQ(loaded, TwsConnectionSettings::Default(loaded.ClientId, ""));
    EXPECT_EQ(Text(), text);
    const std::vector<std::string> copies = test::UnreadableCopiesOf(Path());
    // All the cases share one path, so the text is searched for among the copies instead of
    // expecting a single one.
    EXPECT_NE(std::find(copies.begin(), copies.end(), text), copies.end())
        << "kept aside before a connect saves over it";
  }
}

TEST_F(IbkrSettingsFileTest, AMissingFileGivesTheDefaultsAndIsNotCreated) {
  const TwsConnectionSettings loaded = IbkrConnection::LoadSettings(Path());
  EXPECT_EQ(loaded, TwsConnectionSettings::Default(loaded.ClientId, ""));
  EXPECT_FALSE(core::FileExists(Path()));
  const TwsConnectionSettings no_path = IbkrConnection::LoadSettings(std::nullopt);
  EXPECT_EQ(no_path, TwsConnectionSettings::Default(no_path.ClientId, ""));
}

TEST_F(IbkrSettingsFileTest, WrittenSettingsReadBackEqualWithTheKeysInOrder) {
  const TwsConnectionSettings settings{"gw.local", 4001, 12'340, "DU1\u00f1", "NYMEX"};
  // The ñ is written as an escape, and the live-port flag comes out of the settings although the
  // struct is given no such value.
  EXPECT_EQ(IbkrSettingsFile::ToJsonText(settings),
            R"({"Host":"gw.local","Port":4001,"ClientId":12340,"Account":"DU1\u00F1",)"
            R"("Exchange":"NYMEX","IsLivePort":true})");

  Write(IbkrSettingsFile::ToJsonText(settings));
  EXPECT_EQ(IbkrConnection::LoadSettings(Path()), settings);
  // Extra members, whatever "IsLivePort" says, are ignored.
  Write(R"({"IsLivePort":"sí","Host":"gw.local","Extra":[1],"Port":4001,"ClientId":12340,)"
        R"("Account":"DU1ñ","Exchange":"NYMEX"})");
  // The raw ñ and the escaped one load as the same account, and the order of the keys does not
  // matter.
  EXPECT_EQ(IbkrConnection::LoadSettings(Path()), settings);
}

TEST(IbkrClientIds, FreshIdsAreMultiplesOfTenWithinTheRange) {
  // There are 98,900 valid ids, so a single call would prove little.
  for (int i = 0; i < 2'000; ++i) {
    const int32_t id = IbkrConnection::NewClientId();
    ASSERT_TRUE(IsFreshClientId(id)) << id;
  }
}

}  // namespace
}  // namespace vc::app
