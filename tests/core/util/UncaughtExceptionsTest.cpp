/*
 * Lets exceptions escape from threads, pool tasks, futures and guarded calls, and checks what
 * reaches the log file. The fixture gives each test its own log in a temporary folder; a test
 * throws, waits until the throwing work has ended, and then reads the lines back. Reading before
 * that wait could miss the entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFuture>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

#include "core/util/AppLog.h"
#include "core/util/UncaughtExceptions.h"
#include "support/LogFileReader.h"

namespace vc::core {
namespace {

using vc::test::CountLinesWith;
using vc::test::ReadLogLines;

class UncaughtExceptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = AppLog::Configure(dir_.filePath("logs").toStdString()); }
  // Runs before the members are destroyed, so the log is shut down while its temporary folder
  // still exists.
  void TearDown() override { AppLog::Shutdown(); }

  std::vector<std::string> Lines() const { return ReadLogLines(path_); }

  QTemporaryDir dir_;
  std::string path_;
};

TEST_F(UncaughtExceptionsTest, AThreadEntryThatThrowsIsLoggedAndEndsOnlyItsThread) {
  std::thread thread = StartThread("motor NQ", [] { throw std::runtime_error("cola rota"); });
  thread.join();
  const auto lines = Lines();
  EXPECT_EQ(CountLinesWith(lines,
                           " CRITICAL [motor NQ] Excepcion no capturada en hilo sin "
                           "controlar"),
            1);
  EXPECT_EQ(CountLinesWith(lines, "std::runtime_error: cola rota"), 1);
}

TEST_F(UncaughtExceptionsTest, ADetachedTaskThatThrowsIsLoggedAsTask) {
  RunDetached([] { throw std::logic_error("descarga fallida"); });
  // The detached task hands back nothing to wait on, so the test waits for the whole pool.
  QThreadPool::globalInstance()->waitForDone();
  const auto lines = Lines();
  EXPECT_EQ(CountLinesWith(lines, "] Excepcion no capturada en tarea"), 1);
  EXPECT_EQ(CountLinesWith(lines, "std::logic_error: descarga fallida"), 1);
}

TEST_F(UncaughtExceptionsTest, AnUnobservedFutureLogsOnlyItsFailure) {
  // One failing future, one with a value and one without: the single entry expected below must
  // come from the first.
  LogIfFailed(QtConcurrent::run([]() -> int { throw std::runtime_error("historia rota"); }));
  LogIfFailed(QtConcurrent::run([] { return 7; }));
  LogIfFailed(QtConcurrent::run([] {}));
  QThreadPool::globalInstance()->waitForDone();
  const auto lines = Lines();
  EXPECT_EQ(CountLinesWith(lines, "] Excepcion no capturada en tarea"), 1);
  EXPECT_EQ(CountLinesWith(lines, "std::runtime_error: historia rota"), 1)
      << testing::PrintToString(lines);
}

TEST_F(UncaughtExceptionsTest, RunCatchingStopsTheFailureAndNamesThePlace) {
  // An int is no std::exception and has no what(), so the entry is built from its type name.
  RunCatching("hilo de la interfaz", [] { throw 42; });
  EXPECT_EQ(CountLinesWith(Lines(), "] Excepcion no capturada en hilo de la interfaz"), 1);
  EXPECT_EQ(CountLinesWith(Lines(), "int: excepción de tipo int"), 1);
}

TEST(UncaughtExceptionsDeathTest, TerminateWritesItsCauseToTheLogFirst) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("logs").toStdString();
  // The statement runs and dies in a child process, so the terminate handler is not installed in
  // this one. The folder name is fixed beforehand, which lets the parent find the child's log.
  EXPECT_DEATH(
      {
        AppLog::Configure(folder, std::nullopt, 99);
        InstallTerminateHandler();
        std::thread([] { throw std::runtime_error("sin salida"); }).join();
      },
      "");
  const QStringList files = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
  // Must hold before files[0] is read below.
  ASSERT_EQ(files.size(), 1);
  const auto lines =
      ReadLogLines(QDir(QString::fromStdString(folder)).filePath(files[0]).toStdString());
  EXPECT_EQ(CountLinesWith(lines, " CRITICAL [hilo-"), 1);
  EXPECT_EQ(CountLinesWith(lines, "] Excepcion no capturada en hilo sin controlar"), 1);
  EXPECT_EQ(CountLinesWith(lines, "std::runtime_error: sin salida"), 1);
}

}  // namespace
}  // namespace vc::core
