#pragma once

#include <QFuture>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vc::storage {

class TickStore;

// Turns the recorded trades of every registered instrument into tick tape day files, one per
// UTC day, so recorded days can be replayed and back-tested. A day file already holding at
// least as many records as the database has trades of that day is kept; a shorter one is
// replaced whole. Runs on the caller's thread and never touches the user interface.
class TickExporter {
 public:
  struct Result {
    int32_t Days = 0;          // day files written, new or replaced
    int64_t Trades = 0;        // trades in those files
    int32_t KeptExisting = 0;  // days with trades whose existing file was kept

    bool operator==(const Result&) const = default;
  };

  // Receives one Spanish text per day examined ("Exportando ES 14/03/2025…"), on the thread
  // that exports.
  using ProgressSink = std::function<void(const std::string&)>;

  // Exports in the current culture's order of the symbols. The cancel flag is looked at once
  // per day: when set, the export ends in OperationCanceledError and the days written stay. A
  // symbol that cannot name a file (it holds "/", "\" or "..") is skipped and logged. Errors
  // of the database or the file system end the export and reach the caller.
  static Result Export(const TickStore& store, const std::string& folder,
                       const ProgressSink& progress, const std::atomic<bool>& cancel);

  // The same on a pool thread. The store and the flag are shared with it, so the caller may
  // go away before it ends; the future carries the result or the export's exception.
  static QFuture<Result> ExportAsync(std::shared_ptr<const TickStore> store, std::string folder,
                                     ProgressSink progress,
                                     std::shared_ptr<const std::atomic<bool>> cancel);
};

std::string ToString(const TickExporter::Result& result);

}  // namespace vc::storage
