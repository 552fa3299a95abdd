/*
 * Checks how user preferences are loaded from and saved to a JSON file that may be missing,
 * damaged, edited by hand or shared with keys of other owners. Loading aims to give usable values:
 * it clamps, falls back to defaults and logs, except when access is denied, which is an error.
 * Saving merges the known keys into the existing file, backs up the original once and replaces the
 * file through a temporary one. Tests build a new store for each call, so what they observe has
 * passed through the disk.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/settings/PreferencesStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "support/CapturedLog.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

// What a save of the defaults writes into a folder without a preferences file.
constexpr const char* kDefaultsFile = R"({
  "alarm_distance_ticks": 2,
  "cross_trading": true,
  "default_stop_ticks": 0,
  "default_target_ticks": 0,
  "break_even_offset_ticks": 1,
  "show_contract_numbers": true,
  "candle_poc": false,
  "auto_zoom_candles": 300,
  "arm_orders_by_default": true,
  "bracket_enabled": true,
  "repaint_interval_ms": 33,
  "latency_warning_ms": 1000,
  "ntfy_topic": "",
  "ntfy_server": "",
  "tick_server": "",
  "ntfy_orders": true,
  "ntfy_simulated_orders": false,
  "ntfy_line_alarms": true,
  "ntfy_rectangle_alarms": true,
  "ntfy_indicator_alerts": true,
  "macro_calendar_high_impact_only": false,
  "macro_calendar_show_past": false,
  "macro_calendar_us_only": false,
  "update_channel": "stable",
  "lower_timeframe_window": false,
  "lower_timeframe_width": 360,
  "lower_timeframe_height": 220,
  "quick_timeframes": "",
  "quick_timeframes_pane_top": "",
  "quick_timeframes_pane_bottom": "",
  "numbers_min_zoom": 0.5,
  "numbers_min_zoom_pane_top": 0.5,
  "numbers_min_zoom_pane_bottom": 0.5,
  "sounds": {
    "order_placed": "builtin:Pulso",
    "position_opened": "builtin:Ascendente",
    "position_closed": "builtin:Descendente",
    "position_closed_by_target": "builtin:Exito",
    "position_closed_by_stop": "builtin:Fallo",
    "order_cancelled": "builtin:Cancelaci\u00F3n",
    "line_alarm": "builtin:Campana",
    "crt_entry": "builtin:Alerta"
  }
})";

class PreferencesStoreTest : public ::testing::Test {
 protected:
  // The subfolder does not exist at first, so tests can see whether a load or a save creates it.
  std::string Path() const {
    return dir_.path().toStdString() + "/VelmorinCharts/preferences.json";
  }
  PreferencesStore Store() const { return PreferencesStore(Path()); }
  void WriteFile(const std::string& text) const {
    fs::create_directories(fs::path(Path()).parent_path());
    std::ofstream(Path(), std::ios::binary) << text;
  }
  // Throws if there is no file, so a save that wrote nothing cannot pass unnoticed.
  std::string FileText() const { return ReadFileIfExists(Path()).value(); }
  // Replaces the whole file before loading, so nothing from an earlier call in the same test is
  // merged in.
  Preferences LoadFrom(const std::string& text) const {
    WriteFile(text);
    return Store().Load();
  }

  QTemporaryDir dir_;
};

TEST_F(PreferencesStoreTest, NoFileGivesTheDefaultsAndCreatesNothing) {
  EXPECT_EQ(Store().Load(), Preferences());
  // Looks at the folder and not just the file, because loading must leave the disk alone.
  EXPECT_FALSE(fs::exists(fs::path(Path()).parent_path()));
}

TEST_F(PreferencesStoreTest, AFirstSaveWritesEveryKeyInFileOrder) {
  Store().Save(Preferences());
  // Compares the whole text, so key order, indentation, escaping and the missing final newline are
  // all fixed here. A new preference has to be added to the expected text in its place.
  EXPECT_EQ(FileText(), kDefaultsFile);
  EXPECT_FALSE(fs::exists(Path() + ".tmp"));
  EXPECT_FALSE(fs::exists(Path() + ".bak-original"));  // nothing existed to back up
  EXPECT_EQ(Store().Load(), Preferences());
}

TEST_F(PreferencesStoreTest, ValuesOutsideTheirRangesLoadClamped) {
  struct Case {
    const char* key;
    const char* value;
    // A pointer to member lets one loop check different fields. It fits the int32_t fields only,
    // so the zooms are checked separately below.
    int32_t Preferences::*member;
    int32_t expected;
  };
  // Most values lie just outside a limit, which fixes the limit itself: alarm_distance_ticks turns
  // 0 into 1 and 51 into 50, so its range is 1 to 50. A value out of range moves to the nearest
  // limit and does not fall back to the default.
  const Case cases[] = {
      {"repaint_interval_ms", "5", &Preferences::RepaintIntervalMs, 16},
      {"repaint_interval_ms", "2500", &Preferences::RepaintIntervalMs, 2000},
      {"latency_warning_ms", "100000", &Preferences::LatencyWarningMs, 60000},
      {"latency_warning_ms", "49", &Preferences::LatencyWarningMs, 50},
      {"alarm_distance_ticks", "0", &Preferences::AlarmDistanceTicks, 1},
      {"alarm_distance_ticks", "51", &Preferences::AlarmDistanceTicks, 50},
      {"auto_zoom_candles", "-3", &Preferences::AutoZoomCandles, 0},
      {"auto_zoom_candles", "5001", &Preferences::AutoZoomCandles, 5000},
      {"default_stop_ticks", "-1", &Preferences::DefaultStopTicks, 0},
      {"default_target_ticks", "9999", &Preferences::DefaultTargetTicks, 2000},
      {"break_even_offset_ticks", "101", &Preferences::BreakEvenOffsetTicks, 100},
      {"lower_timeframe_width", "199", &Preferences::LowerTimeframeWidth, 200},
      {"lower_timeframe_width", "901", &Preferences::LowerTimeframeWidth, 900},
      {"lower_timeframe_height", "119", &Preferences::LowerTimeframeHeight, 120},
      {"lower_timeframe_height", "601", &Preferences::LowerTimeframeHeight, 600},
  };
  for (const Case& c : cases) {
    // Builds a file with a single key, such as {"repaint_interval_ms": 5}, so no other value can
    // influence the result.
    const Preferences p = LoadFrom(std::string("{\"") + c.key + "\": " + c.value + "}");
    EXPECT_EQ(p.*c.member, c.expected) << c.key << " = " << c.value;
  }
  // The zooms range from 0.26 to 3. A number too large for a double is not clamped to 3 but
  // treated as absent, which gives the default 0.5.
  EXPECT_EQ(LoadFrom(R"({"numbers_min_zoom_pane_bottom": 0.1})").NumbersMinZoomBottomPane, 0.26);
  EXPECT_EQ(LoadFrom(R"({"numbers_min_zoom": 7})").NumbersMinZoom, 3);
  EXPECT_EQ(LoadFrom(R"({"numbers_min_zoom": 1e400})"), Preferences());  // beyond the double range
}

TEST_F(PreferencesStoreTest, AValueOfTheWrongKindKeepsItsDefault) {
  // Kinds are not converted: 2.5, "12" and even 2.0 are no integers, and 1 is no boolean.
  // 3000000000 does not fit an int32, so it gives the default 1 and not the upper limit 100. A
  // whole number is accepted for a zoom, as 2 shows. 0.001e400 still overflows a double.
  const Preferences p = LoadFrom(R"({
    "alarm_distance_ticks": 7,
    "default_stop_ticks": 2.5,
    "default_target_ticks": "12",
    "break_even_offset_ticks": 3000000000,
    "auto_zoom_candles": 2.0,
    "latency_warning_ms": null,
    "cross_trading": "false",
    "candle_poc": 1,
    "ntfy_topic": 5,
    "ntfy_server": ["x"],
    "tick_server": "http://t",
    "update_channel": {},
    "numbers_min_zoom": "1",
    "numbers_min_zoom_pane_top": 2,
    "lower_timeframe_width": -1E+999,
    "lower_timeframe_height": 0.001e400,
    "repaint_interval_ms": 40
  })");
  Preferences expected;
  expected.AlarmDistanceTicks = 7;
  expected.TickServer = "http://t";
  expected.NumbersMinZoomTopPane = 2;
  // This key comes last in the file, so it shows that the bad values before it do not stop the
  // reading.
  expected.RepaintIntervalMs = 40;
  EXPECT_EQ(p, expected) << ToString(p);
}

TEST_F(PreferencesStoreTest, UpdateChannelAndQuickTimeframes) {
  // The channel is trimmed and put in lower case before it is compared. A name it does not know
  // gives "stable", so a typing error cannot put a user on another channel.
  EXPECT_EQ(LoadFrom(R"({"update_channel": "  Beta "})").UpdateChannel, "beta");
  EXPECT_EQ(LoadFrom(R"({"update_channel": "alpha"})").UpdateChannel, "stable");
  EXPECT_EQ(LoadFrom(R"({})").UpdateChannel, "stable");

  // A pane without a key of its own takes over the general list.
  Preferences p = LoadFrom(R"({"quick_timeframes": "M1,M5"})");
  EXPECT_EQ(p.QuickTimeframes, "M1,M5");
  EXPECT_EQ(p.QuickTimeframesTopPane, "M1,M5");
  EXPECT_EQ(p.QuickTimeframesBottomPane, "M1,M5");
  // An empty text that is present is a choice and is kept, so "no key" and "empty" must stay
  // distinct when loading.
  p = LoadFrom(R"({"quick_timeframes": "M1,M5", "quick_timeframes_pane_top": "",
                  "quick_timeframes_pane_bottom": "H1"})");
  EXPECT_EQ(p.QuickTimeframesTopPane, "");
  EXPECT_EQ(p.QuickTimeframesBottomPane, "H1");
}

TEST_F(PreferencesStoreTest, SoundsAreCompletedAndUnknownEventsDropped) {
  // Sounds are checked one by one: a number in crt_entry brings back that default only, and the
  // missing events are filled in. In this raw string the doubled backslashes are JSON escapes, so
  // the loaded path has single ones.
  const Preferences p = LoadFrom(R"({"sounds": {
      "line_alarm": "none", "crt_entry": 3, "bell": "builtin:Campana",
      "order_placed": "file:C:\\sonidos\\ding.wav"}})");
  EXPECT_EQ(p.SoundFor("line_alarm"), "none");
  EXPECT_EQ(p.SoundFor("crt_entry"), "builtin:Alerta");
  EXPECT_EQ(p.SoundFor("order_placed"), "file:C:\\sonidos\\ding.wav");
  EXPECT_EQ(p.SoundFor("position_opened"), "builtin:Ascendente");
  // The eight known events, each with a value: unknown names are not counted and missing ones are.
  EXPECT_EQ(p.Sounds.ByEvent().size(), 8u);
  Store().Save(p);
  const Json saved = ParseJson(FileText());
  EXPECT_EQ(FindMember(saved["sounds"], "bell"), nullptr);
  EXPECT_EQ(saved["sounds"]["line_alarm"], "none");
  // A list in place of the object cannot be matched to events, so the whole set falls back to the
  // defaults.
  EXPECT_EQ(LoadFrom(R"({"sounds": ["none"]})").Sounds, SoundSettings::Default());
}

TEST_F(PreferencesStoreTest, ZoomsAreSavedClamped) {
  Preferences p;
  // JSON has no notation for NaN, and comparisons with it are false, so plain clamping would not
  // catch it. It is saved as the default 0.5.
  p.NumbersMinZoom = std::nan("");
  p.NumbersMinZoomTopPane = 0.1;
  p.NumbersMinZoomBottomPane = 7;
  Store().Save(p);
  const std::string text = FileText();
  EXPECT_NE(text.find("\"numbers_min_zoom\": 0.5,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"numbers_min_zoom_pane_top\": 0.26,"), std::string::npos) << text;
  // The comma in the search text closes the number, so 3 cannot match a longer value such as 3.5.
  // It also shows that a whole value is written without decimals.
  EXPECT_NE(text.find("\"numbers_min_zoom_pane_bottom\": 3,"), std::string::npos) << text;
}

TEST_F(PreferencesStoreTest, UnknownKeysStayInPlaceWithoutDuplicates) {
  // Mixes two known keys with three foreign ones, in an order unlike the one a fresh file has.
  WriteFile(R"({"first_run": "2024-01-01", "cross_trading": false,
    "window": {"x": 1.50, "y": [1, 2]}, "repaint_interval_ms": 50, "zz": null})");
  Preferences p = Store().Load();
  EXPECT_FALSE(p.CrossTrading);
  EXPECT_EQ(p.RepaintIntervalMs, 50);
  p.RepaintIntervalMs = 100;
  Store().Save(p);
  // Saving twice would reveal keys being added again instead of updated in place.
  Store().Save(p);
  const Json saved = ParseJson(FileText());
  std::vector<std::string> keys;
  for (auto it = saved.begin(); it != saved.end(); ++it) keys.push_back(it.key());
  // The file's 5 keys stay where they were, and the 32 known keys it lacked (34 less 2) follow in
  // the usual order, which makes 37.
  ASSERT_EQ(keys.size(), 37u);  // 34 known keys and 3 of someone else, each once
  EXPECT_EQ(keys[0], "first_run");
  EXPECT_EQ(keys[1], "cross_trading");
  EXPECT_EQ(keys[2], "window");
  EXPECT_EQ(keys[3], "repaint_interval_ms");
  EXPECT_EQ(keys[4], "zz");
  EXPECT_EQ(keys[5], "alarm_distance_ticks");
  EXPECT_EQ(keys.back(), "sounds");
  EXPECT_EQ(saved["first_run"], "2024-01-01");
  // Foreign values keep their meaning but not their spelling: 1.50 is written as 1.5, and the
  // layout follows the store's indentation.
  EXPECT_EQ(saved["window"], ParseJson(R"({"x": 1.5, "y": [1, 2]})"));
  EXPECT_TRUE(saved["zz"].is_null());
  EXPECT_EQ(saved["repaint_interval_ms"], 100);
  EXPECT_NE(FileText().find("\"window\": {\n    \"x\": 1.5,\n"), std::string::npos);
}

TEST_F(PreferencesStoreTest, TheOriginalIsBackedUpOnTheFirstSaveOnly) {
  const std::string original = "{\n\"cross_trading\": false\n}";
  WriteFile(original);
  // Even a save without changes rewrites the file in the store's layout, so the backup is due here
  // already.
  Store().Save(Store().Load());
  EXPECT_EQ(ReadFileIfExists(Path() + ".bak-original"), original);
  Preferences p = Store().Load();
  p.AlarmDistanceTicks = 9;
  Store().Save(p);
  // The second save finds the backup and leaves it. Otherwise the user's own text would be
  // replaced by one the store had written.
  EXPECT_EQ(ReadFileIfExists(Path() + ".bak-original"), original);
  EXPECT_EQ(Store().Load().AlarmDistanceTicks, 9);
}

TEST_F(PreferencesStoreTest, ADamagedFileLoadsAsDefaultsAndIsReplacedOnSave) {
  // A trailing comma and a comment are errors here as well, so the parser is strict. A valid
  // document that is no object, such as a list or null, is treated the same way.
  for (const char* damaged :
       {"[1, 2]", "{\"cross_trading\": false,}", "// mine\n{\"cross_trading\": false}", "",
        "{\"cross_trading\": false", "\"text\"", "null"}) {
    EXPECT_EQ(LoadFrom(damaged), Preferences()) << damaged;
  }
  // Leaves a known damaged content on disk for the save. The loop only loaded, so no .bak-original
  // exists yet and this content becomes the backup.
  LoadFrom("[1, 2]");
  Store().Save(Preferences());
  EXPECT_EQ(FileText(), kDefaultsFile);
  EXPECT_EQ(ReadFileIfExists(Path() + ".bak-original"), "[1, 2]");
}

TEST_F(PreferencesStoreTest, ADamagedFileIsLoggedAndKeptAsideOnceBeforeASaveReplacesIt) {
  // Has to exist before the first load, or the warnings counted below would be missed.
  test::CapturedLog log;
  const std::string mine = "{\"cross_trading\": false, \"alarm_distance_ticks\": 7,}";
  WriteFile(mine);
  EXPECT_EQ(Store().Load(), Preferences());
  EXPECT_EQ(Store().Load(), Preferences());  // every window loads: still one copy
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(fs::path(Path()).parent_path())) {
    const std::string name = entry.path().filename().string();
    // The rest of the name is not fixed here, so the copy is searched for by its prefix.
    if (name.starts_with("preferences.json.unreadable-")) copies.push_back(entry.path().string());
  }
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadFileIfExists(copies[0]), mine);
  // Two loads give two warnings and the single copy gives the third. A second copy would raise the
  // count to 4.
  EXPECT_EQ(log.Count(" WARNING  ["), 3);  // each load, and the copy once
  EXPECT_EQ(log.Count("] Las preferencias de " + Path() + " no se pueden leer"), 2);

  Preferences p;
  p.AlarmDistanceTicks = 3;
  Store().Save(p);
  Store().Save(p);
  // The kept copy is separate from .bak-original, and neither save may touch it.
  EXPECT_EQ(ReadFileIfExists(copies[0]), mine);
  EXPECT_EQ(Store().Load().AlarmDistanceTicks, 3);
}

TEST_F(PreferencesStoreTest, AByteOrderMarkAndEscapedTextAreRead) {
  const Preferences p = LoadFrom(
      "\xEF\xBB\xBF{\"ntfy_topic\": \"alertas-\\u00F1\", \"tick_server\": \"http://\xC3\xB1\"}");
  EXPECT_EQ(p.NtfyTopic, "alertas-ñ");
  EXPECT_EQ(p.TickServer, "http://ñ");
}

TEST_F(PreferencesStoreTest, RoundTripOfEveryMember) {
  // The values stay inside their ranges, so clamping cannot alter them and any difference comes
  // from writing or reading. A new member belongs here too, with a value other than its default,
  // or a forgotten key would go unnoticed.
  Preferences p;
  p.AlarmDistanceTicks = 5;
  p.CrossTrading = false;
  p.DefaultStopTicks = 12;
  p.DefaultTargetTicks = 24;
  p.BreakEvenOffsetTicks = 3;
  p.ShowContractNumbers = false;
  p.ShowCandlePointOfControl = true;
  p.AutoZoomCandles = 0;
  p.ArmOrdersByDefault = false;
  p.BracketEnabled = false;
  p.NtfyTopic = "tópico <&>";
  p.NtfyServer = "https://ntfy.sh";
  p.TickServer = "http://127.0.0.1:8080/";
  p.NtfyOrders = false;
  p.NtfySimulatedOrders = true;
  p.NtfyLineAlarms = false;
  p.NtfyRectangleAlarms = false;
  p.NtfyIndicatorAlerts = false;
  p.MacroCalendarHighImpactOnly = true;
  p.MacroCalendarShowPast = true;
  p.MacroCalendarUnitedStatesOnly = true;
  p.UpdateChannel = "beta";
  p.LowerTimeframeWindow = true;
  p.LowerTimeframeWidth = 500;
  p.LowerTimeframeHeight = 300;
  p.QuickTimeframes = "M1,M5,H1";
  // Empty while the general list is set: the save has to write this key all the same, or the next
  // load would fill it with "M1,M5,H1".
  p.QuickTimeframesTopPane = "";
  p.QuickTimeframesBottomPane = "D1";
  // The sum is 0.30000000000000004 as a double, so the test fails if the number is written with
  // too few digits to restore it exactly.
  p.NumbersMinZoom = 0.1 + 0.2;
  p.NumbersMinZoomTopPane = 2.75;
  p.NumbersMinZoomBottomPane = 1;
  p.LatencyWarningMs = 250;
  p.RepaintIntervalMs = 16;
  p.Sounds =
      SoundSettings::Default().With("crt_entry", "windows:tada.wav").With("line_alarm", "none");
  Store().Save(p);
  EXPECT_EQ(Store().Load(), p);
  EXPECT_NE(FileText().find("\"ntfy_topic\": \"t\\u00F3pico \\u003C\\u0026\\u003E\""),
            std::string::npos);
}

TEST_F(PreferencesStoreTest, AFileTheUserMayNotReadIsAnErrorNotDefaults) {
  WriteFile(R"({"cross_trading": false})");
  {
    // The fault lasts until the end of this block, after which the same file reads normally.
    InjectedFileFault denied(FileOperation::Read, Path(), EACCES);
    try {
      Store().Load();
      // Reached only when Load returns without throwing. The try block is used instead of
      // EXPECT_THROW because the caught error is examined.
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_TRUE(IsAccessDenied(error));
    }
    // A save first reads the file to merge into it. If it went on after a refused read, it would
    // replace settings it had never seen.
    EXPECT_THROW(Store().Save(Preferences()), FileError);
  }
  // The user's value is still there, and the failed save did not get as far as making a backup.
  EXPECT_FALSE(Store().Load().CrossTrading);
  EXPECT_FALSE(fs::exists(Path() + ".bak-original"));
}

TEST_F(PreferencesStoreTest, AnotherReadErrorGivesTheDefaultsWithAWarning) {
  test::CapturedLog log;
  WriteFile(R"({"cross_trading": false})");
  // EIO stands for a fault other than missing permission. Here the load goes on with the defaults
  // and leaves one warning, where EACCES would throw.
  InjectedFileFault broken(FileOperation::Read, Path(), EIO);
  EXPECT_EQ(Store().Load(), Preferences());
  EXPECT_EQ(log.Count("] No se pudieron leer las preferencias de " + Path()), 1);
}

TEST_F(PreferencesStoreTest, AFailedSaveLeavesTheFileAsItWas) {
  WriteFile(kDefaultsFile);
  // A folder that is not empty takes the temporary file's name, so it can neither be opened as a
  // file nor cleared by a simple remove. The save fails before it reaches the real file.
  fs::create_directories(Path() + ".tmp/blocked");
  Preferences p;
  p.AlarmDistanceTicks = 9;
  EXPECT_THROW(Store().Save(p), FileError);
  EXPECT_EQ(FileText(), kDefaultsFile);
}

}  // namespace
}  // namespace vc::core
