/*
 * Checks how hotkey bindings are looked up, changed, saved to a JSON file and loaded back,
 * including what happens with damaged or missing files. Most tests start from a file text or an
 * empty folder, act on a store, then compare its bindings, its count of Changed events and the
 * bytes on disk. Stores made through the fixture share one path and one event counter, so a test
 * that needs a fresh count resets it. A second store on the same path shows what really reached
 * the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "core/settings/HotkeyStore.h"
#include "core/util/AtomicFile.h"
#include "support/TempDataFolder.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

class HotkeyStoreTest : public ::testing::Test {
 protected:
  std::string Path() const {
    return (fs::path(data_.DataFolder()) / HotkeyStore::FileName).string();
  }
  // Creates the folder first, because an ofstream does not create missing folders and would fail
  // without a word. Binary mode keeps the bytes exactly as given, which the comparisons with
  // FileText rely on.
  void WriteFile(const std::string& text) const {
    fs::create_directories(data_.DataFolder());
    std::ofstream(Path(), std::ios::binary) << text;
  }
  std::string FileText() const { return ReadFileIfExists(Path()).value_or("(sin fichero)"); }
  // A store over the file, with its Changed events counted.
  std::unique_ptr<HotkeyStore> Store() {
    auto store = std::make_unique<HotkeyStore>(Path());
    // The lambda holds the fixture, so the store must not outlive the test. Stores built directly
    // in a test do not add to the count.
    QObject::connect(store.get(), &HotkeyStore::Changed, [this] { ++changes_; });
    return store;
  }
  // Leaves out actions without a key, so a freed or invalid binding shows up as a missing entry
  // and not as an empty text.
  static std::map<std::string, std::string> Bound(const HotkeyStore& store) {
    std::map<std::string, std::string> bound;
    for (const HotkeyStore::Binding& binding : store.Bindings()) {
      if (!binding.Sequence.empty()) bound[binding.ActionId] = binding.Sequence;
    }
    return bound;
  }
  static const std::map<std::string, std::string>& DefaultKeys() {
    static const std::map<std::string, std::string> keys = {
        {"buy_at_bid", "W"},        {"sell_at_ask", "S"},      {"buy_at_ask", "Shift+W"},
        {"sell_at_bid", "Shift+S"}, {"close_all", "Q"},        {"toggle_trading_panel", "T"},
        {"undo_drawing", "Ctrl+Z"}, {"delete_drawing", "Del"}, {"cancel_drawing", "Esc"}};
    return keys;
  }

  test::TempDataFolder data_;
  int changes_ = 0;
};

TEST_F(HotkeyStoreTest, ANewStoreBindsTheDefaultKeys) {
  HotkeyStore store(std::nullopt);
  EXPECT_EQ(Bound(store), DefaultKeys());
  EXPECT_EQ(store.Bindings().size(), HotkeyActions::All().size());
  EXPECT_EQ(store.ActionFor("shift+w"), "buy_at_ask");
  EXPECT_EQ(store.ActionFor("X"), std::nullopt);
  // A modifier alone and an empty text match nothing, although many actions hold an empty
  // sequence; without that rule a blank lookup would find the first unbound action.
  EXPECT_EQ(store.ActionFor("Ctrl"), std::nullopt);
  EXPECT_EQ(store.ActionFor(""), std::nullopt);
  EXPECT_EQ(store.Sequence("delete_drawing"), "Del");
  EXPECT_EQ(store.Sequence("break_even"), "");
  EXPECT_EQ(store.Sequence("no_such_action"), "");
}

TEST_F(HotkeyStoreTest, SetSequenceRefusesConflictsAndInvalidKeys) {
  auto store = Store();
  // Z, Ctrl+Shift+Del and Home are in none of the default bindings, so their refusals show that
  // conflicts are also looked for outside this table. "s" clashes with the default of sell_at_ask.
  // Messages show the normalised key, as in "ctrl+shift+delete" becoming "Ctrl+Shift+Del".
  const std::pair<const char*, const char*> refusals[] = {
      {"Z", "Z ya lo usa «Panel izquierdo»"},
      {"ctrl+shift+delete", "Ctrl+Shift+Del ya lo usa «Borrar los rangos de perfil»"},
      {"home", "Home ya lo usa «Restablecer vista»"},
      {"s", "S ya lo usa «Vender: limitada al ask»"},
      {"Ctrl+", "Atajo no válido"},
      {"A+B", "Atajo no válido"},
  };
  for (const auto& [key, message] : refusals) {
    EXPECT_EQ(store->SetSequence("buy_at_market", key), message) << key;
  }
  EXPECT_EQ(store->SetSequence("no_such_action", "B"), "Acción desconocida");
  // A refusal must leave no trace: same bindings, no event and no file.
  EXPECT_EQ(Bound(*store), DefaultKeys());
  EXPECT_EQ(changes_, 0);
  EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(HotkeyStoreTest, SetSequenceStoresSavesAndReportsOnlyRealChanges) {
  auto store = Store();
  EXPECT_EQ(store->SetSequence("buy_at_market", "b"), "");
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(store->ActionFor("B"), "buy_at_market");
  const std::string saved = FileText();
  EXPECT_NE(saved.find("\"buy_at_market\": \"B\""), std::string::npos);

  // With the file gone, a needless save would show, since it would create the file again. "B"
  // equals the stored form of the earlier "b", so nothing changes.
  fs::remove(Path());
  EXPECT_EQ(store->SetSequence("buy_at_market", "B"), "");
  EXPECT_EQ(changes_, 1);
  EXPECT_FALSE(fs::exists(Path()));  // nothing changed, nothing saved

  // Rebinding an action to its own key is no conflict.
  EXPECT_EQ(store->SetSequence("close_all", "q"), "");
  EXPECT_EQ(changes_, 1);

  // A blank text frees the key.
  EXPECT_EQ(store->SetSequence("close_all", "  "), "");
  EXPECT_EQ(changes_, 2);
  EXPECT_EQ(store->ActionFor("Q"), std::nullopt);
  // An empty text from Conflict or SetSequence means there is no objection, so Q can now go to
  // another action.
  EXPECT_EQ(store->Conflict("buy_at_market", "Q"), "");
  EXPECT_EQ(store->SetSequence("cancel_orders", "Q"), "");
}

TEST_F(HotkeyStoreTest, SavesEveryActionInTableOrderAndKeepsTheFirstOriginal) {
  WriteFile(R"({"bindings": {"close_all": "X"}})");
  auto store = Store();
  store->Load();
  store->SetSequence("break_even", "B");
  // The conservative escaping of every settings file writes '+' as \u002B.
  const auto escaped = [](std::string text) {
    for (size_t at = text.find('+'); at != std::string::npos; at = text.find('+', at)) {
      text.replace(at, 1, "\\u002B");
    }
    return text;
  };
  std::string expected = "{\n  \"bindings\": {\n";
  // Builds the text from the store's own bindings, unbound actions included with an empty
  // sequence. The comma is left off after the last entry only.
  for (size_t i = 0; i < store->Bindings().size(); ++i) {
    const HotkeyStore::Binding& binding = store->Bindings()[i];
    expected += "    \"" + binding.ActionId + "\": \"" + escaped(binding.Sequence) + "\"" +
                (i + 1 < store->Bindings().size() ? ",\n" : "\n");
  }
  expected += "  }\n}";
  EXPECT_EQ(FileText(), expected);
  EXPECT_EQ(ReadFileIfExists(Path() + ".bak-original"), R"({"bindings": {"close_all": "X"}})");
  EXPECT_FALSE(fs::exists(Path() + ".tmp"));

  // A second save must not overwrite the backup with text the store itself wrote.
  store->SetSequence("break_even", "N");
  EXPECT_EQ(ReadFileIfExists(Path() + ".bak-original"), R"({"bindings": {"close_all": "X"}})");

  HotkeyStore reloaded(Path());
  reloaded.Load();
  EXPECT_EQ(reloaded.Bindings(), store->Bindings());
}

TEST_F(HotkeyStoreTest, LoadReadsKnownStringBindingsOverTheDefaults) {
  // Each entry tests one rule. The number 5 leaves sell_at_ask on its default S, and 1e400, too
  // large for a double, must not make the whole file unreadable. Ids match by exact case, so
  // "BREAK_EVEN" is ignored and "break_even" takes E. Loading accepts E twice, where SetSequence
  // would refuse it.
  WriteFile(
      R"({"bindings": {"close_all": "Ctrl+", "buy_at_bid": "ctrl+b",)"
      R"( "sell_at_ask": 5, "buy_at_market": 1e400, "no_such_action": "K", "BREAK_EVEN": "J",)"
      R"( "break_even": "E", "cancel_orders": "e"}, "other": 1})");
  auto store = Store();
  store->Load();
  EXPECT_EQ(changes_, 1);
  std::map<std::string, std::string> expected = DefaultKeys();
  expected.erase("close_all");  // an invalid stored key leaves the action without one
  expected["buy_at_bid"] = "Ctrl+B";
  expected["break_even"] = "E";
  expected["cancel_orders"] = "E";
  EXPECT_EQ(Bound(*store), expected);
  // Two actions loaded with one key: the one earlier in the table answers.
  EXPECT_EQ(store->ActionFor("E"), "break_even");

  store->SetSequence("tool_rectangle", "R");
  // A save writes known actions only, so the unknown id is lost from the file.
  EXPECT_EQ(FileText().find("no_such_action"), std::string::npos);
}

// A damaged file never turns into the defaults, which would put order buttons on keys the
// user had freed.
TEST_F(HotkeyStoreTest, AnUnreadableFileLeavesEveryActionWithoutKey) {
  // Built directly, so its save is not counted in changes_. It supplies a real saved text whose
  // first half is broken JSON.
  HotkeyStore writer(Path());
  writer.SetSequence("buy_at_bid", "");
  const std::string whole = FileText();
  // Contents that parse, such as "[]" and "{}", count as unreadable too when they hold no bindings
  // object.
  const std::string damaged[] = {
      whole.substr(0, whole.size() / 2), "", "[]", "{}", R"({"bindings": []})", "no es JSON"};
  for (const std::string& text : damaged) {
    WriteFile(text);
    // The counter belongs to the fixture and must start again for each content.
    changes_ = 0;
    auto store = Store();
    store->Load();
    EXPECT_EQ(Bound(*store), (std::map<std::string, std::string>{})) << text;
    EXPECT_EQ(store->ActionFor("S"), std::nullopt);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(FileText(), text);  // loading never rewrites the file
  }
  // Each damaged content is kept aside once, before a save could replace it.
  std::vector<std::string> kept(std::begin(damaged), std::end(damaged));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(test::UnreadableCopiesOf(Path()), kept);
}

TEST_F(HotkeyStoreTest, AMissingFileKeepsTheDefaultsWithoutEvent) {
  auto store = Store();
  store->Load();
  EXPECT_EQ(Bound(*store), DefaultKeys());
  EXPECT_EQ(changes_, 0);
}

TEST_F(HotkeyStoreTest, ResetAllRestoresTheDefaultsAndAlwaysReports) {
  auto store = Store();
  store->ResetAll();
  // The bindings already were the defaults, yet the reset reports and saves.
  EXPECT_EQ(changes_, 1);
  EXPECT_TRUE(fs::exists(Path()));
  // Q has to be freed before break_even can take it. These two changes and the second reset bring
  // the count from 1 to 4.
  store->SetSequence("close_all", "");
  store->SetSequence("break_even", "Q");
  store->ResetAll();
  EXPECT_EQ(changes_, 4);
  EXPECT_EQ(Bound(*store), DefaultKeys());
  HotkeyStore reloaded(Path());
  reloaded.Load();
  EXPECT_EQ(Bound(reloaded), DefaultKeys());
}

TEST_F(HotkeyStoreTest, AStoreWithoutFileNeverWrites) {
  HotkeyStore store(std::nullopt);
  store.Load();
  EXPECT_EQ(store.SetSequence("break_even", "B"), "");
  store.ResetAll();
  // The data folder itself must not appear, which also rules out a file under some other name in
  // it.
  EXPECT_FALSE(fs::exists(data_.DataFolder()));
}

}  // namespace
}  // namespace vc::core
