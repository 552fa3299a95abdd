/*
 * Tests the export of stored trades to one binary tape file per symbol and UTC day. Trades are
 * saved to a temporary store, Export writes them to a folder and reports each day it visits as
 * text, and TickTape reads the files back. Repeated runs show which files are kept, and other
 * tests cover cancelling, symbols that make no file name and running on a pool thread. Result
 * holds, in order, files written, trades in them and files kept.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/marketdata/Instrument.h"
#include "core/replay/TickTape.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "storage/TickExporter.h"
#include "storage/TickStore.h"
#include "support/LocaleGuard.h"

namespace vc::storage {
namespace {

namespace fs = std::filesystem;
using core::CalendarDate;
using core::Tick;

constexpr double kMarch14 = 1741910400;  // 2025-03-14 00:00 UTC
constexpr double kDay = 86400;

CalendarDate March(unsigned day) {
  return CalendarDate{std::chrono::year(2025), std::chrono::March, std::chrono::day(day)};
}

class TickExporterTest : public ::testing::Test {
 protected:
  std::string Tape(const std::string& name) const { return (fs::path(folder_) / name).string(); }

  // Exports with a fresh flag and keeps the texts.
  TickExporter::Result Export() {
    texts_.clear();
    const std::atomic<bool> cancel{false};
    return TickExporter::Export(
        *store_, folder_, [this](const std::string& text) { texts_.push_back(text); }, cancel);
  }

  test::LocaleGuard spanish_{QLocale(QLocale::Spanish, QLocale::Spain)};
  QTemporaryDir dir_;
  std::shared_ptr<TickStore> store_ =
      std::make_shared<TickStore>(QDir(dir_.path()).filePath("ticks.sqlite").toStdString());
  // Only a path: the fixture does not create this folder, so a test can tell whether an export
  // did.
  std::string folder_ = QDir(dir_.path()).filePath("tape").toStdString();
  std::vector<std::string> texts_;
};

TEST_F(TickExporterTest, WritesOneFilePerUtcDayAndKeepsThemOnTheNextRun) {
  store_->Save(
      "MES", std::vector<Tick>{{kMarch14 + 2 * kDay + 30, 6000.25, 2}, {kMarch14 + 10, 6000.5, 1}});
  // These two trades are 0.1 seconds apart on either side of midnight: the first lands at
  // millisecond 86399900 of March 14, the second at 0 of March 15.
  store_->Save(
      "ES", std::vector<Tick>{{kMarch14 + kDay - 0.1, 5000.25, 3}, {kMarch14 + kDay, 5000.5, 1}});
  EXPECT_EQ(Export(), (TickExporter::Result{4, 4, 0}));
  // Symbols come in name order. MES has no trades on March 15, yet the day is announced because it
  // lies between two that do; no file is written for it.
  EXPECT_EQ(texts_, (std::vector<std::string>{
                        "Exportando ES 14/03/2025\u2026", "Exportando ES 15/03/2025\u2026",
                        "Exportando MES 14/03/2025\u2026", "Exportando MES 15/03/2025\u2026",
                        "Exportando MES 16/03/2025\u2026"}));
  const core::TickTape es(folder_, "ES");
  EXPECT_EQ(es.Days(), (std::vector<CalendarDate>{March(14), March(15)}));
  // Prices are kept as whole ticks: 5000.25 / 0.25 = 20001.
  EXPECT_EQ(es.Read(March(14)), core::TickDay(March(14), {86399900}, {20001}, {3}));
  EXPECT_EQ(es.Read(March(15)), core::TickDay(March(15), {0}, {20002}, {1}));
  EXPECT_EQ(core::TickTape(folder_, "MES").Days(),
            (std::vector<CalendarDate>{March(14), March(16)}));
  EXPECT_FALSE(fs::exists(Tape("MES_20250315.bin")));

  // All four files are kept and nothing is written, but the five days are still announced.
  EXPECT_EQ(Export(), (TickExporter::Result{0, 0, 4}));
  EXPECT_EQ(texts_.size(), 5u);
}

TEST_F(TickExporterTest, NewTradesRewriteOnlyTheirDay) {
  store_->Save("ES", std::vector<Tick>{{kMarch14 + 5, 5000, 1}, {kMarch14 + kDay + 5, 5000, 1}});
  Export();
  // A kept file is never looked into: one of the same length stays as it is.
  const std::string junk(12, 'x');
  core::WriteFileAtomically(Tape("ES_20250314.bin"), junk);
  store_->Save("ES", std::vector<Tick>{{kMarch14 + kDay + 6, 5000.25, 2}});
  // March 15 is written again in full with both its trades, hence 1 file and 2 trades; March 14 is
  // the one kept.
  EXPECT_EQ(Export(), (TickExporter::Result{1, 2, 1}));
  EXPECT_EQ(core::ReadFileIfExists(Tape("ES_20250314.bin")), junk);
  EXPECT_EQ(core::TickTape(folder_, "ES").Read(March(15)),
            core::TickDay(March(15), {5000, 6000}, {20000, 20001}, {1, 2}));
}

TEST_F(TickExporterTest, ACancelKeepsTheDaysWritten) {
  store_->Save("ES", std::vector<Tick>{
                         {kMarch14, 1, 1}, {kMarch14 + kDay, 1, 1}, {kMarch14 + 2 * kDay, 1, 1}});
  store_->Save("MES", std::vector<Tick>{{kMarch14, 1, 1}});
  std::atomic<bool> cancel{false};
  EXPECT_THROW(TickExporter::Export(
                   *store_, folder_,
                   [&](const std::string& text) {
                     // Raises the flag when March 15 of ES is announced. That day is still
                     // finished, and the export stops before March 16 and before MES.
                     if (text.find("15/03") != std::string::npos) cancel = true;
                   },
                   cancel),
               core::OperationCanceledError);
  EXPECT_TRUE(fs::exists(Tape("ES_20250314.bin")));
  EXPECT_TRUE(fs::exists(Tape("ES_20250315.bin")));
  EXPECT_FALSE(fs::exists(Tape("ES_20250316.bin")));
  EXPECT_FALSE(fs::exists(Tape("MES_20250314.bin")));
}

TEST_F(TickExporterTest, SkipsASymbolThatCannotNameAFile) {
  // Registered with a tick size, so that the symbol's name is the only reason to skip it.
  auto odd = std::make_shared<core::Instrument>();
  odd->Symbol = "../X";
  odd->TickSize = 1;
  core::Instruments::TryRegister(odd);
  store_->Save("../X", std::vector<Tick>{{kMarch14, 1, 1}});
  EXPECT_EQ(Export(), TickExporter::Result{});
  EXPECT_TRUE(texts_.empty());
  EXPECT_FALSE(fs::exists(folder_));
  // Joined to the folder unchecked, "../X" would put the file here, one level above the tape
  // folder.
  EXPECT_FALSE(fs::exists(QDir(dir_.path()).filePath("X_20250314.bin").toStdString()));
}

TEST_F(TickExporterTest, ExportsOnAPoolThreadAndCarriesItsFailure) {
  store_->Save("ES", std::vector<Tick>{{kMarch14, 1, 1}});
  std::mutex lock;
  std::vector<std::thread::id> threads;
  const auto progress = [&](const std::string&) {
    // The callback runs on the pool thread while the test reads the list from its own.
    std::lock_guard guard(lock);
    threads.push_back(std::this_thread::get_id());
  };
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  QFuture<TickExporter::Result> done = TickExporter::ExportAsync(store_, folder_, progress, cancel);
  // Waits for the export to end, so the list of threads is complete when it is read below.
  EXPECT_EQ(done.result(), (TickExporter::Result{1, 1, 0}));
  {
    std::lock_guard guard(lock);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
  }

  cancel->store(true);
  QFuture<TickExporter::Result> cancelled =
      TickExporter::ExportAsync(store_, folder_, progress, cancel);
  // The flag is already up when this export starts. The exception is thrown on the pool thread,
  // kept in the future and thrown again here to whoever waits.
  EXPECT_THROW(cancelled.waitForFinished(), core::OperationCanceledError);
}

}  // namespace
}  // namespace vc::storage
