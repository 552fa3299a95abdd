/*
 * Checks the rules for a copy group and the JSON file that keeps the groups. The store drops a
 * group that breaks a rule on loading but writes the list as given on saving, so a saved group can
 * be missing after the next load. A value of the wrong kind is worse, as it hides the whole file.
 * The later tests follow what a save does with the file it is about to replace: it copies the
 * first one, sets an unreadable one aside, and refuses when the file cannot be read.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/strategies/CopyGroupRules.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

CopyGroup Group(std::string name, std::string master, std::vector<CopyLink> slaves) {
  return CopyGroup{std::move(name), std::move(master),
                   std::make_shared<const std::vector<CopyLink>>(std::move(slaves))};
}

// What a test compares: the groups' names, masters and links.
struct Flat {
  std::string Name;
  std::string Master;
  std::vector<CopyLink> Slaves;
  bool operator==(const Flat&) const = default;
};

std::vector<Flat> Flatten(const std::vector<CopyGroup>& groups) {
  std::vector<Flat> flat;
  // The links are copied out of the shared pointer because two shared pointers compare by address,
  // so equal lists held apart would count as different.
  for (const CopyGroup& group : groups) flat.push_back({group.Name, group.Master, *group.Slaves});
  return flat;
}

TEST(CopyGroupRulesTest, NamesTheFirstBrokenRule) {
  struct Case {
    CopyGroup Group;
    std::optional<std::string> Error;
  };
  // The cases follow the order in which the rules are told: name, master, at least one slave,
  // repeated account, multiplier. The last group breaks three of them and gets the message about
  // the name. Account names differ by case, so "Cuenta" and "cuenta" may share a group.
  const Case cases[] = {
      {Group("Fondo", "A", {{"B", 2}}), std::nullopt},
      {Group("  \t", "A", {{"B", 1}}), "El grupo necesita un nombre"},
      {Group("Fondo", "", {{"B", 1}}), "El grupo necesita una cuenta maestra"},
      // A master of spaces is a connection name like any other.
      {Group("Fondo", "  ", {{"B", 1}}), std::nullopt},
      {Group("Fondo", "A", {}), "El grupo necesita al menos una cuenta esclava"},
      {Group("Fondo", "A", {{"B", 1}, {"A", 1}}),
       "Una misma cuenta no puede estar dos veces en el grupo"},
      {Group("Fondo", "A", {{"B", 1}, {"B", 2}}),
       "Una misma cuenta no puede estar dos veces en el grupo"},
      {Group("Fondo", "Cuenta", {{"cuenta", 1}}), std::nullopt},
      {Group("Fondo", "A", {{"B", 6}}), "El multiplicador de cada esclava va de 1 a 5"},
      {Group("Fondo", "A", {{"B", 0}}), "El multiplicador de cada esclava va de 1 a 5"},
      {Group("Fondo", "A", {{"B", 5}}), std::nullopt},
      // A blank name is told before a repeated account.
      {Group("", "A", {{"A", 9}}), "El grupo necesita un nombre"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CopyGroupRules::Validate(c.Group, 5), c.Error)
        << c.Group.Name << "/" << c.Group.Master;
  }
}

class CopyGroupStoreTest : public testing::Test {
 protected:
  std::string Path() const { return dir_.filePath("copy_groups.json").toStdString(); }
  void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
  // A missing file reads as an empty text here, so tests that care about the difference ask for
  // existence separately.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Has to be declared before store_, whose initialiser calls Path() and so reads this folder.
  QTemporaryDir dir_;
  // The 5 is the highest multiplier accepted on loading.
  CopyGroupStore store_{Path(), 5};
};

TEST_F(CopyGroupStoreTest, ReadsValidGroupsAndDropsTheOthers) {
  struct Case {
    std::optional<std::string> Text;  // none: no file
    std::vector<Flat> Expected;
  };
  const std::vector<Flat> one = {{"Fondo", "A", {{"B", 2}}}};
  // A wrong kind and a broken rule end differently: a multiplier of 6 drops its own group, while
  // "2" or 2.5 hides the valid groups as well.
  const Case cases[] = {
      {std::nullopt, {}},
      {"{}", {}},
      {"[]", {}},
      {"no es json", {}},
      {R"({"groups": {"name": "Fondo"}})", {}},
      {R"({"groups": [{"name": "Fondo", "master": "A", "slaves": [{"account": "B", "multiplier": 2}]}]})",
       one},
      // Non-objects are skipped, unknown keys ignored, keys matched exactly.
      {R"({"groups": [3, {"name": "Fondo", "master": "A", "Name": 1, "slaves": [7,
          {"account": "B", "multiplier": 2, "x": true}]}]})",
       one},
      // A missing multiplier is 1; a null one too.
      {R"({"groups": [{"name": "G", "master": "A", "slaves": [{"account": "B"},
          {"account": "C", "multiplier": null}]}]})",
       {{"G", "A", {{"B", 1}, {"C", 1}}}}},
      // Groups breaking a rule are dropped alone.
      {R"({"groups": [{"name": "Mal", "master": "A", "slaves": [{"account": "A"}]},
          {"name": "Seis", "master": "A", "slaves": [{"account": "B", "multiplier": 6}]},
          {"name": "Cero", "master": "A", "slaves": [{"account": "B", "multiplier": 0}]},
          {"name": "Sin", "master": "A"},
          {"name": "Fondo", "master": "A", "slaves": [{"account": "B", "multiplier": 2}]}]})",
       one},
      // A value of the wrong kind hides every group of the file.
      {R"({"groups": [{"name": "Fondo", "master": "A", "slaves": [{"account": "B", "multiplier": 2}]},
          {"name": "G", "master": "A", "slaves": [{"account": "B", "multiplier": "2"}]}]})",
       {}},
      {R"({"groups": [{"name": 5, "master": "A", "slaves": [{"account": "B"}]}]})", {}},
      {R"({"groups": [{"name": "G", "master": "A", "slaves": [{"account": "B", "multiplier": 2.5}]}]})",
       {}},
  };
  for (const Case& c : cases) {
    // Clears the file of the case before, so that a case without text really meets no file.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(Path());
    if (c.Text) Write(*c.Text);
    EXPECT_EQ(Flatten(store_.Load()), c.Expected) << c.Text.value_or("(sin fichero)");
  }
}

TEST_F(CopyGroupStoreTest, SavesTheListAsGivenAndKeepsTheOriginalOnce) {
  // There is no earlier file to preserve, which is why no .bak-original is expected after this
  // save.
  store_.Save({});
  EXPECT_EQ(Read(Path()), "{\n  \"groups\": []\n}");
  EXPECT_FALSE(std::filesystem::exists(Path() + ".bak-original"));

  // Saving does not validate; text leaves printable ASCII as escapes.
  const std::vector<CopyGroup> groups = {Group("Año <1>", "A", {{"B", 2}, {"C", 9}})};
  store_.Save(groups);
  // The second save is the first to replace a file, so the copy holds the empty list written
  // before it.
  EXPECT_EQ(Read(Path() + ".bak-original"), "{\n  \"groups\": []\n}");
  EXPECT_EQ(Read(Path()), R"({
  "groups": [
    {
      "name": "A\u00F1o \u003C1\u003E",
      "master": "A",
      "slaves": [
        {
          "account": "B",
          "multiplier": 2
        },
        {
          "account": "C",
          "multiplier": 9
        }
      ]
    }
  ]
})");
  // The multiplier 9 is above 5, so the group just saved is dropped on loading.
  EXPECT_EQ(Flatten(store_.Load()), std::vector<Flat>{});

  store_.Save({Group("Fondo", "A", {{"B", 2}})});
  // Still the text of the first save and not that of the second: a later save leaves an existing
  // copy alone.
  EXPECT_EQ(Read(Path() + ".bak-original"), "{\n  \"groups\": []\n}");
  EXPECT_EQ(Flatten(store_.Load()), (std::vector<Flat>{{"Fondo", "A", {{"B", 2}}}}));
  EXPECT_FALSE(std::filesystem::exists(Path() + ".tmp"));
  // The file with the multiplier 9 broke a rule but was readable, so replacing it set nothing
  // aside.
  EXPECT_TRUE(test::UnreadableCopiesOf(Path()).empty());
}

// One bad value hides every group; the next save keeps that file aside before writing the new
// list, so the hidden groups are not lost.
TEST_F(CopyGroupStoreTest, ASaveOverAFileThatDidNotReadKeepsItAside) {
  // The first group is valid and would load on its own; the quoted multiplier of the second one
  // hides it.
  const std::string hidden =
      R"({"groups": [{"name": "Fondo", "master": "A", "slaves": [{"account": "B"}]},
          {"name": "G", "master": "A", "slaves": [{"account": "B", "multiplier": "2"}]}]})";
  Write(hidden);
  ASSERT_TRUE(store_.Load().empty());

  store_.Save({Group("Nuevo", "A", {{"C", 1}})});
  EXPECT_EQ(test::UnreadableCopiesOf(Path()), std::vector<std::string>{hidden});
  // The same text is kept twice for different reasons: once as a file that did not read, and once
  // as the first file to be replaced.
  EXPECT_EQ(Read(Path() + ".bak-original"), hidden);
  EXPECT_EQ(Flatten(store_.Load()), (std::vector<Flat>{{"Nuevo", "A", {{"C", 1}}}}));

  // A file that reads is not kept aside again.
  store_.Save({});
  // The file replaced this time held the readable group "Nuevo", so the list of copies has not
  // grown.
  EXPECT_EQ(test::UnreadableCopiesOf(Path()), std::vector<std::string>{hidden});
}

// A file the store cannot read at all is not written over: with no copy kept aside its groups
// would be lost. Denied access already fails the read; another error reads as no groups, and the
// copy that the save then needs cannot be made either.
TEST_F(CopyGroupStoreTest, ASaveOverAFileThatCannotBeReadRefusesAndLeavesIt) {
  struct Case {
    int ReadError;
    bool LoadFails;
    std::string SaveMessage;
  };
  // With EIO the load gives no groups, so the save gets as far as setting the file aside and fails
  // there. With EACCES the read itself fails in both calls.
  const Case cases[] = {
      {EIO, false, "No se pudo guardar aparte el fichero ilegible «" + Path() + "»"},
      {EACCES, true, "No se pudo leer «" + Path() + "»"},
  };
  const std::string saved =
      R"({"groups": [{"name": "Fondo", "master": "A", "slaves": [{"account": "B"}]}]})";
  for (const Case& c : cases) {
    Write(saved);
    {
      // Confined to the inner block so that it is destroyed before the checks below read the file
      // again.
      const InjectedFileFault unreadable(FileOperation::Read, Path(), c.ReadError);
      if (c.LoadFails) {
        EXPECT_THROW(store_.Load(), FileError) << c.ReadError;
      } else {
        EXPECT_TRUE(store_.Load().empty()) << c.ReadError;
      }
      try {
        store_.Save({Group("Nuevo", "A", {{"C", 1}})});
        // Reached only if Save returns normally, which would mean that the groups on disk had been
        // replaced.
        ADD_FAILURE() << "saved over an unreadable file: " << c.ReadError;
      } catch (const FileError& error) {
        // Compares the beginning alone, since the message may go on after the path.
        EXPECT_TRUE(std::string(error.what()).starts_with(c.SaveMessage)) << error.what();
      }
    }
    EXPECT_EQ(Read(Path()), saved) << c.ReadError;
    // A refused save leaves neither kind of copy behind. The next round relies on this too, as it
    // uses the same path.
    EXPECT_FALSE(std::filesystem::exists(Path() + ".bak-original"));
    EXPECT_TRUE(test::UnreadableCopiesOf(Path()).empty());
  }
}

TEST(CopyGroupStoreReaderTest, AcceptsOnlyDocumentsItReadsWhole) {
  EXPECT_TRUE(CopyGroupStore::Accepts(ParseJson(R"({"groups": []})")));
  // Kinds are judged here and not the rules for a group: a null name, a multiplier of 6 and stray
  // numbers among the objects are accepted, although such a group would be dropped on loading.
  EXPECT_TRUE(CopyGroupStore::Accepts(ParseJson(
      R"({"groups": [{"name": null, "slaves": [{"account": "A", "multiplier": 6}, 1]}, 3]})")));
  // The "groups" array has to be present, so an empty object is refused while an empty array is
  // accepted.
  EXPECT_FALSE(CopyGroupStore::Accepts(ParseJson("{}")));
  EXPECT_FALSE(CopyGroupStore::Accepts(ParseJson(R"({"groups": {}})")));
  // One wrong kind deep inside a group is enough to refuse the document, here a multiplier in
  // quotes and below a master that is a number.
  EXPECT_FALSE(
      CopyGroupStore::Accepts(ParseJson(R"({"groups": [{"slaves": [{"multiplier": "2"}]}]})")));
  EXPECT_FALSE(CopyGroupStore::Accepts(ParseJson(R"({"groups": [{"master": 1}]})")));
}

}  // namespace
}  // namespace vc::core
