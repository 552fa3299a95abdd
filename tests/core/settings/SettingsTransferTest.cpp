/*
 * Covers exporting the settings files of a data folder into one JSON bundle and importing such a
 * bundle again. Export picks files by name and embeds their parsed content; import checks the
 * bundle's format, then the name and shape of each member, before it writes anything over a local
 * file. Unusable files are reported by name while the rest still go through, whereas a document
 * that is no export is refused as a whole. The last test covers the commands that turn these
 * results and failures into notices.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <filesystem>
#include <fstream>

#include "core/settings/SettingsTransfer.h"
#include "core/settings/SettingsTransferActions.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "core/util/Json.h"
#include "support/TempDataFolder.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// Keeps the bundle beside the data folder rather than in it, so listing the data folder shows only
// what an import wrote.
class SettingsTransferTest : public ::testing::Test {
 protected:
  std::string Data() const { return data_.DataFolder(); }
  std::string InData(const std::string& name) const { return (fs::path(Data()) / name).string(); }
  std::string Bundle() const { return (fs::path(data_.Root()) / "bundle.json").string(); }
  static void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void WriteData(const std::string& name, const std::string& text) const {
    Write(InData(name), text);
  }
  static std::string Text(const std::string& path) {
    return ReadFileIfExists(path).value_or("(sin fichero)");
  }
  // Returns the names in iteration order, which the tests use to check the order of members in the
  // written document.
  static std::vector<std::string> MemberNames(const Json& object) {
    std::vector<std::string> names;
    for (auto it = object.begin(); it != object.end(); ++it) names.push_back(it.key());
    return names;
  }
  // Imports a bundle whose "files" member is the given JSON text.
  SettingsTransferResult ImportFiles(const std::string& files) const {
    // The text is pasted in unparsed, so a test can pass things a JSON object built in code could
    // not hold, such as the same member name twice.
    Write(Bundle(),
          R"({"format": "velmorincharts-settings", "version": 2, "files": )" + files + "}");
    return SettingsTransfer::Import(Bundle(), Data());
  }

  test::TempDataFolder data_;
};

TEST_F(SettingsTransferTest, ExportsTheSettingsFilesInTheirOrder) {
  // Created in a different order from the one expected below, so the bundle cannot simply follow
  // the order of creation. The connections file is the one of these seven that is not exported.
  for (const char* name : {"preferences.json", "hotkeys.json", "drawings_2.json", "drawings.json",
                           "indicators-side-top.json", "workspace.net.json", "connections.json"}) {
    WriteData(name, R"({"from": ")" + std::string(name) + R"("})");
  }
  // Near misses that must stay out: a backup, another extension, a folder with a matching name and
  // a matching file in a subfolder.
  WriteData("drawings.json.bak-original", "{}");
  WriteData("drawings.tmp", "{}");
  fs::create_directories(InData("drawings_folder.json"));
  WriteData("sub/drawings_3.json", "{}");

  EXPECT_EQ(SettingsTransfer::Export(Data(), Bundle()).Written, 6);
  const Json bundle = ParseJson(Text(Bundle()));
  EXPECT_EQ(MemberNames(bundle), (std::vector<std::string>{"format", "version", "files"}));
  EXPECT_EQ(bundle["format"], "velmorincharts-settings");
  EXPECT_EQ(bundle["version"], 2);
  EXPECT_EQ(MemberNames(bundle["files"]),
            (std::vector<std::string>{"preferences.json", "hotkeys.json", "drawings.json",
                                      "drawings_2.json", "indicators-side-top.json",
                                      "workspace.net.json"}));
  // Contents travel as JSON values, not as texts.
  EXPECT_EQ(bundle["files"]["hotkeys.json"]["from"], "hotkeys.json");
  // Pins the line breaks and the two-space indentation at the start of the bundle.
  EXPECT_EQ(Text(Bundle()).substr(0, 47), "{\n  \"format\": \"velmorincharts-settings\",\n  \"ver");
}

TEST_F(SettingsTransferTest, ExportLeavesOutAndNamesFilesItCannotReadOrThatAreNotJson) {
  // Three kinds of unusable file: cut-off JSON and a failed read are both reported, while a plain
  // null is skipped without a word. Only the hotkeys remain to be written.
  WriteData("preferences.json", "{\"a\": ");
  WriteData("favorites.json", "null");  // nothing to export, nothing lost
  WriteData("hotkeys.json", R"({"bindings": {}})");
  WriteData("drawings.json", R"({"ES": []})");
  InjectedFileFault denied(FileOperation::Read, InData("drawings.json"), EACCES);
  EXPECT_EQ(
      SettingsTransfer::Export(Data(), Bundle()),
      (SettingsTransferResult{.Written = 1, .Refused = {"preferences.json", "drawings.json"}}));
  EXPECT_EQ(MemberNames(ParseJson(Text(Bundle()))["files"]),
            (std::vector<std::string>{"hotkeys.json"}));
  EXPECT_FALSE(fs::exists(Bundle() + ".tmp"));
}

TEST_F(SettingsTransferTest, ImportRefusesDocumentsThatAreNoExport) {
  // The first two texts do not parse at all. The others are valid JSON but have the wrong format
  // name, no "files" object, or no object at the top.
  const std::pair<const char*, std::string_view> cases[] = {
      {"no es JSON", SettingsTransfer::NotJsonText},
      {"", SettingsTransfer::NotJsonText},
      {R"({"format": "otra-cosa", "files": {}})", SettingsTransfer::NotExportText},
      {R"({"format": "velmorincharts-settings"})", SettingsTransfer::NotExportText},
      {R"({"format": "velmorincharts-settings", "files": []})", SettingsTransfer::NotExportText},
      {R"(["velmorincharts-settings"])", SettingsTransfer::NotExportText},
  };
  for (const auto& [text, message] : cases) {
    Write(Bundle(), text);
    try {
      SettingsTransfer::Import(Bundle(), Data());
      // Reached only when the import did not throw.
      ADD_FAILURE() << text;
    } catch (const SettingsImportRefused& refused) {
      EXPECT_EQ(refused.what(), message) << text;
      if (message == SettingsTransfer::NotJsonText) {
        // The refusal carries the parser's own error nested inside it, so the cause is not lost
        // behind the readable message. rethrow_if_nested throws that inner error.
        EXPECT_THROW(std::rethrow_if_nested(refused), JsonError);
      }
    }
  }
  // A bundle that cannot be found is reported as a file error, not as a refused document.
  EXPECT_THROW(SettingsTransfer::Import(Bundle() + ".missing", Data()), FileError);
}

TEST_F(SettingsTransferTest, ImportWritesOnlyAllowedNamesWhateverTheVersion) {
  // Version 7 is no obstacle. The names fail for a folder part, a wrong extension, a control
  // character or a capital letter; the one with the NUL ends in ".json", but would be cut to
  // "drawings.txt" wherever it is used as a C string.
  Write(Bundle(), R"({"version": 7, "format": "velmorincharts-settings", "files": {
      "connections.json": {}, "sub/drawings.json": {}, "../drawings_9.json": {},
      "drawings.txt": {}, "drawings.txt\u0000.json": {}, "indicators-side\n.json": {},
      "Hotkeys.json": {"bindings": {}}, "favorites.json": null,
      "drawings_5.json": {"ES": []}, "indicators-side-bottom.json": {}}})");
  // Names that are not allowed are dropped without appearing in Refused, and so is an allowed name
  // whose value is null.
  EXPECT_EQ(SettingsTransfer::Import(Bundle(), Data()),
            (SettingsTransferResult{.Written = 2, .Refused = {}}));
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(Data())) {
    written.push_back(entry.path().filename().string());
  }
  // A directory iterator gives its entries in no particular order.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"drawings_5.json", "indicators-side-bottom.json"}));
}

TEST_F(SettingsTransferTest, ImportWritesIndentedAndKeepsTheFirstOriginal) {
  WriteData("preferences.json", R"({"cross_trading":true})");
  EXPECT_EQ(ImportFiles(R"({"preferences.json": {"cross_trading": false, "sounds": {}}})").Written,
            1);
  // The content is written anew from the parsed value, two spaces deep and without a final line
  // break, whatever layout it had before.
  EXPECT_EQ(Text(InData("preferences.json")),
            "{\n  \"cross_trading\": false,\n  \"sounds\": {}\n}");
  EXPECT_EQ(Text(InData("preferences.json.bak-original")), R"({"cross_trading":true})");
  EXPECT_FALSE(fs::exists(InData("preferences.json.tmp")));

  // A second import must leave the backup alone. Otherwise it would hold the result of the first
  // import and the user's own file would be gone.
  ImportFiles(R"({"preferences.json": {"cross_trading": true}})");
  EXPECT_EQ(Text(InData("preferences.json")), "{\n  \"cross_trading\": true\n}");
  EXPECT_EQ(Text(InData("preferences.json.bak-original")), R"({"cross_trading":true})");
}

// A member its own store would not read never replaces the file in the data folder.
TEST_F(SettingsTransferTest, ImportLeavesOutFilesTheirReaderRefuses) {
  const std::string working = R"({"bindings": {"close_all": ""}})";
  WriteData("hotkeys.json", working);
  // The hotkeys appear twice, with a list in place of the bindings object both times, and are
  // still named once. The multiplier "2" is text where a number is needed, which makes the whole
  // copy_groups file unusable.
  const SettingsTransferResult result = ImportFiles(R"({
      "hotkeys.json": {"bindings": ["W"]},
      "preferences.json": [1, 2],
      "workspace.net.json": {"windows": {}},
      "favorites.json": "ES",
      "indicators.json": 5,
      "drawings.json": [],
      "copy_groups.json": {"groups": [{"name": "g", "slaves": [{"multiplier": "2"}]}]},
      "indicator_settings.json": 5,
      "workspace.json": [],
      "indicators-side1.json": {"sma": {}},
      "hotkeys.json": {"bindings": []}})");
  // The three written files are indicator_settings.json, workspace.json and indicators-side1.json.
  // The first two get through with a bare 5 and a list, so their shape is not checked the way it
  // is for the refused ones.
  EXPECT_EQ(result.Written, 3);
  EXPECT_EQ(result.Refused,
            (std::vector<std::string>{"hotkeys.json", "preferences.json", "workspace.net.json",
                                      "favorites.json", "indicators.json", "drawings.json",
                                      "copy_groups.json"}));
  EXPECT_EQ(Text(InData("hotkeys.json")), working);
  // Refusal comes before the backup step, so no backup of the untouched file appears.
  EXPECT_FALSE(fs::exists(InData("hotkeys.json.bak-original")));
  EXPECT_FALSE(fs::exists(InData("preferences.json")));
  EXPECT_EQ(Text(InData("indicator_settings.json")), "5");
}

TEST_F(SettingsTransferTest, ReadersAcceptWhatTheirStoresWrite) {
  // The counterpart of the refusals above: empty objects and lists pass. Stray elements such as
  // the 7 among the slaves and the 3 among the groups do not make the file unusable, unlike a
  // member of the wrong type in a slave.
  const SettingsTransferResult result = ImportFiles(R"({
      "hotkeys.json": {"bindings": {}},
      "preferences.json": {},
      "workspace.net.json": {"windows": []},
      "favorites.json": {"favorites": ["ES"]},
      "indicators.json": {},
      "drawings.json": {"ES": []},
      "copy_groups.json": {"groups": [{"name": "g", "master": null, "slaves": [
          {"account": "A", "multiplier": 2}, 7]}, 3]}})");
  EXPECT_EQ(result, (SettingsTransferResult{.Written = 7, .Refused = {}}));
}

TEST_F(SettingsTransferTest, AnExportImportsBackIntoAnotherComputer) {
  WriteData("hotkeys.json", R"({"bindings": {"close_all": "Ctrl+Q"}})");
  WriteData("drawings_pane_top.json", "{\"ES\": [{\"kind\": \"RECTANGLE\"}]}");
  WriteData("workspace.net.json", R"({"windows": [{"symbol": "ES"}]})");
  ASSERT_EQ(SettingsTransfer::Export(Data(), Bundle()).Written, 3);
  // This folder does not exist yet; the import has to create it.
  const std::string other = (fs::path(data_.Root()) / "other").string();
  EXPECT_EQ(SettingsTransfer::Import(Bundle(), other).Written, 3);
  for (const char* name : {"hotkeys.json", "drawings_pane_top.json", "workspace.net.json"}) {
    // Compared as parsed values because the import changes the indentation, so the texts
    // themselves differ.
    EXPECT_EQ(ParseJson(Text((fs::path(other) / name).string())), ParseJson(Text(InData(name))))
        << name;
  }
}

// Needs no fixture, since the decision rests on the name alone. Backslashes and drive prefixes are
// refused like slashes, so a name can only ever mean a file directly in the data folder. The bare
// prefix "indicators-side.json" is allowed although nothing follows it.
TEST(SettingsTransferNamesTest, AllowsOnlyBareSettingsFileNames) {
  const std::pair<const char*, bool> cases[] = {
      {"preferences.json", true},
      {"workspace.json", true},
      {"drawings.json", true},
      {"drawings_pane_top_profile_ranges.json", true},
      {"indicators-side2.json", true},
      {"indicators-side.json", true},
      {"connections.json", false},
      {"drawings.txt", false},
      {"Drawings.json", false},
      {"sub/drawings.json", false},
      {"..\\drawings.json", false},
      {"C:drawings.json", false},
      {"/drawings.json", false},
      {"", false},
      {"preferences.json.bak-original", false},
      {"drawings\t.json", false},
  };
  for (const auto& [name, allowed] : cases) {
    EXPECT_EQ(SettingsTransfer::IsAllowedName(name), allowed) << name;
  }
}

TEST_F(SettingsTransferTest, CommandsReturnTheNoticeTexts) {
  // Month and day are padded to two digits, so 4 March gives 20250304.
  EXPECT_EQ(SettingsTransferActions::SuggestedExportName(QDate(2025, 3, 4)),
            "velmorincharts-ajustes-20250304.json");
  WriteData("hotkeys.json", R"({"bindings": {}})");
  WriteData("favorites.json", "[]");
  // The favorites hold a list, which is valid JSON and therefore exported. Export does not check
  // the shape a reader needs; the import below does, and refuses that same file.
  EXPECT_EQ(SettingsTransferActions::ExportTo(Bundle(), Data()), "Ajustes exportados (2 ficheros)");
  {
    // The inner block limits the injected read error to this one export.
    WriteData("drawings.json", R"({"ES": []})");
    InjectedFileFault unreadable(FileOperation::Read, InData("drawings.json"), EIO);
    EXPECT_EQ(SettingsTransferActions::ExportTo(Bundle(), Data()),
              "Ajustes exportados (2 ficheros). No se exportaron porque no se pueden leer: "
              "drawings.json");
    fs::remove(InData("drawings.json"));
  }
  // Reads the bundle of the second export, which holds the hotkeys and the favorites: one is
  // written, the other is named as unreadable.
  EXPECT_EQ(SettingsTransferActions::ImportFrom(Bundle(), Data()),
            "Ajustes importados (1 ficheros). Reinicia la aplicación para aplicarlos. No se "
            "importaron porque no se pueden leer: favorites.json");
  Write(Bundle(), "{");
  EXPECT_EQ(SettingsTransferActions::ImportFrom(Bundle(), Data()),
            "No se pudieron importar los ajustes: El fichero no es un JSON legible");
  const std::string in_missing_folder = Data() + "/no/such/folder/x.json";
  fs::create_directories(Data() + "/no");
  // With a file in the place of the folder "such", the path below it cannot be created and the
  // export must fail.
  Write(Data() + "/no/such", "a file where a folder should be");
  // Only the beginning of the notice is checked, leaving the reason that follows it open.
  EXPECT_EQ(SettingsTransferActions::ExportTo(in_missing_folder, Data())
                .rfind("No se pudieron exportar los ajustes: ", 0),
            0u);
}

}  // namespace
}  // namespace vc::core
