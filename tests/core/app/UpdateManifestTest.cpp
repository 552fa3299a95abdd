/*
 * Checks the update manifest from text to published folder: how versions compare, which documents
 * parse and with which error, how the JSON is written, and what publishing leaves on disk. Parsing
 * and writing are tied together by a round trip, and the publish test relies on both to compare
 * the stored manifest with the one in memory. The file tests work in temporary directories of
 * their own. A last test covers how a base address and a platform folder are joined.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>

#include "core/app/UpdateManifest.h"
#include "core/app/UpdatePlatforms.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// The message of the FormatError that Parse throws; "" when it accepts the text.
std::string ParseError(std::string_view text) {
  // Only FormatError becomes text. Another exception type escapes and fails the calling test, so a
  // leaked JSON error cannot pass as a rejection.
  try {
    UpdateManifest::Parse(text);
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // bytes can be read back at once. Opening it this way also truncates an existing file.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(UpdateManifestTest, VersionsFollowTheirOrder) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Numeric parts compare as numbers, so 1.10 is above 1.9, and missing parts count as zero. Text
  // after '+' is ignored. A suffix after '-' puts a version before its plain release; its
  // dot-separated identifiers compare one by one, numbers before text, and a shorter list that
  // matches so far comes first.
  const Case cases[] = {
      {"1.10", "1.9", 1},
      {"1.2", "1.2.0", 0},
      {"2.0.0+abc", "2.0.0+xyz", 0},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0", "1.0.0-rc.1", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-rc.1", "1.0.0-beta.11", 1},
      {"1.0.0-01", "1.0.0-1", 0},
      // Above the 32-bit range an all-digit identifier is text, and text sorts after numbers.
      {"1.0.0-2147483648", "1.0.0-9", 1},
      {"1.0.0-2147483648", "1.0.0-2147483649", -1},
      {"2.0.0-rc-1", "2.0.0-rc-2", -1},
      {"0001.2", "1.2", 0},
      {"2147483647", "2147483646.9", 1},
      {"1.0.0-Beta", "1.0.0-alpha", -1},  // ordinal: upper case before lower case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateManifest::Compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // The swapped call must give the exact opposite, so each row tests both directions and the
    // result has to be exactly -1, 0 or 1.
    EXPECT_EQ(UpdateManifest::Compare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    // Equal versions are not newer: 1.2 against 1.2.0 gives false.
    EXPECT_EQ(UpdateManifest::IsNewer(c.a, c.b), c.expected == 1) << c.a << " vs " << c.b;
  }
  // Only the first hyphen separates the suffix, so "rc-1" stays whole, and the build text is
  // dropped.
  EXPECT_EQ(UpdateManifest::Split("2.0.0-rc-1+build.5"), (VersionSplit{{2, 0, 0}, "rc-1"}));
  // Index 2 lies past the end of {4, 5} and reads as 0, which is what makes 1.2 equal to 1.2.0.
  EXPECT_EQ(UpdateManifest::PartAt({4, 5}, 2), 0);
}

TEST(UpdateManifestTest, VersionsOutsideTheGrammarAreRejected) {
  // 2147483648 is refused as a main part because it exceeds the 32-bit range, although the same
  // digits are accepted as text in a suffix. Digits and letters outside ASCII are refused too.
  for (const char* version :
       {"v1.2", "1.2-", "1.2-rc..1", "1. 2", "-1.0", "", "1..2", "1.2.", "1.2-rc.", "1.2-.rc",
        "1.2-rc_1", "2147483648", "+1", "1.-2", "١.2", "1.2-rç"}) {
    try {
      UpdateManifest::Compare(version, "1.0");
      ADD_FAILURE() << "accepted '" << version << "'";
    } catch (const FormatError& error) {
      // The message quotes the version exactly as it was given, with its spaces and signs.
      EXPECT_EQ(error.what(), "Version no valida: '" + std::string(version) + "'");
    }
  }
  // The loop puts the bad version first; here the first one is valid, so the second must be
  // checked as well.
  EXPECT_THROW(UpdateManifest::Compare("1.0", "1.x"), FormatError);
}

TEST(UpdateManifestTest, ParseReadsTheDocument) {
  // The text starts with a UTF-8 byte order mark and holds an unknown key, and both are skipped.
  // The digest comes back in lower case and the escaped line break in the notes becomes a real
  // one.
  const UpdateManifest manifest = UpdateManifest::Parse(
      "\xEF\xBB\xBF{\"extra\": [1, 2], \"version\": \"1.3.0-beta.2\", "
      "\"installer\": \"VelmorinCharts-Setup-1.3.0.exe\", \"sha256\": \"AB12CD\", "
      "\"notes\": \"Nuevo: órdenes\\nMás\"}");
  EXPECT_EQ(manifest, (UpdateManifest{"1.3.0-beta.2", "VelmorinCharts-Setup-1.3.0.exe", "ab12cd",
                                      "Nuevo: órdenes\nMás"}));
  EXPECT_EQ(
      ToString(manifest),
      "UpdateManifest { Version = 1.3.0-beta.2, InstallerFileName = "
      "VelmorinCharts-Setup-1.3.0.exe, InstallerSha256 = ab12cd, Notes = Nuevo: órdenes\nMás }");

  // Notes that are not a string, or absent, read as empty; white space counts as text.
  EXPECT_EQ(UpdateManifest::Parse(R"({"version":"1","installer":" ","sha256":"x","notes":5})"),
            (UpdateManifest{"1", " ", "x", ""}));
  // 1e400 is too large for a double, but it is valid JSON under a key the manifest does not use,
  // so the document still parses.
  EXPECT_EQ(UpdateManifest::Parse(R"({"version":"1","installer":"a.exe","sha256":"x","big":1e400})")
                .Notes,
            "");
}

TEST(UpdateManifestTest, ParseFailuresSayWhatIsWrong) {
  const std::string not_json = "El manifiesto de actualizacion no es JSON valido";
  const std::string incomplete = "El manifiesto de actualizacion esta incompleto";
  const std::string not_bare =
      "El instalador del manifiesto debe ser un nombre de fichero, sin carpetas";
  struct Case {
    const char* text;
    std::string expected;
  };
  // Rows run from text that is not JSON, through JSON without the needed texts, to values that are
  // present but refused. Keys are case-sensitive: "Version" does not count as "version". A value
  // of the wrong type, such as the number 1.2, counts as missing.
  const Case cases[] = {
      {"", not_json},
      {"{\"version\": \"1.0\",}", not_json},
      {"{\"version\": \"1.0\" // comment\n}", not_json},
      {"<html>404</html>", not_json},
      {"null", incomplete},
      {"[]", incomplete},
      {"\"1.0\"", incomplete},
      {"7", incomplete},
      {R"({"installer":"a.exe","sha256":"x"})", incomplete},
      {R"({"version":"","installer":"a.exe","sha256":"x"})", incomplete},
      {R"({"version":1.2,"installer":"a.exe","sha256":"x"})", incomplete},
      {R"({"Version":"1.2","installer":"a.exe","sha256":"x"})", incomplete},
      {R"({"version":"1.2","sha256":"x"})", incomplete},
      {R"({"version":"1.2","installer":null,"sha256":"x"})", incomplete},
      {R"({"version":"1.2","installer":"a.exe"})", incomplete},
      {R"({"version":"1.2","installer":"a.exe","sha256":""})", incomplete},
      // The version is checked after the three texts are present, then the installer.
      {R"({"version":"v1.2","installer":"a.exe"})", incomplete},
      {R"({"version":"v1.2","installer":"sub/a.exe","sha256":"x"})", "Version no valida: 'v1.2'"},
      {R"({"version":"1.2","installer":"sub/VelmorinCharts-Setup-1.exe","sha256":"x"})", not_bare},
      {R"({"version":"1.2","installer":"..\\x.exe","sha256":"x"})", not_bare},
      {R"({"version":"1.2","installer":"C:x.exe","sha256":"x"})", not_bare},
      {R"({"version":"1.2","installer":"/etc/x.exe","sha256":"x"})", not_bare},
      {R"({"version":"1.2","installer":"..","sha256":"x"})", not_bare},
      {R"({"version":"1.2","installer":".","sha256":"x"})", not_bare},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.expected) << c.text;
  // A drive prefix needs a letter before the colon, so "1:x.exe" is a plain file name while
  // "C:x.exe" above is not.
  EXPECT_EQ(ParseError(R"({"version":"1.2","installer":"1:x.exe","sha256":"x"})"), "");

  // The parser's own error stays attached as the cause.
  try {
    UpdateManifest::Parse("{");
    FAIL();
  } catch (const FormatError& error) {
    // rethrow_if_nested does nothing when no cause is attached, so this fails if Parse throws a
    // FormatError without nesting the JSON error in it.
    EXPECT_THROW(std::rethrow_if_nested(error), JsonError);
  }
}

TEST(UpdateManifestTest, ToJsonWritesTheFourKeysInOrder) {
  const UpdateManifest manifest{"1.2.0", "VelmorinCharts-Setup-1.2.0.exe", "abc",
                                "Órdenes \"OCO\"\n"};
  // The exact bytes matter: two-space indent, accented letters left unescaped, quotes and line
  // breaks escaped, and no line break at the end.
  EXPECT_EQ(manifest.ToJson(),
            "{\n"
            "  \"version\": \"1.2.0\",\n"
            "  \"installer\": \"VelmorinCharts-Setup-1.2.0.exe\",\n"
            "  \"sha256\": \"abc\",\n"
            "  \"notes\": \"Órdenes \\\"OCO\\\"\\n\"\n"
            "}");
  EXPECT_EQ(UpdateManifest::Parse(manifest.ToJson()), manifest);
}

TEST(UpdateManifestTest, PublishKeepsOneInstallerAndWritesTheManifestLast) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const fs::path built = root / "build" / "VelmorinCharts-Setup-1.2.0.exe";
  fs::create_directories(built.parent_path());
  WriteBytes(built, "installer 1.2.0");
  const fs::path folder = root / "share" / "updates";
  fs::create_directories(folder);
  // The folder starts with two other versions, one of them in different letter case, and a stale
  // copy of the version being published. The first two must go, the third must be overwritten, and
  // the unrelated files must stay.
  for (const char* name : {"VelmorinCharts-Setup-1.1.0.exe", "velmorincharts-setup-0.9.EXE",
                           "VelmorinCharts-Setup-1.2.0.exe", "notes.txt", "Other-Setup-1.exe"}) {
    WriteBytes(folder / name, "old");
  }
  // A directory whose name looks like an installer must survive the cleanup, which removes files
  // only.
  fs::create_directories(folder / "VelmorinCharts-Setup-folder.exe");

  const UpdateManifest manifest{"1.2.0", "VelmorinCharts-Setup-1.2.0.exe",
                                UpdateManifest::Sha256Of(built.string()), "Notas"};
  manifest.Publish(built.string(), folder.string());

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order. The sort is by byte, so upper-case names come before
  // "latest.json".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Other-Setup-1.exe", "VelmorinCharts-Setup-1.2.0.exe",
                                             "VelmorinCharts-Setup-folder.exe", "latest.json",
                                             "notes.txt"}));
  EXPECT_EQ(ReadFileIfExists((folder / "VelmorinCharts-Setup-1.2.0.exe").string()),
            "installer 1.2.0");
  EXPECT_EQ(ReadFileIfExists((folder / "latest.json").string()), manifest.ToJson());
  // The manifest is written after its installer is in place.
  EXPECT_GE(fs::last_write_time(folder / "latest.json"),
            fs::last_write_time(folder / "VelmorinCharts-Setup-1.2.0.exe"));

  // A failed copy leaves the earlier manifest alone.
  const UpdateManifest missing{"1.3.0", "VelmorinCharts-Setup-1.3.0.exe", "x", ""};
  // The source file does not exist, so the copy throws before the manifest is replaced, and
  // readers still find 1.2.0 with its installer.
  EXPECT_THROW(missing.Publish((root / "absent.exe").string(), folder.string()),
               fs::filesystem_error);
  EXPECT_EQ(UpdateManifest::Parse(*ReadFileIfExists((folder / "latest.json").string())), manifest);
}

TEST(UpdateManifestTest, Sha256OfHashesTheFileBytes) {
  QTemporaryDir dir;
  const fs::path path = fs::path(dir.path().toStdString()) / "file.bin";
  WriteBytes(path, "abc");
  EXPECT_EQ(UpdateManifest::Sha256Of(path.string()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  WriteBytes(path, "");
  EXPECT_EQ(UpdateManifest::Sha256Of(path.string()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // A missing file is an error, unlike the empty file above, which has a valid digest.
  EXPECT_THROW(UpdateManifest::Sha256Of((path.parent_path() / "none").string()), FileError);

  const UpdateManifest manifest{"1", "a.exe", "ABCdef", ""};
  // Letter case is ignored on both sides, but a shorter digest is not accepted as a prefix match.
  EXPECT_TRUE(manifest.MatchesDigest("abcDEF"));
  EXPECT_FALSE(manifest.MatchesDigest("abcde"));
}

TEST(UpdatePlatformsTest, UrlInJoinsTheBaseAndTheFolder) {
  using UpdatePlatforms::UrlIn;
  // Slashes at the end of the base and around the folder are trimmed before one is put between
  // them. An empty folder adds nothing, so no slash is left at the end.
  EXPECT_EQ(UrlIn("https://x.com/updates/", ""), "https://x.com/updates");
  EXPECT_EQ(UrlIn("https://x.com/updates///", "/linux/"), "https://x.com/updates/linux");
  EXPECT_EQ(UrlIn("https://x.com/updates", "macos-arm64"), "https://x.com/updates/macos-arm64");
  // The Windows folder adds nothing to the base, so Windows updates sit at the root of the
  // address.
  EXPECT_EQ(UrlIn("https://x.com", UpdatePlatforms::WindowsFolder), "https://x.com");
  // Holds only when the tests are built for Linux.
  EXPECT_EQ(UpdatePlatforms::CurrentFolder, "linux");
}

}  // namespace
}  // namespace vc::core
