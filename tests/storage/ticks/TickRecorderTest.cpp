#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "core/util/AppLog.h"
#include "storage/TickRecorder.h"
#include "support/LogFileReader.h"
#include "support/StepPauses.h"

namespace vc::storage {
namespace {

using core::Tick;
using namespace std::chrono_literals;

// Counts the rows of every committed write transaction on any connection to one file opened
// after it was installed, so a test sees how the recorder split its writes.
class CommitLog {
 public:
  explicit CommitLog(std::string path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
    rows_.clear();
    totals_.clear();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Install));
  }
  ~CommitLog() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Install)); }

  static std::vector<int> Rows() {
    std::lock_guard lock(mutex_);
    return rows_;
  }

 private:
  static int Install(sqlite3* db, char**, const sqlite3_api_routines*) {
    {
      std::lock_guard lock(mutex_);
      totals_[db] = 0;  // a new connection may reuse the address of a closed one
    }
    sqlite3_commit_hook(db, &OnCommit, db);
    return SQLITE_OK;
  }
  static int OnCommit(void* context) {
    auto* db = static_cast<sqlite3*>(context);
    const char* file = sqlite3_db_filename(db, "main");
    std::lock_guard lock(mutex_);
    if (!file || path_ != file) return 0;
    // A connection serves many operations: its running total less what it had written before.
    const int total = sqlite3_total_changes(db);
    const int rows = total - std::exchange(totals_[db], total);
    if (rows > 0) rows_.push_back(rows);
    return 0;
  }

  static inline std::mutex mutex_;
  static inline std::string path_;
  static inline std::vector<int> rows_;
  static inline std::map<sqlite3*, int> totals_;
};

enum class DatabaseStep { Committing };

// Reports every commit of a connection opened after it was installed as a step a test can hold
// the committing thread at: the recorder's thread, held inside the save of one of its batches.
class CommitPauses : public test::StepPauses<DatabaseStep> {
 public:
  CommitPauses() {
    current_ = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Install));
  }
  ~CommitPauses() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Install));
    current_ = nullptr;
  }

 private:
  static int Install(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, &OnCommit, nullptr);
    return SQLITE_OK;
  }
  static int OnCommit(void*) {
    if (current_) current_->Reached(DatabaseStep::Committing);
    return 0;
  }

  static inline CommitPauses* current_ = nullptr;
};

class TickRecorderTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const {
    return QDir(dir_.path()).filePath(QString::fromUtf8(name)).toStdString();
  }
  // Polls without a time limit of its own: the test runner's time-out catches a hang.
  template <typename Condition>
  static void WaitUntil(Condition condition) {
    while (!condition()) std::this_thread::sleep_for(5ms);
  }

  QTemporaryDir dir_;
  std::string path_ =
      (std::filesystem::canonical(dir_.path().toStdString()) / "ticks.sqlite").string();
  std::shared_ptr<TickStore> store_ = std::make_shared<TickStore>(path_);
};

std::vector<Tick> Numbered(int count, double time = 1'700'000'000) {
  std::vector<Tick> ticks;
  for (int i = 0; i < count; ++i) ticks.push_back(Tick{time, static_cast<double>(i + 1), 1});
  return ticks;
}

TEST_F(TickRecorderTest, QueuedTicksAreWrittenInBatchesOf5000InArrivalOrder) {
  CommitLog commits(path_);
  store_ = std::make_shared<TickStore>(path_);  // its connections open with the log installed
  TickRecorder recorder(store_, "ES");
  const std::vector<Tick> ticks = Numbered(12000);  // one time: only arrival orders them
  for (const Tick& tick : ticks) recorder.Enqueue(tick);
  EXPECT_TRUE(CommitLog::Rows().empty());
  recorder.Release();
  WaitUntil([] { return CommitLog::Rows().size() == 3; });
  recorder.Dispose();  // the hook runs just before each commit ends
  EXPECT_EQ(CommitLog::Rows(), (std::vector<int>{5000, 5000, 2000}));
  EXPECT_EQ(store_->Load("ES", 0, 2e9), ticks);
}

TEST_F(TickRecorderTest, DisposedWhileGatedStillWritesWhatItQueued) {
  const std::vector<Tick> ticks = Numbered(7);
  {
    TickRecorder recorder(store_, "ES");
    for (const Tick& tick : ticks) recorder.Enqueue(tick);
  }
  EXPECT_EQ(store_->Load("ES", 0, 2e9), ticks);
}

// A feed goes on posting while the recorder stops: the last flush writes what was queued when
// the stop came and ends, and what came later is refused, counted and logged once.
TEST_F(TickRecorderTest, TradesArrivingAfterTheStopAreRefusedAndLoggedOnce) {
  const std::string log_file = core::AppLog::Configure(PathOf("logs"));
  CommitPauses pauses;
  store_ = std::make_shared<TickStore>(path_);  // its connections open with the hook installed
  const std::vector<Tick> queued = Numbered(10);
  {
    TickRecorder recorder(store_, "ES", std::chrono::minutes(5));
    for (const Tick& tick : queued) recorder.Enqueue(tick);
    pauses.PauseAt(DatabaseStep::Committing);
    std::thread stopper([&] { recorder.Dispose(); });
    // Still gated: the first commit belongs to the last flush, which the stop started.
    ASSERT_TRUE(pauses.WaitUntilHeld(DatabaseStep::Committing));
    for (const Tick& tick : Numbered(7, 1'700'000'001)) recorder.Enqueue(tick);
    pauses.Resume(DatabaseStep::Committing);
    stopper.join();
    recorder.Enqueue(Tick{1'700'000'002, 1, 1});
  }
  core::AppLog::Shutdown();

  const std::vector<Tick> written = store_->Load("ES", 0, 2e9);
  ASSERT_EQ(written.size(), queued.size());
  EXPECT_EQ(written, queued);
  const std::vector<std::string> lines = test::ReadLogLines(log_file);
  EXPECT_EQ(test::CountLinesWith(lines,
                                 "Grabación de ticks ES: 8 ticks llegados después de "
                                 "detenerse; ticks perdidos"),
            1)
      << test::ReadFileText(log_file);
  EXPECT_EQ(test::CountLinesWith(lines, "llegados después de detenerse"), 1);
}

TEST_F(TickRecorderTest, FailedBatchIsLoggedAndLaterBatchesAreWritten) {
  const std::string log_file = core::AppLog::Configure(PathOf("logs"));
  {
    SQLite::Database db(path_, SQLite::OPEN_READWRITE);
    db.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON ticks WHEN NEW.price = 666 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  auto log_text = [&] { return test::ReadFileText(log_file); };
  TickRecorder recorder(store_, "NQ");
  recorder.Enqueue(Tick{100, 1, 1});
  recorder.Enqueue(Tick{101, 666, 1});
  recorder.Release();
  WaitUntil([&] { return log_text().find("ticks perdidos") != std::string::npos; });
  recorder.Enqueue(Tick{102, 3, 1});
  recorder.Dispose();
  core::AppLog::Shutdown();

  const std::string text = log_text();
  EXPECT_NE(text.find("ERROR    [Tick recorder NQ] Grabación de ticks NQ: no se pudo guardar un "
                      "lote; 2 ticks perdidos"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("refused"), std::string::npos);
  EXPECT_EQ(store_->Load("NQ", 0, 1000), (std::vector<Tick>{Tick{102, 3, 1}}));
}

TEST_F(TickRecorderTest, TicksLeftWhenTheLastFlushFailsAreReportedLost) {
  const std::string log_file = core::AppLog::Configure(PathOf("logs"));
  SQLite::Database(path_, SQLite::OPEN_READWRITE)
      .exec(
          "CREATE TRIGGER refuse BEFORE INSERT ON ticks WHEN NEW.price = 666 "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  {
    TickRecorder recorder(store_, "ES");
    std::vector<Tick> ticks = Numbered(TickRecorder::kBatchSize + 3);
    ticks[0].Price = 666;
    for (const Tick& tick : ticks) recorder.Enqueue(tick);
  }  // still gated: everything goes to the last flush
  core::AppLog::Shutdown();
  ASSERT_TRUE(std::filesystem::exists(log_file));
  const std::string text = test::ReadFileText(log_file);
  EXPECT_NE(text.find("no se pudo guardar un lote; 5000 ticks perdidos"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Grabación de ticks ES: detenida con 3 ticks sin guardar; ticks perdidos"),
            std::string::npos)
      << text;
}

TEST_F(TickRecorderTest, ATradeThatCannotBeStoredDoesNotTakeItsBatchDown) {
  const std::string log_file = core::AppLog::Configure(PathOf("logs"));
  const double nan = std::nan("");
  {
    TickRecorder recorder(store_, "ES");
    for (const Tick& tick : {Tick{100, 1, 1}, Tick{nan, 2, 1}, Tick{101, nan, 1}, Tick{102, 3, nan},
                             Tick{103, 4, 1, nan, std::nullopt}}) {
      recorder.Enqueue(tick);
    }
  }
  core::AppLog::Shutdown();
  EXPECT_EQ(store_->Load("ES", 0, 1000), (std::vector<Tick>{Tick{100, 1, 1}, Tick{103, 4, 1}}));
  ASSERT_TRUE(std::filesystem::exists(log_file));
  const std::string text = test::ReadFileText(log_file);
  EXPECT_NE(
      text.find("ERROR    [Tick recorder ES] Grabación de ticks ES: 3 ticks sin hora, precio o "
                "tamaño válidos; ticks perdidos"),
      std::string::npos)
      << text;
}

// The program's exit waits in FinishAll for such a thread: once it returns, the thread has ended
// and let go of the store, so the store and the log may close.
TEST_F(TickRecorderTest, ShutdownDuringABlockedFlushLeavesTheThreadItsStateUntilFinishAll) {
  std::weak_ptr<TickStore> watched = store_;
  SQLite::Database blocker(path_, SQLite::OPEN_READWRITE);
  blocker.exec("BEGIN IMMEDIATE");  // holds the write lock: the recorder's save must wait
  {
    TickRecorder recorder(store_, "ES", 20ms);
    recorder.Enqueue(Tick{100, 1, 1});
    recorder.Release();
    store_.reset();
  }  // gave up waiting: the thread lives on, blocked in its save
  EXPECT_FALSE(watched.expired());
  blocker.exec("ROLLBACK");
  TickRecorder::FinishAll();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(TickStore(path_).Load("ES", 0, 1000), (std::vector<Tick>{Tick{100, 1, 1}}));
}

}  // namespace
}  // namespace vc::storage
