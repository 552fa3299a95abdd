/*
 * Wraps two trade sources into one that decides per request whose answer to hand out.
 */
#include "core/marketdata/TickBatchSources.h"

#include <memory>

namespace vc::core {

TickBatchSource TickBatchSources::PreferRemote(TickBatchSource remote, TickBatchSource fallback,
                                               std::function<void(std::exception_ptr)> note) {
  // Held by pointer because copying a std::function copies its captures; this way a failure seen
  // by one copy switches the others too.
  auto use_remote = std::make_shared<bool>(true);
  return [use_remote, remote = std::move(remote), fallback = std::move(fallback),
          note = std::move(note)](double from, std::stop_token stop) {
    if (*use_remote) {
      try {
        std::vector<Tick> rows = remote(from, stop);
        if (!rows.empty() && rows.front().Timestamp <= from + MaxRemoteLateSeconds) return rows;
      } catch (...) {
        *use_remote = false;
        if (note) note(std::current_exception());
      }
    }
    return fallback(from, stop);
  };
}

}  // namespace vc::core
