#pragma once

#include <exception>
#include <functional>

#include "core/marketdata/TickBackfill.h"

namespace vc::core {

// Ways to combine tick batch sources.
class TickBatchSources {
 public:
  // An answer of the remote source that starts this much after the asked second is not used.
  static constexpr double MaxRemoteLateSeconds = 300;

  // Asks `remote` first and `fallback` for a request the remote answered with nothing or with
  // trades that start too late. The first failure of the remote (a stop while it was being
  // asked counts too) calls `note` with the error and leaves every later request of this
  // source to the fallback. For one back-fill run: calls must not overlap.
  static TickBatchSource PreferRemote(TickBatchSource remote, TickBatchSource fallback,
                                      std::function<void(std::exception_ptr)> note);
};

}  // namespace vc::core
