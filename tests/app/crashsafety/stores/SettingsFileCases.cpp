// The settings files: preferences, window layouts, hot keys, the legal acceptance, the saved
// connections, and the preferences as a push leaves them in the mirror folder.
#include <QDateTime>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/crashsafety/stores/JsonFileCase.h"
#include "core/settings/ConnectionStore.h"
#include "core/settings/HotkeyStore.h"
#include "core/settings/LegalAcceptance.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/SettingsMirror.h"
#include "core/settings/WorkspaceLayoutStore.h"

namespace vc::test::crash {
namespace {

namespace fs = std::filesystem;
using core::Preferences;
using core::PreferencesStore;

std::string In(const std::string& folder, std::string_view name) {
  return (fs::path(folder) / name).string();
}

// The whole text must be a number: "42" gives 42, while an empty text, "42x" or a figure too large
// for int64_t gives nothing. The end check is what rejects "42x", since from_chars stops at the x
// without an error.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value travels as the ntfy topic "n<value>".
void SavePreferences(const std::string& path, int64_t value) {
  // Starts from default preferences, so the topic is the one setting that differs between two
  // saves.
  Preferences preferences;
  preferences.NtfyTopic = "n" + std::to_string(value);
  PreferencesStore(path).Save(preferences);
}

std::optional<int64_t> LoadPreferences(const std::string& path) {
  const std::string topic = PreferencesStore(path).Load().NtfyTopic;
  // A topic without the leading n, the empty one included, was not written by SavePreferences and
  // gives no value. "n42" passes and leaves "42" for Number.
  if (!topic.starts_with('n')) return std::nullopt;
  return Number(std::string_view(topic).substr(1));
}

class PreferencesCase : public JsonFileCase {
  std::string FilePath(const std::string& folder) const override {
    return In(folder, PreferencesStore::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    // The path is worked out once and captured by value, so the writer does not depend on the
    // caller's folder string staying alive.
    return [path = FilePath(folder)](int64_t value) { SavePreferences(path, value); };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    return LoadPreferences(FilePath(folder));
  }
};

// Three windows, the value as the first one's left edge.
class WorkspaceCase : public JsonFileCase {
  std::string FilePath(const std::string& folder) const override {
    return In(folder, core::WorkspaceLayoutStore::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    // One store serves all the changes of a writer. The lambda also keeps `this` for Modulus, so
    // the case must outlive the writer; the constants at the end of the namespace do.
    return [store = core::WorkspaceLayoutStore(FilePath(folder)), this](int64_t value) {
      core::WorkspaceLayout layout;
      for (const char* symbol : {"ES", "NQ", "GC"}) {
        core::WindowLayout window;
        window.Symbol = symbol;
        window.TimeframeCode = "M5";
        // The list is empty only on the first pass, so ES takes the value and NQ and GC stay at
        // 40. The value 90007 is written as 7, which is what Read gives back.
        window.X = static_cast<int32_t>(layout.Windows.empty() ? value % Modulus() : 40);
        window.Width = 1100;
        window.Height = 700;
        layout.Windows.push_back(window);
      }
      store.Save(layout);
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    const core::WorkspaceLayout layout = core::WorkspaceLayoutStore(FilePath(folder)).Load();
    // The front window is ES, the one that carries the value, as long as the store keeps the order
    // of the windows.
    if (layout.Windows.empty()) return std::nullopt;
    return layout.Windows.front().X;
  }
  int64_t Modulus() const override { return 90000; }  // positions stay within the valid range
};

// The break-even key goes round "Ctrl+Alt+A" to "Ctrl+Alt+Z".
class HotkeysCase : public JsonFileCase {
  // The remainder picks the letter: 0 gives A, 25 gives Z, and 27 gives B again.
  static std::string Key(int64_t value) {
    return std::string("Ctrl+Alt+") + static_cast<char>('A' + value % 26);
  }
  std::string FilePath(const std::string& folder) const override {
    return In(folder, core::HotkeyStore::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    // The lambda shares ownership of the store, so the one loaded here lives as long as the writer
    // and any copy of it.
    auto store = std::make_shared<core::HotkeyStore>(FilePath(folder));
    store->Load();
    return [store](int64_t value) {
      const std::string refusal = store->SetSequence(core::HotkeyActions::BreakEven, Key(value));
      // SetSequence tells of a refusal through its returned text. It has to become an exception
      // here, or a change that was never made would count as done.
      if (!refusal.empty()) throw std::runtime_error(refusal);
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    core::HotkeyStore store(FilePath(folder));
    store.Load();
    const std::string key = store.Sequence(core::HotkeyActions::BreakEven);
    // Finds the value by trying the 26 keys in turn rather than by parsing the text. A key outside
    // the set, such as one with other modifiers, matches none and gives nothing.
    for (int64_t value = 0; value < Modulus(); ++value) {
      if (key == Key(value)) return value;
    }
    return std::nullopt;
  }
  // Must equal the number of letters Key goes through; a larger figure would give two values the
  // same key, and Read would return the smaller.
  int64_t Modulus() const override { return 26; }
};

// The value as the seconds of the terms' acceptance after a fixed moment.
class LegalAcceptanceCase : public JsonFileCase {
  static constexpr int64_t kEpoch = 1'800'000'000;

  std::string FilePath(const std::string& folder) const override {
    return In(folder, core::LegalAcceptance::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    // This number is shared by the writer and the clock handed to LegalAcceptance: the writer sets
    // it, the clock adds it to kEpoch.
    auto moment = std::make_shared<int64_t>(0);
    auto legal = std::make_shared<core::LegalAcceptance>(FilePath(folder), [moment] {
      return QDateTime::fromSecsSinceEpoch(kEpoch + *moment, Qt::UTC);
    });
    return [moment, legal](int64_t value) {
      *moment = value;
      // AcceptTerms takes no argument, so the value can reach the file only through the clock.
      // That is why `moment` is set before this call.
      legal->AcceptTerms();
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    const std::optional<QDateTime> accepted =
        core::LegalAcceptance(FilePath(folder)).Read().TermsAcceptedAtUtc;
    if (!accepted) return std::nullopt;
    // Undoes the clock's sum: an acceptance at kEpoch + 5 reads back as 5.
    return accepted->toSecsSinceEpoch() - kEpoch;
  }
};

// The default connection's port, 1 to 65535.
class ConnectionsCase : public JsonFileCase {
  std::string FilePath(const std::string& folder) const override {
    return In(folder, core::ConnectionStore::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    auto store = std::make_shared<core::ConnectionStore>(FilePath(folder));
    return [store, this](int64_t value) {
      // Works on a copy of the first connection, so the fields other than the port are passed back
      // as they were. The store must hold at least one connection, because front() has no meaning
      // on an empty list.
      core::Connection connection = store->Connections().front();
      // Adding 1 keeps port 0 out: the value 65534 gives port 65535, and 65535 starts again at
      // port 1. Read takes the 1 off again.
      connection.Port = static_cast<int32_t>(1 + value % Modulus());
      store->Update(connection.Name, connection);
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    const core::ConnectionStore store(FilePath(folder));
    if (store.Connections().empty()) return std::nullopt;
    return store.Connections().front().Port - 1;
  }
  int64_t Modulus() const override { return 65535; }
};

// A push of the preferences into the mirror folder: the value is saved in the data folder, the
// file dated after every earlier push so the push copies it, and pushed.
class MirrorPushCase : public JsonFileCase {
  static constexpr int64_t kEpoch = 1'800'000'000;

  std::string FilePath(const std::string& folder) const override {
    // Names the copy in the shared folder, since that is the file a killed push may leave
    // unfinished; the source in the data folder is not what Read looks at.
    return In(In(folder, "shared"), PreferencesStore::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    return [data = In(folder, "data"), shared = In(folder, "shared")](int64_t value) {
      const std::string source = In(data, PreferencesStore::FileName);
      SavePreferences(source, value);
      // Each value is dated two seconds after the one before, so 3 gives kEpoch + 6 and 4 gives
      // kEpoch + 8. The conversion is needed because last_write_time works with the file clock,
      // not the system clock.
      const auto time = fs::file_time_type::clock::from_sys(
          std::chrono::system_clock::time_point(std::chrono::seconds(kEpoch + 2 * value)));
      // Has to come after the save, which would otherwise set the date to the present, and before
      // the push, which goes by it.
      fs::last_write_time(source, time);
      core::SettingsMirror::Push(data, shared);
      // Compares dates to learn whether the copy was really made: a shared file still carrying
      // another date means this value did not arrive, even though Push returned.
      if (fs::last_write_time(In(shared, PreferencesStore::FileName)) != time) {
        throw std::runtime_error("the push left the shared preferences behind");
      }
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    return LoadPreferences(FilePath(folder));
  }
};

// The list below hands out pointers to these constants, and some writers keep `this`, so they live
// for the whole run of the program.
const PreferencesCase kPreferences;
const WorkspaceCase kWorkspace;
const HotkeysCase kHotkeys;
const LegalAcceptanceCase kLegalAcceptance;
const ConnectionsCase kConnections;
const MirrorPushCase kMirrorPush;

}  // namespace

// The names are what the writer program receives as its first argument and looks up with
// FindStoreCase, so they must stay distinct from each other and from "push" and "pull".
std::vector<NamedCase> SettingsFileCases() {
  return {{"preferences", &kPreferences}, {"workspace", &kWorkspace},
          {"hotkeys", &kHotkeys},         {"legal_acceptance", &kLegalAcceptance},
          {"connections", &kConnections}, {"mirror_push", &kMirrorPush}};
}

}  // namespace vc::test::crash
