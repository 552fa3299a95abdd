/*
 * Exercises AppLog from the format of a single entry to whole log files on disk. Configure opens a
 * file named after the start time and process id, writes two start lines and prunes older runs;
 * later writes go to that file until Shutdown. AppLog's state is shared by the process, so the
 * fixture shuts it down around each test and gives every test its own temporary folder. Tests that
 * only format text don't need the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"
#include "support/LogFileReader.h"

namespace vc::core {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using vc::test::CountLinesWith;
using vc::test::ReadFileText;
using vc::test::ReadLogLines;

// Single-digit parts and 45 milliseconds make missing zero padding visible: the stamp must read
// 07:08:09.045.
const QDateTime kTime(QDate(2024, 3, 5), QTime(7, 8, 9, 45));

class AppLogTest : public ::testing::Test {
 protected:
  // Also needed before a test, since a log left open elsewhere would receive its first lines.
  void SetUp() override { AppLog::Shutdown(); }
  void TearDown() override { AppLog::Shutdown(); }

  // The "logs" subfolder doesn't exist yet, so tests can tell whether AppLog has created it.
  std::string Folder() const { return dir_.filePath("logs").toStdString(); }
  std::string Open(int64_t pid = 4242) { return AppLog::Configure(Folder(), kTime, pid); }

  QTemporaryDir dir_;
};

TEST(AppLogFormat, LevelIsPaddedToEightCharacters) {
  struct Case {
    LogLevel level;
    const char* expected;
  };
  // CRITICAL fills all eight characters and is followed by one space. Shorter names are padded, so
  // DEBUG has 3 + 1 spaces and the bracket starts in the same column on each line.
  const Case cases[] = {
      {LogLevel::Debug, "2024-03-05 07:08:09.045 DEBUG    [hilo-1] mensaje"},
      {LogLevel::Info, "2024-03-05 07:08:09.045 INFO     [hilo-1] mensaje"},
      {LogLevel::Warning, "2024-03-05 07:08:09.045 WARNING  [hilo-1] mensaje"},
      {LogLevel::Error, "2024-03-05 07:08:09.045 ERROR    [hilo-1] mensaje"},
      {LogLevel::Critical, "2024-03-05 07:08:09.045 CRITICAL [hilo-1] mensaje"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppLog::Format(kTime, c.level, "hilo-1", "mensaje", nullptr), c.expected);
  }
}

TEST(AppLogFormat, ExceptionTextFollowsOnItsOwnLines) {
  const auto error = std::make_exception_ptr(std::runtime_error("disco lleno"));
  // The exception follows after a CRLF as type name and message, with no line break at the end.
  EXPECT_EQ(AppLog::Format(kTime, LogLevel::Error, "motor", "No se pudo guardar", error),
            "2024-03-05 07:08:09.045 ERROR    [motor] No se pudo guardar\r\n"
            "std::runtime_error: disco lleno");
}

TEST(AppLogFormat, NestedExceptionsAndThrowSitesAreListed) {
  std::exception_ptr error;
  int inner_line = 0;
  try {
    try {
      // Records the line of the throw, which must stay directly below. Anything inserted between
      // the two makes the expected throw site wrong.
      inner_line = __LINE__ + 1;
      throw InvalidOperationError("interno");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("externo"));
    }
  } catch (...) {
    error = std::current_exception();
  }
  const std::string text = AppLog::Format(kTime, LogLevel::Error, "t", "m", error);
  const std::string expected_site = "(AppLogTest.cpp:" + std::to_string(inner_line) + ")";
  std::vector<std::string> lines;
  // Cuts at each CRLF. For the last piece find returns npos, min turns that into the text's size,
  // and start then moves past the end, which stops the loop. A trailing CRLF would show up as one
  // more, empty line.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find("\r\n", start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  // The entry, the outer exception, the nested one and its throw site. The outer
  // std::runtime_error brings no site of its own, which is why there aren't five.
  ASSERT_EQ(lines.size(), 4u) << text;
  EXPECT_EQ(lines[1], "std::runtime_error: externo");
  EXPECT_EQ(lines[2], " ---> vc::core::InvalidOperationError: interno");
  EXPECT_THAT(lines[3], StartsWith("   en "));
  EXPECT_THAT(lines[3], HasSubstr(expected_site));
}

TEST_F(AppLogTest, ConfigureNamesTheFileAndWritesTwoStartLines) {
  const std::string path = Open(4242);
  EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName().toStdString(),
            "velmorincharts-20240305-070809-4242.log");
  EXPECT_EQ(AppLog::CurrentFile(), path);
  const std::string text = ReadFileText(path);
  ASSERT_FALSE(text.empty());
  // These three bytes are the UTF-8 byte-order mark; the file must start directly with the first
  // entry.
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
  const auto lines = ReadLogLines(path);
  ASSERT_EQ(lines.size(), 2u);
  const std::regex start(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} INFO     \[[^\]]+\] )");
  EXPECT_TRUE(std::regex_search(lines[0], start)) << lines[0];
  EXPECT_THAT(lines[0], testing::EndsWith("] " + std::string(78, '=')));
  EXPECT_TRUE(std::regex_search(lines[1], start)) << lines[1];
  EXPECT_TRUE(std::regex_search(
      lines[1], std::regex(R"(\] Arranque de VelmorinCharts Qt \d+\.\d+\.\d+ · .+ · logs en )")))
      << lines[1];
  EXPECT_THAT(lines[1], testing::EndsWith("logs en " + Folder()));
}

TEST_F(AppLogTest, WritesOutsideTheOpenLogAreDropped) {
  AppLog::Info("antes");
  // A write before Configure is dropped without creating the folder.
  EXPECT_FALSE(QDir(QString::fromStdString(Folder())).exists());
  const std::string path = Open();
  AppLog::Warning("dentro");
  AppLog::Shutdown();
  AppLog::Error("después");
  const auto lines = ReadLogLines(path);
  // Two start lines plus the single entry written while the log was open.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[2], HasSubstr(" WARNING  ["));
  EXPECT_THAT(lines[2], testing::EndsWith("] dentro"));
}

TEST_F(AppLogTest, ConfigureAgainMovesWritingToTheNewRun) {
  const std::string first = Open(1);
  // Same folder and start time, so only the process id keeps the two file names apart.
  const std::string second = Open(2);
  ASSERT_NE(first, second);
  AppLog::Info("segunda");
  EXPECT_EQ(CountLinesWith(ReadLogLines(first), "segunda"), 0);
  EXPECT_EQ(CountLinesWith(ReadLogLines(second), "segunda"), 1);
}

TEST_F(AppLogTest, KeepsTheFifteenNewestEarlierRuns) {
  const QDir folder(QString::fromStdString(Folder()));
  ASSERT_TRUE(folder.mkpath("."));
  const QDateTime base(QDate(2024, 1, 1), QTime(12, 0));
  std::vector<QString> names;
  // Names run against age, so a sort by name would keep the wrong ones.
  for (int i = 0; i < 20; ++i) {
    const QString name =
        QString("velmorincharts-20240101-1200%1-%2.log").arg(i, 2, 10, QChar('0')).arg(100 - i);
    // File i is i minutes older than base, although its name sorts later. Pruning has to go by
    // modification time to keep files 0 to 14.
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();  // a later write would set the time again
    ASSERT_TRUE(file.setFileTime(base.addSecs(-60 * i), QFileDevice::FileModificationTime));
    names.push_back(name);
  }
  // These are a year older than the runs but don't match both prefix and extension, so pruning
  // must leave them alone.
  for (const char* other : {"otro-20240101.log", "velmorincharts.txt", "velmorincharts-x.txt"}) {
    QFile file(folder.filePath(other));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(base.addYears(-1), QFileDevice::FileModificationTime));
  }
  const std::string path = Open(7);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(folder.exists(names[i]), i < 15) << names[i].toStdString();
  }
  EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
  // The 15 earlier runs that were kept plus the one just opened make 16; the three unrelated files
  // bring the folder to 19.
  EXPECT_EQ(folder.entryList({"velmorincharts-*.log"}, QDir::Files).size(), 16);
  EXPECT_EQ(folder.entryList(QDir::Files).size(), 19);
}

TEST_F(AppLogTest, ThreadsAreNamedOrNumbered) {
  const std::string path = Open();
  const std::string main_name = AppLog::CurrentThreadName();
  std::string unnamed;
  // Joining right away ensures that the name is stored and the entry written before either is
  // read.
  std::thread([&] {
    unnamed = AppLog::CurrentThreadName();
    AppLog::Info("sin nombre");
  }).join();
  std::thread([] {
    AppLog::SetCurrentThreadName("motor ES M5");
    AppLog::Info("con nombre");
  }).join();
  QThread* qt_thread = QThread::create([] { AppLog::Info("hilo de Qt"); });
  // Set before start, so the name is already in place when the thread writes its entry.
  qt_thread->setObjectName("lector TWS");
  qt_thread->start();
  // QThread::create leaves ownership with the caller, and a QThread must not be deleted while it
  // is still running.
  qt_thread->wait();
  delete qt_thread;

  const std::regex numbered(R"(hilo-[1-9]\d*)");
  EXPECT_TRUE(std::regex_match(main_name, numbered)) << main_name;
  EXPECT_TRUE(std::regex_match(unnamed, numbered)) << unnamed;
  EXPECT_NE(main_name, unnamed);
  const auto lines = ReadLogLines(path);
  // The start lines carry the name of the thread that called Configure, here the main one.
  EXPECT_EQ(CountLinesWith(lines, " INFO     [" + main_name + "] Arranque"), 1);
  EXPECT_EQ(CountLinesWith(lines, "[" + unnamed + "] sin nombre"), 1);
  EXPECT_EQ(CountLinesWith(lines, "[motor ES M5] con nombre"), 1);
  EXPECT_EQ(CountLinesWith(lines, "[lector TWS] hilo de Qt"), 1);
}

TEST_F(AppLogTest, ConcurrentWritersNeverInterleave) {
  const std::string path = Open();
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        AppLog::Debug("escritor " + std::to_string(t) + " línea " + std::to_string(i));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = ReadLogLines(path);
  // 2 start lines plus 4 * 300 entries make 1202, so a lost or split entry already changes the
  // count.
  ASSERT_EQ(lines.size(), 2u + kThreads * kLines);
  const std::regex whole(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} DEBUG    \[hilo-\d+\] escritor \d línea \d+)");
  // regex_match needs the whole line to fit, so text from two writers mixed in one line fails. The
  // order between threads isn't checked. ASSERT stops at the first bad line instead of reporting
  // hundreds.
  for (size_t i = 2; i < lines.size(); ++i) {
    ASSERT_TRUE(std::regex_match(lines[i], whole)) << lines[i];
  }
}

TEST_F(AppLogTest, RepeatedUncaughtExceptionIsLoggedFirstAndEveryHundredth) {
  const std::string path = Open();
  for (int i = 0; i < 250; ++i) {
    // Each pass creates a new exception object, so repeats have to be recognised by something
    // other than the pointer.
    AppLog::Uncaught("tarea", std::make_exception_ptr(std::runtime_error("cola cerrada 250")));
  }
  const auto lines = ReadLogLines(path);
  std::vector<std::string> criticals;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(" CRITICAL [") == std::string::npos) continue;
    // Keeps only the message after the thread name, because the stamp and thread differ from run
    // to run.
    criticals.push_back(lines[i].substr(lines[i].find("] ") + 2));
    // Guards the access to the next line: even a counted repeat must be followed by its exception
    // text.
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i + 1], "std::runtime_error: cola cerrada 250");
  }
  // Of 250 occurrences, numbers 1, 100 and 200 are written. The first carries no count.
  EXPECT_THAT(criticals, ElementsAre("Excepcion no capturada en tarea",
                                     "Excepcion no capturada en tarea (ocurrencia 100)",
                                     "Excepcion no capturada en tarea (ocurrencia 200)"));
}

}  // namespace
}  // namespace vc::core
