/*
 * Drives the trade journal against a real file in a temporary folder and checks what it reads,
 * what it writes and what it does when either fails. A test typically seeds the file, constructs a
 * TradeJournal, which loads it, and records fills, which saves it; the outcome is then read as raw
 * text or by parsing the file again. Injected faults make reads or writes fail for as long as the
 * fault object lives, and the captured log shows what was reported.
 */
#include <cerrno>
#include <filesystem>

#include "core/journal/JournalFixture.h"
#include "core/journal/TradeJournalFile.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/FileFaults.h"
#include "support/CapturedLog.h"
#include "support/UnreadableCopies.h"

namespace vc::core::test {
namespace {

// A trade object of the file, with its members in written order.
std::string TradeText(const std::string& exit_price_member,
                      const std::string& account_member = R"(, "account": "")") {
  // Arguments are spliced in with their own leading comma, so an empty one leaves the member out.
  // A trade without an exit price is how a test gets an unreadable one.
  return R"({"symbol": "ES", "traded_symbol": "ES", "is_buy": true, "quantity": 1,
    "entry_time": 1000, "entry_price": 100, "exit_time": 1060)" +
         exit_price_member + R"(, "tick_size": 0.25, "point_value": 50, "is_real": false)" +
         account_member + "}";
}

class TradeJournalFileTest : public JournalFixture {
 protected:
  vc::test::CapturedLog log_;
};

TEST_F(TradeJournalFileTest, AFileThatIsWrittenBackIsByteForByteTheSame) {
  // Keys in written order, whole numbers without a point, non-ASCII and HTML-sensitive characters
  // escaped, positions in the order they were first seen.
  const std::string text = R"({
  "trades": [
    {
      "symbol": "ES",
      "traded_symbol": "MES",
      "is_buy": false,
      "quantity": 2,
      "entry_time": 1700000000.125,
      "entry_price": 5000.25,
      "exit_time": 1700000060,
      "exit_price": 4999,
      "tick_size": 0.25,
      "point_value": 5,
      "is_real": true,
      "account": "Cuenta \u00F1 \u003Cdemo\u003E"
    }
  ],
  "executions": [
    "X1",
    "X2"
  ],
  "positions": {
    "1|NQ|Rithmic": [
      -3,
      18000.5,
      1700000100
    ],
    "1|ES": [
      1,
      5000,
      1700000200
    ]
  }
})";
  WriteFile(text);
  TradeJournal journal(Path());
  ASSERT_EQ(journal.Trades().size(), 1u);
  EXPECT_EQ(journal.Trades()[0].Account, "Cuenta ñ <demo>");
  EXPECT_EQ(journal.Trades()[0].Dollars(), 1.25 * 5 * 2);
  // Both stored positions are real ones, marked by the leading 1, so forgetting the paper ones
  // changes nothing yet still saves.
  journal.ForgetOpenPositions(false);  // there are none: the save writes what was read
  EXPECT_EQ(FileText(), text);
  EXPECT_EQ(ReadFileIfExists(BackupOriginalPath(Path())), text);
}

TEST_F(TradeJournalFileTest, OneUnreadableTradeEmptiesTheJournalAndTheFileIsKeptAside) {
  // Two readable trades come before the one without an exit price; they, the execution and the
  // position are all given up with it, not loaded in part.
  const std::string text = R"({"trades": [)" + TradeText(R"(, "exit_price": 101)") + ", " +
                           TradeText(R"(, "exit_price": 102)") + ", " + TradeText("") +
                           R"(], "executions": ["X1"], "positions": {"1|ES": [1, 100, 5]}})";
  WriteFile(text);
  TradeJournal journal(Path());
  EXPECT_TRUE(journal.Trades().empty());
  EXPECT_TRUE(journal.ExecutionIds().empty());
  EXPECT_FALSE(journal.PositionOf({"ES", "", true}).has_value());
  EXPECT_EQ(FileText(), text) << "loading writes nothing";

  Record(journal, {.Price = 100});
  EXPECT_EQ(vc::test::UnreadableCopiesOf(Path()), std::vector<std::string>{text});
  EXPECT_EQ(log_.Count("ERROR"), 2) << "the failed read, then the copy kept aside";
  EXPECT_GE(log_.Count(Path()), 2);
  // The new file starts from the empty journal: it holds the position just opened and nothing of
  // the old content.
  EXPECT_EQ(TradeJournalFile::Parse(FileText()).Positions.Entries().size(), 1u);
  Record(journal, {.IsBuy = false, .Price = 101});
  EXPECT_EQ(vc::test::UnreadableCopiesOf(Path()).size(), 1u) << "kept once";
  EXPECT_EQ(TradeJournal(Path()).Trades().size(), 1u);
}

TEST_F(TradeJournalFileTest, AFileThatCannotBeReadIsNotWrittenOverUntilACopyIsKept) {
  const std::string text = R"({"trades": [)" + TradeText(R"(, "exit_price": 101)") + "]}";
  WriteFile(text);
  // Optional, so that the journal can be built under the fault and live on after it.
  std::optional<TradeJournal> journal;
  {
    const InjectedFileFault unreadable(FileOperation::Read, Path(), EIO);
    journal.emplace(Path());
    // The journal could not learn what the file holds, so saving now would destroy it; the fill
    // stays in memory only.
    Record(*journal, {.Price = 100});
    EXPECT_EQ(FileText(), text);
    EXPECT_TRUE(vc::test::UnreadableCopiesOf(Path()).empty());
    EXPECT_EQ(journal->PositionOf({"ES", "", false})->Quantity, 1) << "kept in memory";
  }
  // Reading works again: the old text is copied aside, and the file is written with both fills, 1
  // + 1 = 2.
  Record(*journal, {.Price = 100});
  EXPECT_EQ(vc::test::UnreadableCopiesOf(Path()), std::vector<std::string>{text});
  EXPECT_EQ(TradeJournal(Path()).PositionOf({"ES", "", false})->Quantity, 2);
}

// A null account, a missing one and an unknown member are accepted, and so is a file without
// executions or positions.
TEST_F(TradeJournalFileTest, AMissingOrNullAccountReadsAsEmpty) {
  WriteFile(R"({"trades": [)" + TradeText(R"(, "exit_price": 101)", "") + ", " +
            TradeText(R"(, "exit_price": 101)", R"(, "account": null, "unknown": [1])") + "]}");
  const TradeJournal journal(Path());
  ASSERT_EQ(journal.Trades().size(), 2u);
  EXPECT_EQ(journal.Trades()[0].Account, "");
  EXPECT_EQ(journal.Trades()[0].AccountName(), "Simulado");
  EXPECT_EQ(journal.Trades()[1].Account, "");
}

// The part before the first bar is the real flag, where 1 means real and 0, 2 and true mean paper.
// The account is all that follows the second bar, so "Rith|mic" keeps its own. A name without a
// bar, or a value that is not three numbers, is skipped while the other positions still load.
TEST_F(TradeJournalFileTest, PositionNamesGiveTheRealFlagSymbolAndAccount) {
  WriteFile(R"({"positions": {
    "1|ES": [1, 100, 10], "2|ES": [2, 101, 11], "true|ES": [3, 102, 12], "ES": [4, 103, 13],
    "0|NQ|Rith|mic": [-5, 104, 14], "1|CL": [1, 2], "1|GC": "x"}})");
  const TradeJournal journal(Path());
  EXPECT_EQ(journal.PositionOf({"ES", "", true})->Quantity, 1);
  // "2" and "true" both mean a paper position; the later one replaces the earlier.
  EXPECT_EQ(journal.PositionOf({"ES", "", false})->Quantity, 3);
  EXPECT_EQ(journal.PositionOf({"NQ", "Rith|mic", false})->Quantity, -5);
  EXPECT_FALSE(journal.PositionOf({"CL", "", true}).has_value());
  EXPECT_FALSE(journal.PositionOf({"GC", "", true}).has_value());
  EXPECT_FALSE(TradeJournalFile::ParsePositionName("ES").has_value());
}

TEST_F(TradeJournalFileTest, TheOldestOf20001TradesIsDroppedInMemoryAndInTheFile) {
  TradeJournalContent content;
  for (int i = 0; i < 20'000; ++i) {
    content.Trades.push_back({.Symbol = "ES",
                              .TradedSymbol = "ES",
                              .IsBuy = true,
                              .Quantity = 1,
                              .EntryTime = static_cast<double>(i),
                              .EntryPrice = 100,
                              .ExitTime = i + 1.0,
                              .ExitPrice = 101,
                              .TickSize = 0.25,
                              .PointValue = 50});
  }
  // An open long, so that a single sell closes it and adds trade 20,001.
  content.Positions.Set({"ES", "", false}, {1, 100, 50'000});
  WriteFile(TradeJournalFile::Write(content));
  TradeJournal journal(Path());
  ASSERT_EQ(journal.Trades().size(), 20'000u);
  Record(journal, {.IsBuy = false, .Price = 102, .Time = 60'000});
  ASSERT_EQ(journal.Trades().size(), 20'000u);
  EXPECT_EQ(journal.Trades().front().EntryTime, 1);
  EXPECT_EQ(journal.Trades().back().ExitTime, 60'000);
  const TradeJournalContent written = TradeJournalFile::Parse(FileText());
  ASSERT_EQ(written.Trades.size(), 20'000u);
  EXPECT_EQ(written.Trades.front().EntryTime, 1);
}

TEST_F(TradeJournalFileTest, AFailedSaveIsLoggedAndTheNextSaveWritesEverything) {
  TradeJournal journal(Path());
  {
    // The disk is full for both fills: no file appears, and two failed saves give one log entry.
    const InjectedFileFault full(FileOperation::Write, Path(), ENOSPC);
    Record(journal, {.ExecId = "X1", .IsReal = true});
    Record(journal, {.ExecId = "X2", .IsReal = true});
  }
  EXPECT_FALSE(std::filesystem::exists(Path()));
  EXPECT_EQ(log_.Count("No se pudo guardar el diario de operaciones"), 1) << "repeats throttled";
  EXPECT_EQ(log_.Count("ERROR"), 1);
  // The earlier fills were kept in memory, so this save carries all three, 3 x 1 = 3.
  Record(journal, {.ExecId = "X3", .IsReal = true});
  const TradeJournalContent written = TradeJournalFile::Parse(FileText());
  EXPECT_EQ(written.Executions, (std::deque<std::string>{"X1", "X2", "X3"}));
  EXPECT_EQ(written.Positions.Find({"ES", "", true})->Quantity, 3);
}

}  // namespace
}  // namespace vc::core::test
