/*
 * Exercises the alert log as its users see it: entries recorded, read back newest first and
 * announced through Changed. The tests cover the limit on its size, the order of entries, the
 * signal and recording from several threads, then the equality of single entries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/app/AlertLog.h"

namespace vc::core {
namespace {

QDateTime At(int hour, int minute) {
  return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::LocalTime);
}

TEST(AlertLogTest, KeepsTheNewestTwoHundredNewestFirst) {
  AlertLog log;
  // Records numbers 0 to 200, one more than fits, so exactly number 0 drops out.
  for (int i = 0; i < 201; ++i) log.Record("ES", "alerta " + std::to_string(i));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries.front().Message, "alerta 200");
  EXPECT_EQ(entries.back().Message, "alerta 1");
}

TEST(AlertLogTest, OrderIsOrderOfRecordingAndDuplicatesStay) {
  AlertLog log;
  log.Record("NQ", "cruce", At(10, 0));
  log.Record("NQ", "cruce", At(11, 0));
  // Recorded last with the earliest time, it must still come first: the log does not sort by time.
  log.Record("NQ", "antigua", At(9, 0));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (AlertEntry{At(9, 0), "NQ", "antigua"}));
  EXPECT_EQ(entries[1], (AlertEntry{At(11, 0), "NQ", "cruce"}));
  EXPECT_EQ(entries[2], (AlertEntry{At(10, 0), "NQ", "cruce"}));
}

TEST(AlertLogTest, RecordWithoutTimeTakesTheCurrentLocalTime) {
  AlertLog log;
  const QDateTime before = QDateTime::currentDateTime();
  log.Record("CL", "línea");
  const QDateTime after = QDateTime::currentDateTime();
  const QDateTime time = log.Entries().front().Time;
  EXPECT_EQ(time.timeSpec(), Qt::LocalTime);
  // Two readings of the clock enclose the recording, so the test needs no fixed time.
  EXPECT_LE(before, time);
  EXPECT_LE(time, after);
}

TEST(AlertLogTest, EntriesIsASnapshot) {
  AlertLog log;
  log.Record("ES", "una");
  const auto snapshot = log.Entries();
  log.Record("ES", "dos");
  EXPECT_EQ(snapshot.size(), 1u);
  EXPECT_EQ(log.Entries().size(), 2u);
}

TEST(AlertLogTest, RaisesChangedAfterEveryChangeEvenClearingAnEmptyLog) {
  AlertLog log;
  int changes = 0;
  QObject::connect(&log, &AlertLog::Changed, [&] { ++changes; });
  log.Clear();
  EXPECT_EQ(changes, 1);
  log.Record("ES", "una");
  EXPECT_EQ(changes, 2);
  log.Clear();
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(log.Entries().empty());
}

TEST(AlertLogTest, HandlerMayReadEntriesWithoutDeadlock) {
  AlertLog log;
  std::size_t seen = 0;
  // The handler runs inside Record on the same thread, so the signal must come after the log has
  // let go of its lock. Seeing 1 also shows that the entry is stored before the signal.
  QObject::connect(&log, &AlertLog::Changed, [&] { seen = log.Entries().size(); });
  log.Record("ES", "una");
  EXPECT_EQ(seen, 1u);
}

TEST(AlertLogTest, RecordsFromManyThreads) {
  AlertLog log;
  std::atomic<int> changes = 0;
  // A direct connection runs the handler in the recording thread, hence the atomic counter. A
  // queued one would wait for an event loop that this test never runs.
  QObject::connect(
      &log, &AlertLog::Changed, &log, [&] { ++changes; }, Qt::DirectConnection);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&log, t] {
      for (int i = 0; i < 100; ++i) log.Record("T" + std::to_string(t), std::to_string(i));
    });
  }
  for (auto& writer : writers) writer.join();
  // Four threads make 4 x 100 = 400 records and as many signals, while the log keeps only its
  // maximum.
  EXPECT_EQ(log.Entries().size(), AlertLog::MaxEntries);
  EXPECT_EQ(changes.load(), 400);
}

TEST(AlertEntryTest, EqualityComparesWallClockTimeSymbolAndMessage) {
  const QDateTime local(QDate(2026, 1, 5), QTime(9, 30), Qt::LocalTime);
  const QDateTime utc(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC);
  // 9:30 local and 9:30 UTC are equal here even where they are different instants; one millisecond
  // on the clock is enough to differ.
  EXPECT_EQ((AlertEntry{local, "ES", "a"}), (AlertEntry{utc, "ES", "a"}));
  EXPECT_NE((AlertEntry{local, "ES", "a"}), (AlertEntry{local, "es", "a"}));
  EXPECT_NE((AlertEntry{local, "ES", "a"}), (AlertEntry{local, "ES", "A"}));
  EXPECT_NE((AlertEntry{local, "ES", "a"}), (AlertEntry{local.addMSecs(1), "ES", "a"}));
}

}  // namespace
}  // namespace vc::core
