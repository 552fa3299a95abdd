/*
 * Turns a failed cache operation into a warning, unless the throttle for that kind of operation
 * holds the repeat back.
 */
#include "storage/CacheFailureLog.h"

#include "core/util/AppLog.h"

namespace vc::storage {

void CacheFailureLog::Report(CacheOperation operation, const std::string& symbol,
                             std::exception_ptr error) {
  // With separate throttles, the same exception during reads and writes is counted apart, so one
  // cannot hide the other.
  core::RepeatedErrorThrottle& throttle = operation == CacheOperation::Open   ? opens_
                                          : operation == CacheOperation::Read ? reads_
                                                                              : writes_;
  const auto [log, occurrence] = throttle.Register(error);
  if (!log) return;
  std::string message = "Caché de footprint " + cache_path_ + ": ";
  switch (operation) {
    case CacheOperation::Open:
      message += "no se pudo abrir; las velas se rehacen desde los ticks";
      break;
    case CacheOperation::Read:
      message += "no se pudieron leer las velas de " + symbol + "; se rehacen desde los ticks";
      break;
    case CacheOperation::Write:
      message += "no se pudieron guardar las velas de " + symbol;
      break;
  }
  // A first occurrence carries no count; a report with occurrence 20 ends in "(20 veces)".
  if (occurrence > 1) message += " (" + std::to_string(occurrence) + " veces)";
  core::AppLog::Warning(message, std::move(error));
}

}  // namespace vc::storage
