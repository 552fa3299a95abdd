/*
 * Feeds single fills to a TradeJournal and checks the trades it books, the open position it keeps
 * for a key, and what ends up in its file. Fills mostly go in through Record, which hands back the
 * trades that this one fill closed. The results are then read from the journal itself, from the
 * parsed file text, or from a second journal opened on the same path. Journals built with
 * std::nullopt serve the tests that look at memory only.
 */
#include <filesystem>
#include <limits>

#include "core/journal/JournalFixture.h"
#include "core/journal/TradeJournalFile.h"

namespace vc::core::test {
namespace {

// Symbol, account and real flag, in that order. The empty account is the one that fills without an
// Account are booked under.
const JournalPositionKey kPaperEs{"ES", "", false};

// Counts the journal's Changed signals.
class ChangedCount {
 public:
  explicit ChangedCount(TradeJournal& journal) {
    // The lambda holds this and the connection has no context object, so it lasts as long as the
    // journal. No Changed signal may arrive once the counter is gone.
    QObject::connect(&journal, &TradeJournal::Changed, [this] { ++count_; });
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

class TradeJournalTest : public JournalFixture {};

TEST_F(TradeJournalTest, AReversalBooksTheWholePositionAndOpensTheRestAtTheFill) {
  TradeJournal journal(std::nullopt);
  ChangedCount changed(journal);
  EXPECT_TRUE(Record(journal, {.Quantity = 2, .Price = 100, .Time = 1000}).empty());
  // Opening a position books no trade, so the signal stays silent; it is raised once below, when a
  // trade is booked.
  EXPECT_EQ(changed.count(), 0);

  // Selling 3 against 2 long splits the fill: 2 close the long and the remaining 1 opens a short.
  const std::vector<ClosedTrade> closed =
      Record(journal, {.IsBuy = false, .Quantity = 3, .Price = 105, .Time = 1060});
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0], (ClosedTrade{.Symbol = "ES",
                                    .TradedSymbol = "ES",
                                    .IsBuy = true,
                                    .Quantity = 2,
                                    .EntryTime = 1000,
                                    .EntryPrice = 100,
                                    .ExitTime = 1060,
                                    .ExitPrice = 105,
                                    .TickSize = 0.25,
                                    .PointValue = 50}));
  EXPECT_EQ(journal.Trades(), closed);
  EXPECT_EQ(changed.count(), 1);
  // The remainder is a new position: it takes the price and time of the reversing fill, not the
  // old average of 100.
  const OpenPosition rest = *journal.PositionOf(kPaperEs);
  EXPECT_EQ(rest.Quantity, -1);
  EXPECT_EQ(rest.AveragePrice, 105);
  EXPECT_EQ(rest.EntryTime, 1060);
}

TEST_F(TradeJournalTest, APartialCloseBooksAtTheAverageAndKeepsTheRest) {
  TradeJournal journal(std::nullopt);
  Record(journal, {.Price = 100, .Time = 1000});
  Record(journal, {.Price = 102, .Time = 1010});
  // Two single buys at 100 and 102 average (100 + 102) / 2 = 101. The sale of one is booked
  // against that average, not against the first or the last buy.
  const std::vector<ClosedTrade> closed =
      Record(journal, {.IsBuy = false, .Price = 103, .Time = 1020});
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].Quantity, 1);
  EXPECT_EQ(closed[0].EntryPrice, 101);
  EXPECT_EQ(closed[0].EntryTime, 1000);
  // A partial close lowers the quantity only; the average and the time of the first buy stay for
  // the next close.
  const OpenPosition rest = *journal.PositionOf(kPaperEs);
  EXPECT_EQ(rest.Quantity, 1);
  EXPECT_EQ(rest.AveragePrice, 101);
  EXPECT_EQ(rest.EntryTime, 1000);
}

TEST_F(TradeJournalTest, AFlatPositionStaysInMemoryButNotInTheFile) {
  TradeJournal journal(Path());
  Record(journal, {.Price = 100, .Time = 1000});
  Record(journal, {.IsBuy = false, .Price = 101, .Time = 1010});
  // The key still resolves after the close, with quantity and average set to 0, while the saved
  // file lists no position for it.
  const OpenPosition flat = *journal.PositionOf(kPaperEs);
  EXPECT_EQ(flat.Quantity, 0);
  EXPECT_EQ(flat.AveragePrice, 0);
  EXPECT_TRUE(TradeJournalFile::Parse(FileText()).Positions.Entries().empty());

  // Opening from flat must not reuse anything of the closed position: entry price and time come
  // from this fill.
  Record(journal, {.IsBuy = false, .Price = 99, .Time = 2000});
  const OpenPosition reopened = *journal.PositionOf(kPaperEs);
  EXPECT_EQ(reopened.Quantity, -1);
  EXPECT_EQ(reopened.AveragePrice, 99);
  EXPECT_EQ(reopened.EntryTime, 2000);
}

TEST_F(TradeJournalTest, ARealFillSeenBeforeChangesNothingAndEmptyIdsNeverRepeat) {
  TradeJournal journal(Path());
  ChangedCount changed(journal);
  Record(journal, {.ExecId = "X1", .IsReal = true});
  // With the file deleted, a save caused by the repeated fill would show up as a new file.
  std::filesystem::remove(Path());
  // The repeat has the opposite side on purpose: if it counted, it would close the long and return
  // a trade.
  EXPECT_TRUE(Record(journal, {.IsBuy = false, .ExecId = "X1", .IsReal = true}).empty());
  EXPECT_FALSE(std::filesystem::exists(Path())) << "a repeat saves nothing";
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(journal.PositionOf({"ES", "", true})->Quantity, 1);

  // Three fills with an empty id all count: the sale closes the long from X1, the buy opens again,
  // and the last sale closes that. This makes two trades and two signals.
  Record(journal, {.IsBuy = false, .ExecId = "", .IsReal = true});
  EXPECT_EQ(Record(journal, {.ExecId = "", .IsReal = true}).size(), 0u);
  EXPECT_EQ(Record(journal, {.IsBuy = false, .ExecId = "", .IsReal = true}).size(), 1u);
  EXPECT_EQ(journal.Trades().size(), 2u);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(journal.ExecutionIds(), std::deque<std::string>{"X1"});
}

TEST_F(TradeJournalTest, OnlyTheLast5000RealIdsAreRemembered) {
  TradeJournal journal(std::nullopt);
  // The loop runs 5001 times, E0 to E5000, one more than the journal remembers, so the oldest id
  // E0 drops out.
  for (int i = 0; i <= 5000; ++i) {
    Record(journal, {.ExecId = "E" + std::to_string(i), .IsReal = true});
  }
  EXPECT_EQ(journal.ExecutionIds().size(), TradeJournal::MaxStoredExecutions);
  EXPECT_EQ(journal.ExecutionIds().front(), "E1");
  // The position stands at 5001 here. E0 is unknown again and raises it to 5002, while E5000 is
  // still remembered and changes nothing.
  Record(journal, {.ExecId = "E0", .IsReal = true});
  EXPECT_EQ(journal.PositionOf({"ES", "", true})->Quantity, 5002) << "the forgotten id counts";
  Record(journal, {.ExecId = "E5000", .IsReal = true});
  EXPECT_EQ(journal.PositionOf({"ES", "", true})->Quantity, 5002);
}

TEST_F(TradeJournalTest, PaperSessionsNumberingTheirFillsAfreshAreAllRecorded) {
  // Each run of the paper session starts again at SIM-1.
  for (int session = 0; session < 2; ++session) {
    // A new journal on the same path reads what the previous pass saved. If paper ids were
    // remembered, the second SIM-1 and SIM-2 would be taken for repeats.
    TradeJournal journal(Path());
    Record(journal, {.Price = 100, .Time = 1000.0 + session, .ExecId = "SIM-1"});
    EXPECT_EQ(Record(journal, {.IsBuy = false, .Price = 101, .ExecId = "SIM-2"}).size(), 1u);
  }
  const TradeJournal reread(Path());
  EXPECT_EQ(reread.Trades().size(), 2u);
  EXPECT_TRUE(reread.ExecutionIds().empty());
}

TEST_F(TradeJournalTest, AFillWithoutQuantityOrWithAPriceOrTimeThatIsNotFiniteIsRefused) {
  TradeJournal journal(Path());
  const double inf = std::numeric_limits<double>::infinity();
  // Each fill breaks one field and leaves the others at their defaults, so a refusal can only come
  // from that field.
  for (const Fill& fill :
       {Fill{.Quantity = 0}, Fill{.Quantity = -1},
        Fill{.Price = std::numeric_limits<double>::quiet_NaN()}, Fill{.Time = inf}}) {
    EXPECT_TRUE(Record(journal, fill).empty());
  }
  EXPECT_FALSE(journal.PositionOf(kPaperEs).has_value());
  EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(TradeJournalTest, ATickSizeOrPointValueThatIsNotFiniteIsRecordedAsZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TradeJournal journal(Path());
  // The two flags are the real flag, then the buy flag: this call opens a paper long and the next
  // one closes it.
  journal.RecordFill("ES", "ES", nan, 50, false, true, 1, 100, 1000, "", "");
  const std::vector<ClosedTrade> closed =
      journal.RecordFill("ES", "ES", 0.25, nan, false, false, 1, 101, 1060, "", "");
  ASSERT_EQ(closed.size(), 1u) << "the opening fill still counts";
  // The booked point value follows the closing fill, since the opening one gave 50. With 0, a gain
  // of one point is worth 0 dollars instead of NaN.
  EXPECT_EQ(closed[0].PointValue, 0);
  EXPECT_EQ(closed[0].Dollars(), 0);
  // NaN never equals itself, so this comparison also shows that none is left in the trade.
  EXPECT_EQ(TradeJournal(Path()).Trades(), closed) << "the file stays readable";
}

TEST_F(TradeJournalTest, AStalePositionIsForgottenOnlyAfterTheBrokerWasFlatFor30Seconds) {
  const JournalPositionKey key{"ES", "Rithmic", true};
  TradeJournal journal(Path());
  Record(journal, {.Time = 1000, .IsReal = true, .Account = "Rithmic"});
  // A position of this age is too young and is not even marked; otherwise the call at 1600 would
  // already forget it.
  EXPECT_FALSE(journal.ForgetStaleOpenPosition(true, "ES", 1100, "Rithmic")) << "100 s old";
  EXPECT_FALSE(journal.ForgetStaleOpenPosition(true, "ES", 1600, "Rithmic")) << "marks";
  EXPECT_FALSE(journal.ForgetStaleOpenPosition(true, "ES", 1620, "Rithmic"));
  // A fill on the key clears the mark; the next call marks again.
  Record(journal, {.Time = 1625, .IsReal = true, .Account = "Rithmic"});
  // Marks at 1630 although the last fill is 5 s old, so the age counts from the first entry. At
  // 1659 only 29 s have passed, and at 1660 the full 30.
  EXPECT_FALSE(journal.ForgetStaleOpenPosition(true, "ES", 1630, "Rithmic"));
  EXPECT_FALSE(journal.ForgetStaleOpenPosition(true, "ES", 1659, "Rithmic"));
  EXPECT_TRUE(TradeJournalFile::Parse(FileText()).Positions.Find(key) != nullptr);
  EXPECT_TRUE(journal.ForgetStaleOpenPosition(true, "ES", 1660, "Rithmic"));
  EXPECT_FALSE(journal.PositionOf(key).has_value());
  EXPECT_EQ(TradeJournalFile::Parse(FileText()).Positions.Find(key), nullptr);
  // Nothing is left under the key, so there is nothing to report as forgotten.
  EXPECT_FALSE(journal.ForgetStaleOpenPosition(true, "ES", 2000, "Rithmic"));
}

TEST_F(TradeJournalTest, ForgettingPaperPositionsKeepsTheRealOnes) {
  TradeJournal journal(Path());
  Record(journal, {});
  Record(journal, {.Account = "SIMULADO", .Symbol = "NQ"});
  Record(journal, {.IsReal = true});
  // The flag picks the paper side as a whole, whatever the account or symbol.
  journal.ForgetOpenPositions(false);
  EXPECT_FALSE(journal.PositionOf(kPaperEs).has_value());
  EXPECT_FALSE(journal.PositionOf({"NQ", "SIMULADO", false}).has_value());
  EXPECT_EQ(journal.PositionOf({"ES", "", true})->Quantity, 1);
  const TradeJournal reread(Path());
  ASSERT_EQ(reread.PositionOf({"ES", "", true})->Quantity, 1);
  EXPECT_FALSE(reread.PositionOf(kPaperEs).has_value());
}

}  // namespace
}  // namespace vc::core::test
