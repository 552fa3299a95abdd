/*
 * Checks the favourites and watch list that FavoritesStore keeps in one JSON file, including what
 * it does with damaged, unreadable or unwritable files. A test writes the file by hand or starts
 * without one, acts through Store(), and then compares the file's text or JSON. Store() builds a
 * new object on each call, so one step sees the result of another only through the file and the
 * shared instruments registry.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/market/FavoritesStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "support/TempDataFolder.h"
#include "support/UnreadableCopies.h"

// The instruments registry lives for the whole process and only grows, so each test adds
// symbols of its own.
namespace vc::core {
namespace {

namespace fs = std::filesystem;

// Fills in the fields one by one because the recorded JSON entry and the registered instrument are
// both compared in full.
Instrument Stock(const std::string& symbol) {
  Instrument stock;
  stock.Symbol = symbol;
  stock.Description = symbol + " Inc";
  stock.Exchange = "SMART";
  stock.TickSize = 0.01;
  stock.SimulatedStartPrice = 100;
  stock.PointValue = 1;
  stock.TradeSymbol = "";
  stock.SecType = "STK";
  stock.Currency = "USD";
  stock.PrimaryExchange = "NASDAQ";
  return stock;
}

// Keeps order and repeats, which the list comparisons rely on.
std::vector<std::string> Symbols(const std::vector<InstrumentPtr>& instruments) {
  std::vector<std::string> symbols;
  for (const InstrumentPtr& instrument : instruments) symbols.push_back(instrument->Symbol);
  return symbols;
}

using List = std::vector<std::string>;

// Gives a test its own data folder: googletest builds a new fixture object for each test. The
// folder does not exist until something writes to it, which the first test checks.
class FavoritesStoreTest : public ::testing::Test {
 protected:
  std::string Path() const {
    return (fs::path(data_.DataFolder()) / FavoritesStore::FileName).string();
  }
  FavoritesStore Store() const { return FavoritesStore(Path()); }
  void WriteFile(const std::string& text) const {
    // The folder has to be made first, or the stream would fail to open without any error. Binary
    // mode keeps the bytes as given, and the temporary stream closes at the end of the statement,
    // before a store reads the file.
    fs::create_directories(data_.DataFolder());
    std::ofstream(Path(), std::ios::binary) << text;
  }
  // The placeholder makes a missing file show up as a plain text difference. It is not valid JSON.
  std::string FileText() const { return ReadFileIfExists(Path()).value_or("(sin fichero)"); }
  Json FileJson() const { return ParseJson(FileText()); }

  test::TempDataFolder data_;
};

TEST_F(FavoritesStoreTest, WithoutAFileTheDefaultsAreReadAndNothingIsWritten) {
  EXPECT_EQ(Symbols(Store().Favorites()), (List{"ES", "NQ", "GC", "CL"}));
  // The default watch list has MBT on top of the default favourites.
  EXPECT_EQ(Symbols(Store().Load()), (List{"ES", "NQ", "GC", "CL", "MBT"}));
  // YM is in neither default list. Removing it must not write the defaults out, or the folder
  // would appear.
  EXPECT_FALSE(Store().RemoveFavorite("YM"));
  Store().RemoveFromWatchlist("YM");
  EXPECT_FALSE(fs::exists(data_.DataFolder()));
}

TEST_F(FavoritesStoreTest, AnEmptyListIsEmptyButFavouritesShowTheDefaults) {
  WriteFile(R"({"favorites": [], "watchlist": []})");
  EXPECT_EQ(Symbols(Store().Favorites()), (List{"ES", "NQ", "GC", "CL"}));
  EXPECT_TRUE(Store().Load().empty());

  // The addition starts from the stored empty list, not from the defaults that were shown for it,
  // so MNQ ends up alone.
  ASSERT_TRUE(Store().AddFavorite(*Instruments::Get("MNQ")));
  EXPECT_EQ(FileJson()["favorites"], Json::parse(R"(["MNQ"])"));
  EXPECT_EQ(Symbols(Store().Favorites()), (List{"MNQ"}));
}

TEST_F(FavoritesStoreTest, AddingToAMissingListStartsFromItsDefaults) {
  WriteFile(R"({"watchlist": ["NQ", 7, null, "nq", "XYZ", "CL"]})");
  EXPECT_EQ(Symbols(Store().Load()), (List{"NQ", "CL"}));  // exact symbols, strings only

  // Here the favourites key is missing, not empty, so the defaults are written out first and MES
  // goes behind them.
  ASSERT_TRUE(Store().AddFavorite(*Instruments::Get("MES")));
  ASSERT_TRUE(Store().AddFavorite(*Instruments::Get("MES")));  // listed already: no second one
  EXPECT_EQ(FileJson()["favorites"], Json::parse(R"(["ES", "NQ", "GC", "CL", "MES"])"));
  // A change to one list leaves the other as stored, even the entries that reading skips.
  EXPECT_EQ(FileJson()["watchlist"], Json::parse(R"(["NQ", 7, null, "nq", "XYZ", "CL"])"));
  EXPECT_FALSE(FileJson().contains("custom"));  // built-in instruments need no entry
}

TEST_F(FavoritesStoreTest, AStockWithTheSymbolOfARegisteredFutureIsRefused) {
  WriteFile(R"({"favorites": ["ES"]})");
  // The registry already holds GC as a future, and one symbol cannot stand for two instruments.
  // The refusal leaves the file's bytes alone.
  EXPECT_FALSE(Store().AddFavorite(Stock("GC")));
  EXPECT_EQ(FileText(), R"({"favorites": ["ES"]})");
  EXPECT_FALSE(Instruments::Get("GC")->IsStock());
}

TEST_F(FavoritesStoreTest, ANewInstrumentIsRecordedOnceWithEveryField) {
  ASSERT_TRUE(Store().AddFavorite(Stock("FSA")));
  ASSERT_TRUE(Store().AddToWatchlist(Stock("FSA")));
  // ES is in the default watch list already, so it is not added twice.
  ASSERT_TRUE(Store().AddToWatchlist(*Instruments::Get("ES")));
  // The exact text also fixes the order of keys: each one is appended when first needed, so custom
  // comes before watchlist. FSA was added to both lists but has one custom entry.
  EXPECT_EQ(FileText(), R"({
  "favorites": [
    "ES",
    "NQ",
    "GC",
    "CL",
    "FSA"
  ],
  "custom": [
    {
      "symbol": "FSA",
      "description": "FSA Inc",
      "exchange": "SMART",
      "tick_size": 0.01,
      "simulated_start_price": 100,
      "point_value": 1,
      "trade_symbol": "",
      "sec_type": "STK",
      "currency": "USD",
      "primary_exchange": "NASDAQ"
    }
  ],
  "watchlist": [
    "ES",
    "NQ",
    "GC",
    "CL",
    "MBT",
    "FSA"
  ]
})");
  ASSERT_NE(Instruments::Find("FSA"), nullptr);
  EXPECT_EQ(*Instruments::Find("FSA"), Stock("FSA"));
}

TEST_F(FavoritesStoreTest, AnAddRecordsTheInstrumentTheRegistryHolds) {
  Instrument first = Stock("FSB");
  ASSERT_TRUE(Store().AddFavorite(first));
  fs::remove(Path());  // the registry keeps the instrument; the file forgets it
  Instrument later = Stock("FSB");
  later.Description = "otra";
  ASSERT_TRUE(Store().AddFavorite(later));
  // The registry still holds the first FSB, and that one is recorded, not the instrument passed in
  // the second call.
  EXPECT_EQ(FileJson()["custom"][0]["description"], "FSB Inc");
}

TEST_F(FavoritesStoreTest, CustomEntriesFollowTheReadingRules) {
  WriteFile(R"({
    "favorites": ["FSC1", "FSC2", "FSC3", "FSC4", "FSC5", "ES"],
    "custom": [
      {"symbol": "FSC1", "tick_size": "0.25"},
      {"symbol": "FSC2", "tick_size": 0.25},
      {"symbol": "FSC3", "tick_size": 0},
      {"symbol": "", "tick_size": 1},
      "FSC4",
      {"symbol": "FSC5", "tick_size": 2, "description": 5, "simulated_start_price": -1,
       "point_value": "3", "trade_symbol": null, "sec_type": "", "currency": "EUR",
       "exchange": "CME", "primary_exchange": false}
    ]
  })");
  // An entry needs to be an object with a symbol and a positive numeric tick size. FSC1 has text,
  // FSC3 has zero and FSC4 is a bare string, so these favourites do not resolve.
  EXPECT_EQ(Symbols(Store().Favorites()), (List{"FSC2", "FSC5", "ES"}));

  // What FSC2 gets when only symbol and tick size are given; the other fields not set here stay at
  // the defaults of Instrument.
  Instrument minimal;
  minimal.Symbol = "FSC2";
  minimal.TickSize = 0.25;
  minimal.SimulatedStartPrice = 100;
  minimal.PointValue = 1;
  minimal.TradeSymbol = "";
  minimal.SecType = "FUT";
  minimal.Currency = "USD";
  EXPECT_EQ(*Instruments::Get("FSC2"), minimal);

  // In FSC5 the values of a wrong type, the negative start price and the empty sec_type count as
  // missing, so only these four fields differ from the minimal entry.
  Instrument mixed = minimal;
  mixed.Symbol = "FSC5";
  mixed.TickSize = 2;
  mixed.Currency = "EUR";
  mixed.Exchange = "CME";
  EXPECT_EQ(*Instruments::Get("FSC5"), mixed);
}

TEST_F(FavoritesStoreTest, TheLastResolvableFavouriteStays) {
  WriteFile(R"({"favorites": ["XYZ", "NQ", "ES", "NQ"]})");
  // Symbols are matched by exact case, so nothing is removed.
  EXPECT_FALSE(Store().RemoveFavorite("nq"));
  // NQ is listed twice and one call takes out one of them. After ES goes too, XYZ and a single NQ
  // are left.
  EXPECT_TRUE(Store().RemoveFavorite("NQ"));
  EXPECT_TRUE(Store().RemoveFavorite("ES"));
  EXPECT_EQ(FileJson()["favorites"], Json::parse(R"(["XYZ", "NQ"])"));
  // XYZ names no instrument, so NQ is the last favourite that can be shown and has to stay.
  EXPECT_FALSE(Store().RemoveFavorite("NQ"));
  EXPECT_FALSE(Store().RemoveFavorite("XYZ"));
  EXPECT_EQ(FileJson()["favorites"], Json::parse(R"(["XYZ", "NQ"])"));
}

TEST_F(FavoritesStoreTest, TheWatchListMayBecomeEmpty) {
  WriteFile(R"({"watchlist": ["CL"]})");
  Store().RemoveFromWatchlist("CL");
  // Unlike the favourites, the watch list can be stored empty and is then read as empty. The
  // missing favourites key is not filled in.
  EXPECT_EQ(FileText(), "{\n  \"watchlist\": []\n}");
  EXPECT_TRUE(Store().Load().empty());
}

TEST_F(FavoritesStoreTest, SetOrderTakesOnlyAPermutationOfTheWatchList) {
  const std::string stored = R"({"watchlist": ["ES", "XYZ", "NQ", "CL", "NQ"]})";
  WriteFile(stored);
  // The known symbols are ES, NQ, CL and NQ. The four lists fail in turn for a missing CL, an
  // extra GC, CL standing in for the second NQ, and a different case.
  for (const List& refused : {List{"NQ", "ES", "NQ"}, List{"NQ", "ES", "NQ", "CL", "GC"},
                              List{"NQ", "ES", "CL", "CL"}, List{"NQ", "ES", "NQ", "cl"}}) {
    EXPECT_FALSE(Store().SetOrder(refused)) << ::testing::PrintToString(refused);
  }
  EXPECT_EQ(FileText(), stored);

  EXPECT_TRUE(Store().SetOrder({"CL", "NQ", "ES", "NQ"}));
  // XYZ is unknown and was not part of the given order; it is kept and moves to the end.
  EXPECT_EQ(FileJson()["watchlist"], Json::parse(R"(["CL", "NQ", "ES", "NQ", "XYZ"])"));
}

TEST_F(FavoritesStoreTest, AChangeKeepsUnknownKeysInPlaceAndTheFirstOriginal) {
  // Starts with a UTF-8 byte order mark. The rewritten file drops it and prints 1e2 as 100, so
  // only the backup still has the original bytes.
  const std::string original =
      "\xEF\xBB\xBF{\"zeta\": {\"a\": [1, 2.5]}, \"favorites\": [\"ES\"], \"alpha\": 1e2}";
  WriteFile(original);
  ASSERT_TRUE(Store().AddFavorite(*Instruments::Get("NQ")));
  EXPECT_EQ(FileText(), R"({
  "zeta": {
    "a": [
      1,
      2.5
    ]
  },
  "favorites": [
    "ES",
    "NQ"
  ],
  "alpha": 100
})");
  EXPECT_EQ(ReadFileIfExists(Path() + ".bak-original"), original);
  EXPECT_FALSE(fs::exists(Path() + ".tmp"));

  // A second change must not refresh the backup, which would replace the original with the already
  // rewritten file.
  ASSERT_TRUE(Store().RemoveFavorite("ES"));
  EXPECT_EQ(ReadFileIfExists(Path() + ".bak-original"), original);
}

TEST_F(FavoritesStoreTest, ADamagedFileIsKeptAsideBeforeAChangeReplacesIt) {
  // An array, a cut-off object and a bare string: the first and the last are valid JSON but have
  // no object at the root, and count as damaged too.
  for (const std::string damaged : {R"(["ES", "NQ"])", "{\"favorites\": [\"ES\"", "\"ES\""}) {
    WriteFile(damaged);
    EXPECT_EQ(Symbols(Store().Favorites()), (List{"ES", "NQ", "GC", "CL"})) << damaged;
    EXPECT_TRUE(test::UnreadableCopiesOf(Path()).empty()) << "a plain read writes nothing";

    Store().RemoveFromWatchlist("MBT");
    EXPECT_EQ(FileText(),
              "{\n  \"watchlist\": [\n    \"ES\",\n    \"NQ\",\n    \"GC\",\n    \"CL\"\n  ]\n}");
    EXPECT_EQ(test::UnreadableCopiesOf(Path()), List{damaged});
    for (const auto& copy : fs::directory_iterator(data_.DataFolder())) {
      // Clears the copies so that the next round finds only its own. The dot at the end of the
      // prefix spares favorites.json itself.
      if (copy.path().filename().string().starts_with("favorites.json.")) fs::remove(copy);
    }
  }
}

TEST_F(FavoritesStoreTest, AFailedReadStopsTheChangeAndLeavesTheFile) {
  const std::string stored = R"({"favorites": ["NQ", "ES"], "watchlist": ["CL"]})";
  WriteFile(stored);
  {
    // Lasts until the end of the block, so FileText can read the file again below.
    const InjectedFileFault fault(FileOperation::Read, Path(), EIO);
    EXPECT_EQ(Symbols(Store().Favorites()),
              (List{"ES", "NQ", "GC", "CL"}));  // plain reads fall back
    EXPECT_THROW(Store().AddFavorite(*Instruments::Get("MGC")), FileError);
    EXPECT_THROW(Store().RemoveFavorite("ES"), FileError);
    // ES is not in this watch list, yet the call throws: the failed read is reported before the
    // symbol is looked up. Going on from the defaults would overwrite lists that are still intact
    // on disk.
    EXPECT_THROW(Store().RemoveFromWatchlist("ES"), FileError);
  }
  {
    const InjectedFileFault denied(FileOperation::Read, Path(), EACCES);
    EXPECT_THROW(Store().Favorites(), FileError);  // a file the user may not read is no default
  }
  EXPECT_EQ(FileText(), stored);
  EXPECT_FALSE(fs::exists(Path() + ".bak-original"));
  EXPECT_TRUE(test::UnreadableCopiesOf(Path()).empty());
}

TEST_F(FavoritesStoreTest, AFailedWriteReachesTheCallerAndLeavesTheFile) {
  const std::string stored = R"({"favorites": ["NQ"]})";
  WriteFile(stored);
  // Only writes fail here, so FileText still reads the file while the fault is active.
  const InjectedFileFault fault(FileOperation::Write, Path(), ENOSPC);
  EXPECT_THROW(Store().AddFavorite(*Instruments::Get("CL")), FileError);
  EXPECT_EQ(FileText(), stored);
}

}  // namespace
}  // namespace vc::core
