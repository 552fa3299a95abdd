#pragma once

#include <memory>
#include <string>

#include "storage/HistoryCache.h"
#include "storage/TickStore.h"

namespace vc::storage {

// Opens a store for the program: makes its folder, copies the file once to
// path + ".bak-original" and opens it. Null, with the reason logged, when any step fails; the
// program then works without that store.
std::shared_ptr<TickStore> OpenTickStore(const std::string& path);
std::shared_ptr<HistoryCache> OpenHistoryCache(const std::string& path);

// The process's stores in the data folder ("ticks.sqlite", "history.sqlite"), opened on first
// use; the result, present or absent, is kept for the rest of the run.
class LocalStores {
 public:
  static std::shared_ptr<TickStore> Ticks();
  static std::shared_ptr<HistoryCache> History();
};

}  // namespace vc::storage
