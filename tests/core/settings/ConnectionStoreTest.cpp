/*
 * Checks how the store of connections loads, changes and saves its JSON file, including backups,
 * damaged files and passwords. The fixture opens stores over one path in a temporary folder; a
 * test changes a store, then looks at the file or opens a second store to see what was really
 * saved. Replaceable protectors stand in for the cipher, so a test can produce a foreign key, a
 * broken cipher or none at all. The file is loaded on construction, so text must be written before
 * a store is opened.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "core/settings/ConnectionStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/FileFaults.h"
#include "core/util/Json.h"
#include "support/CapturedLog.h"
#include "support/UnreadableCopies.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// Seals as Base64 of one key byte and the text: enough to tell a text of another key, or one
// that is not Base64, from a good one.
class FakeProtector : public IPasswordProtector {
 public:
  // Two protectors with different keys cannot read each other's texts, which is how the tests make
  // a password from elsewhere.
  explicit FakeProtector(char key = 'k') : key_(key) {}
  // The same text and key always give the same result, so tests can compare the stored text
  // directly.
  std::string Protect(const std::string& clear_text) const override {
    return QByteArray::fromStdString(key_ + clear_text).toBase64().toStdString();
  }
  std::string Unprotect(const std::string& protected_text) const override {
    // Strict decoding is needed here: the default mode skips invalid characters and would let a
    // damaged text through as if it were good.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(protected_text),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw FormatError("no es Base64");
    // An empty text has no key byte, so it is treated like one sealed with another key; the check
    // also guards the access to byte 0.
    if (decoded.decoded.isEmpty() || decoded.decoded.at(0) != key_) {
      throw CryptographicError("otra llave");
    }
    // Drops the key byte that Protect put in front.
    return decoded.decoded.mid(1).toStdString();
  }
  bool ProtectsPasswords() const override { return true; }

 private:
  char key_;
};

// Fails every protection as a broken cipher would, not as a missing one.
class BrokenProtector : public FakeProtector {
 public:
  // Only sealing fails; opening is inherited and still works.
  std::string Protect(const std::string&) const override {
    throw CryptographicError("cifrado roto");
  }
};

// Gives an entry that passes the rules as long as its name and port do.
Connection Ibkr(std::string name, int32_t port = 4002) {
  return {.Name = std::move(name), .Kind = ConnectionKind::Ibkr, .Host = "localhost", .Port = port};
}

// Every field the rules ask for is filled in, so an empty password is the only thing that can be
// missing.
Connection Rithmic(std::string name, std::string password) {
  return {.Name = std::move(name),
          .Kind = ConnectionKind::Rithmic,
          .RithmicGatewayName = "Test",
          .RithmicUrl = "wss://gw.example:443",
          .RithmicSystem = "Rithmic Test",
          .RithmicUser = "trader",
          .Password = std::move(password)};
}

// Works on its own copy, so the caller's entry keeps its flag as it was.
Connection Flagged(Connection connection) {
  connection.MarketDataProvider = true;
  return connection;
}

class ConnectionStoreTest : public ::testing::Test {
 protected:
  // The subfolder does not exist at first, so on a first start the store has to create it.
  std::string Path() const {
    return dir_.path().toStdString() + "/VelmorinCharts/connections.json";
  }
  std::string Sibling(std::string_view suffix) const { return Path() + std::string(suffix); }
  void WriteFile(const std::string& text) const {
    // Needed because a test may write before any store has made the folder, or after deleting it.
    fs::create_directories(fs::path(Path()).parent_path());
    std::ofstream(Path(), std::ios::binary) << text;
  }
  std::string FileText() const { return ReadFileIfExists(Path()).value(); }
  Json FileJson() const { return ParseJson(FileText()); }
  // The store is a QObject and can be neither copied nor moved. Returning it works because it is
  // built directly in the caller's variable.
  ConnectionStore Open(std::shared_ptr<const IPasswordProtector> protector =
                           std::make_shared<FakeProtector>()) const {
    return ConnectionStore(Path(), std::move(protector));
  }
  // A store over a file of the given entries, written by a store first.
  ConnectionStore OpenWith(const std::vector<Connection>& entries) const {
    {
      // The first open creates the default entry, which is removed so that only the given entries
      // remain. This relies on there being no file yet: if one existed without that entry, Remove
      // would throw.
      ConnectionStore writer = Open();
      writer.Remove("IBKR Gateway");
      for (const Connection& entry : entries) writer.Add(entry);
    }
    // The writer is gone by now, so all the caller sees has been through the file.
    return Open();
  }
  std::vector<bool> Flags(const ConnectionStore& store) const {
    std::vector<bool> flags;
    for (const Connection& c : store.Connections()) flags.push_back(c.MarketDataProvider);
    return flags;
  }
  // Reads the flags from disk, to be compared with those in memory.
  std::vector<bool> FileFlags() const {
    const Json file = FileJson();
    std::vector<bool> flags;
    for (const Json& entry : file["connections"]) flags.push_back(entry["market_data_provider"]);
    return flags;
  }

  QTemporaryDir dir_;
};

TEST_F(ConnectionStoreTest, FirstStartWritesTheDefaultEntryAndTheNextSaveKeepsTheOriginal) {
  ConnectionStore store = Open();
  ASSERT_EQ(store.Connections().size(), 1u);
  EXPECT_EQ(store.Connections()[0], ConnectionStore::DefaultConnection());
  EXPECT_EQ(store.Connections()[0].Host, "localhost");
  EXPECT_EQ(store.Connections()[0].Port, 4002);
  EXPECT_EQ(store.LastUsed(), "IBKR Gateway");
  const std::string first = FileText();
  // Nothing existed before this first save, so there is no original to keep.
  EXPECT_FALSE(FileExists(Sibling(".bak-original")));

  store.Add(Ibkr("Segunda"));
  EXPECT_EQ(ReadFileIfExists(Sibling(".bak-original")), first);
  store.Add(Ibkr("Tercera"));
  // The third save must not replace the backup with the file as the second save left it.
  EXPECT_EQ(ReadFileIfExists(Sibling(".bak-original")), first);
  EXPECT_FALSE(FileExists(Sibling(".tmp")));
  EXPECT_EQ(Open().Names(), (std::vector<std::string>{"IBKR Gateway", "Segunda", "Tercera"}));
}

// The cases cover a wrong top-level type, a missing or unknown kind, a missing name, wrong value
// types, a fractional port and JSON that is cut off. One bad entry is enough to reject the whole
// file.
TEST_F(ConnectionStoreTest, AnUnreadableFileIsSetAsideAsCorruptAndRebuilt) {
  const char* cases[] = {
      "[]",
      R"({"connections": [{"name": "A", "host": "h", "port": 1}]})",
      R"({"connections": [{"name": "A", "kind": "tws"}]})",
      R"({"connections": [{"kind": "ibkr"}]})",
      R"({"connections": [{"name": "A", "kind": "ibkr", "port": "4002"}]})",
      R"({"connections": [{"name": "A", "kind": "ibkr", "port": 4002.5}]})",
      R"({"connections": [{"name": "A", "kind": "ibkr", "auto_connect": 1}]})",
      R"({"connections": ["A"]})",
      R"({"connections": {}})",
      R"({"last_used": 3})",
      R"({"connections": [)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Removes the corrupt copy of the previous case, which would otherwise still hold the older
    // text.
    fs::remove_all(dir_.path().toStdString());
    test::CapturedLog log;
    WriteFile(text);
    ConnectionStore store = Open();
    EXPECT_EQ(store.Connections(), std::vector<Connection>{ConnectionStore::DefaultConnection()});
    EXPECT_EQ(store.LastUsed(), "IBKR Gateway");
    // The damaged text is kept byte for byte, so its content can still be recovered by hand.
    EXPECT_EQ(ReadFileIfExists(Sibling(".corrupt")), text);
    EXPECT_EQ(FileJson()["connections"][0]["name"], "IBKR Gateway");
    // Rebuilding after damage counts as a first write, so no backup of an original appears.
    EXPECT_FALSE(FileExists(Sibling(".bak-original")));
    EXPECT_EQ(log.Count("El fichero de conexiones " + Path() +
                        " está corrupto; se aparta y se parte de cero"),
              1);
  }
}

TEST_F(ConnectionStoreTest, AnOlderCorruptCopyIsKept) {
  WriteFile("[1]");
  // Opening is enough to set the file aside; the store itself is not needed.
  Open();
  WriteFile("[2]");
  Open();
  EXPECT_EQ(ReadFileIfExists(Sibling(".corrupt")), "[1]");
  // The second damaged text gets a copy of its own and does not overwrite the first.
  EXPECT_EQ(test::UnreadableCopiesOf(Path()), std::vector<std::string>{"[2]"});
}

TEST_F(ConnectionStoreTest, AFileTheUserMayNotReadReachesTheCreator) {
  WriteFile(R"({"connections": []})");
  // The content is valid and only reading it fails. Treating that as damage would move a good file
  // away and start over with the default entry, so the error must reach the caller.
  InjectedFileFault denied(FileOperation::Read, Path(), EACCES);
  EXPECT_THROW(Open(), FileError);
  EXPECT_FALSE(FileExists(Sibling(".corrupt")));
}

// The default entry appears only when the file is missing or damaged. A readable file without a
// list means no connections.
TEST_F(ConnectionStoreTest, AbsentOrNullListAndLastUsedGiveNothing) {
  for (const char* text : {R"({"version": 1})", R"({"last_used": null, "connections": null})"}) {
    WriteFile(text);
    ConnectionStore store = Open();
    EXPECT_TRUE(store.Connections().empty()) << text;
    EXPECT_EQ(store.LastUsed(), "");
    EXPECT_EQ(FileText(), text);  // loading writes nothing
    EXPECT_EQ(store.InitialConnection(), std::nullopt);
  }
}

// A null counts as an absent key, so the entry equals one built with only a name and a kind.
TEST_F(ConnectionStoreTest, AbsentAndNullEntryKeysTakeTheirDefaultsAndOthersAreDropped) {
  WriteFile(R"({"connections": [{"name": "A", "kind": "ibkr", "host": null, "port": null,
    "auto_connect": null, "password_protected": null, "extra": [1]}], "other": true})");
  ConnectionStore store = Open();
  const Connection read{.Name = "A", .Kind = ConnectionKind::Ibkr};
  EXPECT_EQ(store.Connections(), std::vector<Connection>{read});
  // Marking an entry as used saves the file, and that save drops the keys the store does not know.
  store.MarkUsed("A");
  EXPECT_EQ(FileText().find("extra"), std::string::npos);
  EXPECT_EQ(FileText().find("other"), std::string::npos);
}

TEST_F(ConnectionStoreTest, TwoProviderFlagsLoadUnchangedUntilAFlaggedChange) {
  WriteFile(R"({"connections": [
    {"name": "A", "kind": "ibkr", "host": "h", "port": 1, "market_data_provider": true},
    {"name": "B", "kind": "ibkr", "host": "h", "port": 2, "market_data_provider": true},
    {"name": "C", "kind": "ibkr", "host": "h", "port": 3}]})");
  ConnectionStore store = Open();
  EXPECT_EQ(Flags(store), (std::vector<bool>{true, true, false}));
  // With two flags in the file, the first entry in list order is the provider.
  EXPECT_EQ(store.MarketDataProvider()->Name, "A");

  // Adding a flagged entry clears all the others, which also settles the double flag from the
  // file.
  store.Add(Flagged(Ibkr("D")));
  EXPECT_EQ(Flags(store), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(FileFlags(), (std::vector<bool>{false, false, false, true}));

  // This copy was taken after D took over, so its flag is off until Flagged sets it again.
  Connection b = *store.Find("B");
  store.Update("B", Flagged(b));
  EXPECT_EQ(Flags(store), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(FileFlags(), Flags(store));

  // Here the name is matched ignoring case, unlike in Update and Remove.
  store.SetMarketDataProvider("c", true);
  EXPECT_EQ(FileFlags(), (std::vector<bool>{false, false, true, false}));
  store.SetMarketDataProvider("C", false);
  // Switching the flag off leaves no provider; it does not pass to another entry.
  EXPECT_EQ(store.MarketDataProvider(), std::nullopt);
  EXPECT_EQ(FileFlags(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(ConnectionStoreTest, NamesAreTrimmedAndRefusalsChangeNothing) {
  ConnectionStore store = Open();
  int changes = 0;
  QObject::connect(&store, &ConnectionStore::Changed, [&] { ++changes; });
  store.Add(Ibkr("  Cuenta Ñ  "));
  EXPECT_EQ(store.Names(), (std::vector<std::string>{"IBKR Gateway", "Cuenta Ñ"}));
  EXPECT_EQ(changes, 1);
  const std::string saved = FileText();

  // Gives the message of the refusal, or a marker text if the entry was accepted, so a wrong
  // acceptance shows up in the comparison.
  const auto refusal = [&](const Connection& connection) {
    try {
      store.Add(connection);
    } catch (const ArgumentError& error) {
      return std::string(error.what());
    }
    return std::string("(aceptada)");
  };
  // The message shows the trimmed name, and the comparison ignores case beyond ASCII too, as Ñ and
  // ñ match.
  EXPECT_EQ(refusal(Ibkr(" cuenta ñ ")), "Ya existe una conexión llamada «cuenta ñ».");
  EXPECT_EQ(refusal(Ibkr("SIMULADO")), "«Simulado» es un nombre reservado.");
  EXPECT_EQ(refusal(Ibkr("X", 70000)), "El puerto debe estar entre 1 y 65535.");
  Connection rithmic = Rithmic("R", "");
  rithmic.RithmicUrl = "ws://gw.example:443";
  // Both faults are reported in a single message, joined by a space.
  EXPECT_EQ(refusal(rithmic),
            "La dirección del servidor de Rithmic debe empezar por wss:// Falta la contraseña de "
            "Rithmic.");
  // After four refusals the list, the file and the count of signals are as the one accepted entry
  // left them.
  EXPECT_EQ(store.Connections().size(), 2u);
  EXPECT_EQ(FileText(), saved);
  EXPECT_EQ(changes, 1);
}

TEST_F(ConnectionStoreTest, FindIgnoresCaseWhileUpdateAndRemoveNeedTheExactName) {
  ConnectionStore store = OpenWith({Ibkr("Cuenta"), Ibkr("Otra")});
  EXPECT_EQ(store.Find("CUENTA")->Name, "Cuenta");
  EXPECT_EQ(store.Find("nada"), std::nullopt);
  // Find would accept this spelling, but a change must name the entry exactly.
  EXPECT_THROW(store.Update("cuenta", Ibkr("Cuenta", 7497)), KeyNotFoundError);
  EXPECT_THROW(store.Remove("CUENTA"), KeyNotFoundError);
  EXPECT_THROW(store.SetMarketDataProvider("nada", true), KeyNotFoundError);
  EXPECT_EQ(store.Connections().size(), 2u);

  // An entry may keep its own name in other letters, and keeps its place in the list.
  store.Update("Cuenta", Ibkr(" CUENTA ", 7497));
  // The new name is stored trimmed, and the entry does not count as a duplicate of itself.
  EXPECT_EQ(store.Connections()[0], Ibkr("CUENTA", 7497));
  EXPECT_EQ(Open().Connections(), store.Connections());
}

TEST_F(ConnectionStoreTest, RenamingAndRemovingTheLastUsedEntry) {
  ConnectionStore store = OpenWith({Ibkr("A"), Ibkr("B"), Ibkr("C")});
  int changes = 0;
  QObject::connect(&store, &ConnectionStore::Changed, [&] { ++changes; });
  store.MarkUsed("B");
  // The last used name is saved without a signal, since the list itself has not changed.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(FileJson()["last_used"], "B");

  store.Update("B", Ibkr("B2"));
  // The last used name follows the rename; otherwise it would point to an entry that is gone.
  EXPECT_EQ(store.LastUsed(), "B2");
  store.Remove("B2");
  // When the last used entry is removed, the first one left takes its place.
  EXPECT_EQ(store.LastUsed(), "A");
  EXPECT_EQ(Open().LastUsed(), "A");
  store.Remove("C");
  // Removing any other entry leaves the last used name alone.
  EXPECT_EQ(store.LastUsed(), "A");
  store.Remove("A");
  EXPECT_EQ(store.LastUsed(), "");
  // One signal for the rename and one for each of the three removals.
  EXPECT_EQ(changes, 4);
  // An emptied list stays empty after reopening; the default entry does not come back.
  EXPECT_TRUE(Open().Connections().empty());
}

TEST_F(ConnectionStoreTest, InitialConnectionPrefersTheLastUsedWhenItAutoConnects) {
  Connection a = Ibkr("A");
  Connection b = Ibkr("B");
  Connection c = Ibkr("C");
  b.AutoConnect = true;
  c.AutoConnect = true;
  ConnectionStore store = OpenWith({a, b, c});
  store.MarkUsed("c");
  // C wins over B, which also connects by itself and comes earlier, because C was used last.
  EXPECT_EQ(store.InitialConnection()->Name, "C");  // found ignoring case
  store.MarkUsed("A");
  // A was used last but does not connect by itself, so the first entry that does is chosen.
  EXPECT_EQ(store.InitialConnection()->Name, "B");
  store.Update("B", Ibkr("B"));
  store.Update("C", Ibkr("C"));
  // With no entry set to connect by itself, the last used one is the fallback.
  EXPECT_EQ(store.InitialConnection()->Name, "A");
  // An unknown name is accepted here and simply matches no entry later.
  store.MarkUsed("gone");
  EXPECT_EQ(store.InitialConnection(), std::nullopt);
}

TEST_F(ConnectionStoreTest, PasswordsReachTheFileOnlyProtected) {
  ConnectionStore store = OpenWith({Rithmic("R", "s3creto")});
  // In memory the password stays in clear, ready for use; only the file holds the sealed form.
  EXPECT_EQ(store.Connections()[0].Password, "s3creto");
  EXPECT_EQ(FileText().find("s3creto"), std::string::npos);
  EXPECT_EQ(FileJson()["connections"][0]["password_protected"], FakeProtector().Protect("s3creto"));
}

TEST_F(ConnectionStoreTest, AnUnreadablePasswordStaysOnDiskUntilANewOneIsTyped) {
  // Sealed with key x, this text decodes well but fails the key check. The text of Q fails
  // earlier, as it is not Base64. Both must end in an empty password and a log line, not in a
  // damaged file.
  const std::string foreign = FakeProtector('x').Protect("ajena");
  WriteFile(R"({"last_used": "R", "connections": [
    {"name": "R", "kind": "rithmic", "rithmic_url": "wss://gw:443", "rithmic_system": "S",
     "rithmic_user": "U", "password_protected": ")" +
            foreign + R"("},
    {"name": "Q", "kind": "rithmic", "password_protected": "%%no base64%%"}]})");
  test::CapturedLog log;
  ConnectionStore store = Open();
  // Q has no address or user and is loaded all the same, so the rules for new entries are not
  // applied on loading.
  EXPECT_EQ(store.Connections()[0].Password, "");
  EXPECT_EQ(store.Connections()[1].Password, "");
  EXPECT_EQ(log.Count("No se pudo descifrar la contraseña de «R»; habrá que volver a introducirla"),
            1);
  EXPECT_EQ(log.Count("No se pudo descifrar la contraseña de «Q»"), 1);

  store.Add(Ibkr("Otra"));
  // Adding an unrelated entry rewrites the whole file, and the unreadable texts must come through
  // unchanged. Saving the empty password instead would destroy them.
  EXPECT_EQ(FileJson()["connections"][0]["password_protected"], foreign);
  EXPECT_EQ(FileJson()["connections"][1]["password_protected"], "%%no base64%%");

  // Renamed without a password, the stored text follows the entry.
  Connection renamed = store.Connections()[0];
  renamed.Name = "R2";
  renamed.Password = "nueva";
  store.Remove("Q");
  store.Update("R", renamed);
  // The new password replaces the foreign text, now sealed with the store's own key.
  EXPECT_EQ(FileJson()["connections"][0]["password_protected"], FakeProtector().Protect("nueva"));
  EXPECT_EQ(Open().Connections()[0].Password, "nueva");
}

TEST_F(ConnectionStoreTest, AnUnreadablePasswordFollowsARenameWithoutANewOne) {
  const std::string foreign = FakeProtector('x').Protect("ajena");
  WriteFile(R"({"connections": [{"name": "R", "kind": "ibkr", "host": "h", "port": 1,
    "password_protected": ")" +
            foreign + R"("}]})");
  ConnectionStore store = Open();
  Connection renamed = store.Connections()[0];
  // The password is still empty, so the update means that none was typed, not that the stored one
  // should go.
  renamed.Name = "r-nueva";
  store.Update("R", renamed);
  EXPECT_EQ(FileJson()["connections"][0]["password_protected"], foreign);
  store.Remove("r-nueva");
  store.Add(renamed);
  // Removing the entry also forgets its kept text, so a new entry of the same name does not
  // inherit it.
  EXPECT_EQ(FileJson()["connections"][0]["password_protected"], "");
}

TEST_F(ConnectionStoreTest, WithoutProtectionAPasswordIsStoredEmptyAndGoneAfterAReload) {
  test::CapturedLog log;
  // Leaves a file with an empty list, so R will be the first entry.
  OpenWith({});
  // A store built without a protector cannot seal passwords.
  ConnectionStore unprotected(Path());
  EXPECT_FALSE(unprotected.ProtectsPasswords());
  unprotected.Add(Rithmic("R", "s3creto"));
  EXPECT_EQ(unprotected.Connections()[0].Password, "s3creto");  // for the rest of this run
  EXPECT_EQ(FileJson()["connections"][0]["password_protected"], "");
  EXPECT_EQ(log.Count("La contraseña de «R» no se pudo cifrar y NO se guarda"), 1);
  EXPECT_EQ(ConnectionStore(Path()).Connections()[0].Password, "");
  // The warning about the lost password must not show the password itself.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("s3creto"), std::string::npos);
}

TEST_F(ConnectionStoreTest, WithoutProtectionAStoredPasswordIsKeptOnDisk) {
  OpenWith({Rithmic("R", "s3creto")});
  const std::string sealed = FakeProtector().Protect("s3creto");
  ConnectionStore unprotected(Path());
  EXPECT_EQ(unprotected.Connections()[0].Password, "");
  unprotected.MarkUsed("R");
  // The store saw an empty password only because it could not open the sealed text, so a save must
  // write that text back.
  EXPECT_EQ(FileJson()["connections"][0]["password_protected"], sealed);
  // Once a protector is present again, the password can be read as before.
  EXPECT_EQ(Open().Connections()[0].Password, "s3creto");
}

TEST_F(ConnectionStoreTest, AProtectorThatBreaksAbortsTheSave) {
  OpenWith({});
  const std::string before = FileText();
  ConnectionStore store = Open(std::make_shared<BrokenProtector>());
  // A missing cipher lets the save go on without the password, but a failing one stops it with an
  // error.
  EXPECT_THROW(store.Add(Rithmic("R", "s3creto")), CryptographicError);
  // The error comes before the file is replaced, so the old content is whole.
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(store.Names(), std::vector<std::string>{"R"});  // the change stays in memory
}

TEST_F(ConnectionStoreTest, TheWrittenFileMatchesTheGoldenFileAndReadsBackEqual) {
  // The expected file contains the password as sealed by FakeProtector, so changing its key or
  // format means changing that file too.
  const std::string golden =
      ReadFileIfExists(std::string(VC_TEST_DATA_DIR) + "/connections/connections.json").value();
  // The values mix quotes, a backslash, a tab, angle brackets and letters beyond ASCII, to fix how
  // each one is escaped.
  const std::vector<Connection> expected = {
      {.Name = "Cuenta <Ñ> & 'demo'",
       .Kind = ConnectionKind::Ibkr,
       .Host = "192.168.1.20",
       .Port = 7497,
       .AutoConnect = true},
      {.Name = "Apex \"fondeo\" \\ 1",
       .Kind = ConnectionKind::Rithmic,
       .RithmicGatewayName = "Chicago Area",
       .RithmicUrl = "wss://rprotocol.rithmic.com:443",
       .RithmicSystem = "Rithmic\tPaper Trading",
       .RithmicUser = "operador€",
       .Password = "s3creto",
       .MarketDataProvider = true},
  };
  ConnectionStore store = OpenWith(expected);
  store.MarkUsed("Cuenta <Ñ> & 'demo'");
  EXPECT_EQ(FileText(), golden);

  // Clears what the store wrote, so the second half reads nothing but the expected file.
  fs::remove_all(dir_.path().toStdString());
  WriteFile(golden);
  ConnectionStore read = Open();
  EXPECT_EQ(read.Connections(), expected);
  EXPECT_EQ(read.LastUsed(), "Cuenta <Ñ> & 'demo'");
}

}  // namespace
}  // namespace vc::core
