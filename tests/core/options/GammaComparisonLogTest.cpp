/*
 * Exercises the CSV log that sets the program's own gamma levels beside Ruvuro's, and the
 * statistics drawn from it. Fixture tests push comparisons through Record, then check the raw file
 * text or the rows that ReadAll parses back. A row set is keyed by symbol, expiry and snapshot
 * second, and the file itself carries those keys across log objects. Summarize is tested
 * separately on samples built in memory, with no file involved.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/options/GammaComparisonLog.h"
#include "core/options/GammaComparisons.h"
#include "core/util/AtomicFile.h"
#include "support/LogFileReader.h"

namespace vc::core {

// GoogleTest finds these printers by argument-dependent lookup, so they must stay in vc::core
// beside the types and outside the unnamed namespace below.
void PrintTo(const GammaComparisonSample& sample, std::ostream* out) { *out << ToString(sample); }
void PrintTo(const GammaComparisonSummary& summary, std::ostream* out) {
  *out << ToString(summary);
}

namespace {

using namespace std::chrono;

constexpr CalendarDate kExpiry = year(2026) / November / 20;
const double kSnapshot = 1'793'629'800;  // 2026-11-02T14:30:00Z
// Tests compare the file byte for byte, so the CRLF endings here are part of the expected format.
const std::string kHeader = "snapshot_utc,symbol,expiry,level,own,ruvuro,tolerance\r\n";
const std::string kPivotRow = "2026-11-02T14:30:00,SPX,2026-11-20,Pivote (HVL),6795.5,6790,5\r\n";

// Passing nullopt gives an expiry without a snapshot time, which makes the log fall back on the
// comparison time.
RuvuroExpiry Expiry(std::optional<double> snapshot_at = kSnapshot) {
  return {.Expiry = kExpiry, .DaysToExpiry = 18, .ZeroGamma = 6790, .SnapshotAt = snapshot_at};
}

const std::vector<GammaLevelComparison> kPivot = {{"Pivote (HVL)", 6795.5, 6790}};

class GammaComparisonLogTest : public ::testing::Test {
 protected:
  std::string Content() const { return test::ReadFileText(path_); }

  // Declaration order matters: path_ is built from dir_, and log_ from path_. The data subfolder
  // does not exist at first, so the first Record has to create it.
  QTemporaryDir dir_;
  const std::string path_ = dir_.filePath("data/gamma-comparison.csv").toStdString();
  GammaComparisonLog log_{path_};
};

TEST_F(GammaComparisonLogTest, WritesTheHeaderOnceAndEachSnapshotOnce) {
  // The comparison runs 60 s after the snapshot, yet the row shows 14:30:00: the snapshot's own
  // time is what gets written.
  log_.Record(UnderlyingIndex::Sp500(), Expiry(), kPivot, kSnapshot + 60);
  EXPECT_EQ(Content(), kHeader + kPivotRow);

  log_.Record(UnderlyingIndex::Sp500(), Expiry(), kPivot, kSnapshot + 120);
  // A second object on the same path has seen no earlier call, so it can only know the key is
  // taken from the file.
  GammaComparisonLog restarted(path_);
  restarted.Record(UnderlyingIndex::Sp500(), Expiry(), kPivot, kSnapshot + 180);
  EXPECT_EQ(Content(), kHeader + kPivotRow);

  // Same expiry and snapshot but another symbol makes a new key. 21000.256 is written with two
  // decimals as 21000.26, and the tolerance is 25 for NDX against 5 for SPX.
  restarted.Record(UnderlyingIndex::Nasdaq100(), Expiry(), {{"Pivote (HVL)", 21000.256, -3}},
                   kSnapshot);
  EXPECT_EQ(Content(), kHeader + kPivotRow +
                           "2026-11-02T14:30:00,NDX,2026-11-20,Pivote (HVL),21000.26,-3,25\r\n");
}

TEST_F(GammaComparisonLogTest, WithoutSnapshotTimeTheComparisonSecondIsTheKey) {
  const RuvuroExpiry undated = Expiry(std::nullopt);
  // Three calls leave two rows, because the key holds whole seconds: +0.2 and +0.9 share 14:30:00,
  // while +1.1 becomes 14:30:01.
  log_.Record(UnderlyingIndex::Sp500(), undated, kPivot, kSnapshot + 0.2);
  log_.Record(UnderlyingIndex::Sp500(), undated, kPivot, kSnapshot + 0.9);
  log_.Record(UnderlyingIndex::Sp500(), undated, kPivot, kSnapshot + 1.1);
  EXPECT_EQ(Content(), kHeader + kPivotRow +
                           "2026-11-02T14:30:01,SPX,2026-11-20,Pivote (HVL),6795.5,6790,5\r\n");
}

TEST_F(GammaComparisonLogTest, OnlyLevelsWithBothValuesGetRows) {
  GammaLevels own;
  own.ZeroGamma = 6795.5;
  own.PutWall = 5900;
  // No Ruvuro counterpart is set for this level, so it is the mirror case of the call wall below
  // and gives no row either.
  own.AbsoluteGamma = 6000;
  RuvuroExpiry expiry = Expiry();
  expiry.CallWall = 6100;  // no own call wall
  expiry.PutWall = 5905.25;
  log_.Record(UnderlyingIndex::Sp500(), expiry, GammaComparisons::Compare(own, expiry), kSnapshot);
  EXPECT_EQ(Content(),
            kHeader + kPivotRow +
                "2026-11-02T14:30:00,SPX,2026-11-20,Muro de puts (P1),5900,5905.25,5\r\n");

  // Nothing to write keeps the file as it is, and the key stays taken.
  const RuvuroExpiry later = Expiry(kSnapshot + 60);
  log_.Record(UnderlyingIndex::Sp500(), later, {{"Pivote (HVL)", std::nullopt, 6790}}, kSnapshot);
  log_.Record(UnderlyingIndex::Sp500(), later, kPivot, kSnapshot);
  // 14:31:00 is kSnapshot + 60, the stamp either of the two calls would have written.
  EXPECT_EQ(test::CountLinesWith(test::ReadLogLines(path_), "14:31:00"), 0);
}

TEST_F(GammaComparisonLogTest, AFolderThatCannotBeMadeCostsOnlyTheRows) {
  // A plain file takes the name the log needs for its folder, so creating that folder must fail.
  // The second call checks that a repeat after the failure does not throw either.
  const std::string blocker = dir_.filePath("file").toStdString();
  WriteFileAtomically(blocker, "x");
  GammaComparisonLog blocked(blocker + "/gamma-comparison.csv");
  EXPECT_NO_THROW(blocked.Record(UnderlyingIndex::Sp500(), Expiry(), kPivot, kSnapshot));
  EXPECT_NO_THROW(blocked.Record(UnderlyingIndex::Sp500(), Expiry(), kPivot, kSnapshot));
  EXPECT_EQ(test::ReadFileText(blocker), "x");
}

TEST_F(GammaComparisonLogTest, TwoThreadsRecordingOneSnapshotWriteItOnce) {
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    // A new second per round means a new key, so the threads compete for a fresh row 20 times;
    // round 0 also competes for creating the file and its header.
    const RuvuroExpiry expiry = Expiry(kSnapshot + round);
    std::atomic<int> ready = 0;
    // The counter acts as a starting gate: neither thread goes on until both have arrived, which
    // makes their Record calls overlap as far as possible.
    const auto record = [&] {
      ++ready;
      while (ready.load() < 2) std::this_thread::yield();
      log_.Record(UnderlyingIndex::Sp500(), expiry, kPivot, kSnapshot);
    };
    std::thread first(record);
    std::thread second(record);
    first.join();
    second.join();
  }
  const std::vector<GammaComparisonSample> samples = log_.ReadAll();
  // A row written twice would push the count above 20, and a lost one would leave it below.
  EXPECT_EQ(samples.size(), static_cast<size_t>(kRounds));
  EXPECT_EQ(test::CountLinesWith(test::ReadLogLines(path_), "snapshot_utc"), 1);
}

TEST_F(GammaComparisonLogTest, ReadAllSkipsTheFirstLineAndMalformedOnes) {
  EXPECT_TRUE(log_.ReadAll().empty());  // no file yet

  // Record has not run in this test, so nothing has created the folder yet.
  QDir().mkpath(dir_.filePath("data"));
  WriteFileAtomically(path_,
                      "2026-11-02T14:30:00,SPX,2026-11-20,Pivote (HVL),1,2,5\r\n"  // lost
                      "2026-11-02T14:30:00,SPX,2026-11-20,Pivote (HVL),6795.5,6790,5\r\n"
                      "2026-11-02T14:30:00,SPX,2026-11-20,Pivote (HVL),1,2,5,extra\r\n"
                      "2026-11-02T14:30:00,SPX,2026-11-20,Muro de puts (P1),,5900, 5 \r\n"
                      "ayer,SPX,2026-11-20,Pivote (HVL),1,2,5\r\n"
                      "2026-11-02T14:30:00,SPX,2026-11-31,Pivote (HVL),1,2,5\r\n"
                      "2026-11-02T14:30:00,SPX,2026-11-20,Pivote (HVL),1,2,cinco\r\n"
                      "2026-11-03T09:00:00+01:00,NDX,2026-11-20,Abs Gamma (Ab1),1e3,-2.5,25");
  // Three of the eight lines survive. An empty own value is read as nullopt and the spaces around
  // 5 are ignored, but an eighth field, a bad date such as November 31 or a non-numeric tolerance
  // drops the line. 09:00 at +01:00 is 08:00 UTC, 17.5 h after kSnapshot, hence 63,000 s. The last
  // line counts without a line ending.
  const std::vector<GammaComparisonSample> expected = {
      {kSnapshot, "SPX", kExpiry, "Pivote (HVL)", 6795.5, 6790, 5},
      {kSnapshot, "SPX", kExpiry, "Muro de puts (P1)", std::nullopt, 5900, 5},
      {kSnapshot + 63'000, "NDX", kExpiry, "Abs Gamma (Ab1)", 1000, -2.5, 25},
  };
  EXPECT_EQ(log_.ReadAll(), expected);
  EXPECT_EQ(expected[1].Difference(), std::nullopt);
}

// The own value is fixed at 100 and Ruvuro's is shifted, so the argument sets the gap between them
// directly.
GammaComparisonSample Sample(std::string label, double difference, double tolerance = 5) {
  return {kSnapshot, "SPX", kExpiry, std::move(label), 100, 100 + difference, tolerance};
}

TEST(GammaComparisonSummaryTest, StatisticsPerLevelInLabelOrder) {
  // The last sample has no own value, so its label gets no summary: four labels go in and three
  // come out.
  const std::vector<GammaComparisonSample> samples = {
      Sample("Abs Gamma (Ab1)", 0.005),
      Sample("Pivote (HVL)", -1),
      Sample("Abs Gamma (Ab1)", -5),
      Sample("Pivote (HVL)", 2),
      Sample("Abs Gamma (Ab1)", 5.02),
      Sample("Pivote (HVL)", 10),
      Sample("Pivote (HVL)", 3),
      Sample("Otro", 1),
      {kSnapshot, "SPX", kExpiry, "Muro de calls (C1)", std::nullopt, 1, 5},
  };
  const std::vector<GammaComparisonSummary> summaries = GammaComparisonLog::Summarize(samples);
  ASSERT_EQ(summaries.size(), 3u);
  // The order is not alphabetical: the label outside the known levels comes first, and the pivot
  // precedes Abs Gamma.
  EXPECT_EQ(summaries[0].Label, "Otro");
  // Gaps count by size: 1, 2, 3 and 10 give a mean of 16 / 4 = 4, a median of (2 + 3) / 2 = 2.5
  // and a maximum of 10. Three of them lie within the tolerance of 5.
  EXPECT_EQ(summaries[1], (GammaComparisonSummary{"Pivote (HVL)", 4, 0, 3, 4, 2.5, 10}));
  EXPECT_EQ(summaries[2].Label, "Abs Gamma (Ab1)");
  EXPECT_EQ(summaries[2].Samples, 3);
  // A gap of 0.005 counts as identical. The limit is inclusive, so 0.005 and 5 are within
  // tolerance and 5.02 is not.
  EXPECT_EQ(summaries[2].Identical, 1);
  EXPECT_EQ(summaries[2].WithinTolerance, 2);
}

// Two threads race for the first call and must get the same object. Only raw pointers are kept, so
// reading Path() afterwards relies on the log staying alive once the returned owners are gone. The
// start of the path depends on the machine, so just its end is compared.
TEST(GammaComparisonLogDefaultTest, OneLogInTheDataFolderWhoeverAsksFirst) {
  std::atomic<GammaComparisonLog*> seen[2] = {nullptr, nullptr};
  std::thread first([&] { seen[0] = GammaComparisonLog::Default().get(); });
  std::thread second([&] { seen[1] = GammaComparisonLog::Default().get(); });
  first.join();
  second.join();
  EXPECT_EQ(seen[0].load(), seen[1].load());
  EXPECT_TRUE(seen[0].load()->Path().ends_with("/VelmorinCharts/gamma-comparison.csv"));
}

}  // namespace
}  // namespace vc::core
