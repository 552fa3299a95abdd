/*
 * Copies stored trades from the tick database into one tape file per symbol and UTC day. Export
 * takes the registered symbols in collation order, uses the oldest and newest stored times as the
 * range, and then loads, compares and writes day by day, so the trades of one day are in memory at
 * a time. ExportAsync runs the same Export on Qt's global thread pool and hands its result or
 * exception over through a future. The two share nothing beyond their arguments, and the caller
 * sets the cancel flag.
 */
#include "storage/TickExporter.h"

#include <QCollator>
#include <QLocale>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "core/replay/TapeDates.h"
#include "core/replay/TickTape.h"
#include "core/replay/TickTapeWriter.h"
#include "core/util/AppLog.h"
#include "core/util/DayStamp.h"
#include "core/util/Errors.h"
#include "core/util/LocaleSeparators.h"
#include "core/util/RecordText.h"
#include "storage/TickStore.h"

namespace vc::storage {
namespace {

namespace fs = std::filesystem;
using core::CalendarDate;

constexpr double kSecondsPerDay = 86400;
// The range of dates a day file can be named with: 0001-01-01 to 9999-12-31.
constexpr double kFirstSecond = -62135596800.0;
constexpr double kLastSecond = 253402300799.0;

std::vector<std::string> SymbolsInCultureOrder() {
  std::vector<std::string> symbols = core::Instruments::Symbols();
  const QCollator collator{QLocale()};
  // Symbols the collator finds equal keep the order Symbols() gave them, because the sort is
  // stable.
  std::stable_sort(symbols.begin(), symbols.end(), [&](const std::string& a, const std::string& b) {
    return collator.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
  });
  return symbols;
}

// The UTC day of a recorded time, truncated to whole seconds.
CalendarDate DayOf(double seconds) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well. The
  // upper bound lies one second past the last: 253402300799.5 passes and truncates to the last
  // second of 9999-12-31. The check has to come before the cast, which is undefined for a value
  // int64_t cannot hold.
  if (!(seconds >= kFirstSecond && seconds < kLastSecond + 1)) {
    throw core::ArgumentOutOfRangeError("Hora de tick fuera del calendario: " +
                                        std::to_string(seconds));
  }
  return core::UtcDateOfSeconds(static_cast<int64_t>(std::trunc(seconds)));
}

// Keeps the last two decimal digits, padded with a zero: 7 gives "07" and 14 gives "14".
void AppendTwoDigits(std::string& text, unsigned value) {
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

// "dd/MM/yyyy" with the current culture's date separator.
std::string DayText(CalendarDate day) {
  const std::string separator = core::DateSeparator(QLocale());
  const std::string stamp = core::DayStamp(day);
  std::string text;
  AppendTwoDigits(text, static_cast<unsigned>(day.day()));
  text += separator;
  AppendTwoDigits(text, static_cast<unsigned>(day.month()));
  text += separator;
  // Relies on the day stamp starting with the four digits of the year.
  return text + stamp.substr(0, 4);
}

// Judges the existing file by its length, without opening it: for 1000 trades it must hold at
// least 1000 times BytesPerTrade bytes.
bool KeepExisting(const std::string& path, size_t trades) {
  std::error_code error;
  const uintmax_t length = fs::file_size(path, error);
  // Tested before the length is used: on failure file_size returns the largest uintmax_t, which
  // would pass for a complete file.
  if (error) return false;  // no file (or none readable): write it
  return length >= static_cast<uintmax_t>(core::TickTape::BytesPerTrade) * trades;
}

}  // namespace

TickExporter::Result TickExporter::Export(const TickStore& store, const std::string& folder,
                                          const ProgressSink& progress,
                                          const std::atomic<bool>& cancel) {
  Result result;
  for (const std::string& symbol : SymbolsInCultureOrder()) {
    const std::optional<double> first = store.OldestTime(symbol);
    const std::optional<double> last = store.NewestTime(symbol);
    if (!first || !last) continue;
    if (!core::TickTapeWriter::IsSafeInstrument(symbol)) {
      core::AppLog::Warning("No se exportan los ticks de «" + symbol +
                            "»: el símbolo no sirve como nombre de fichero");
      continue;
    }
    const core::InstrumentPtr instrument = core::Instruments::Find(symbol);
    if (!instrument) continue;
    const std::chrono::sys_days first_day{DayOf(*first)};
    // The range is fixed here, so trades of a later day recorded while the export runs are left
    // for the next one.
    const std::chrono::sys_days last_day{DayOf(*last)};
    for (std::chrono::sys_days day = first_day; day <= last_day; day += std::chrono::days(1)) {
      if (cancel.load(std::memory_order_acquire)) throw core::OperationCanceledError();
      const CalendarDate date{day};
      if (progress) progress("Exportando " + symbol + " " + DayText(date) + "\u2026");
      // The day number since 1970 times 86400: 14/03/2025 is day 20161, so it starts at
      // 1741910400. Load leaves out the upper end, so a trade at exactly midnight goes into the
      // new day's file and not into both.
      const double from = static_cast<double>(day.time_since_epoch().count()) * kSecondsPerDay;
      const std::vector<core::Tick> trades = store.Load(symbol, from, from + kSecondsPerDay);
      if (trades.empty()) continue;
      const std::string path =
          (fs::path(folder) / core::TickTapeWriter::FileName(symbol, date)).string();
      if (KeepExisting(path, trades.size())) {
        ++result.KeptExisting;
        continue;
      }
      result.Trades +=
          core::TickTapeWriter::Write(folder, symbol, date, trades, instrument->TickSize);
      ++result.Days;
    }
  }
  return result;
}

QFuture<TickExporter::Result> TickExporter::ExportAsync(
    std::shared_ptr<const TickStore> store, std::string folder, ProgressSink progress,
    std::shared_ptr<const std::atomic<bool>> cancel) {
  // Shared because a QPromise can be moved but not copied, and a lambda holding one directly could
  // not be stored in a std::function.
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, store = std::move(store),
                                        folder = std::move(folder), progress = std::move(progress),
                                        cancel = std::move(cancel)] {
    try {
      promise->addResult(Export(*store, folder, progress, *cancel));
    } catch (...) {
      // A cancelled export also arrives this way, as OperationCanceledError, not as a cancelled
      // future.
      promise->setException(std::current_exception());
    }
    // Reached after a result and after an exception alike; without it, waiters on the future would
    // stay blocked.
    promise->finish();
  });
  return future;
}

std::string ToString(const TickExporter::Result& result) {
  return core::RecordText("Result")
      .Field("Days", result.Days)
      .Raw("Trades", std::to_string(result.Trades))
      .Field("KeptExisting", result.KeptExisting)
      .Str();
}

}  // namespace vc::storage
