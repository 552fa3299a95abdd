#pragma once

#include <memory>
#include <string>

#include "storage/HistoryCache.h"
#include "storage/TickStore.h"

namespace vc::storage {

// Opens a store for the program: makes its folder, copies the file once to
// path + ".bak-original" and opens it. Null, with the reason logged, when any step fails; the
// program then works without that store. The application opens each once per run and keeps the
// result.
std::shared_ptr<TickStore> OpenTickStore(const std::string& path);
std::shared_ptr<HistoryCache> OpenHistoryCache(const std::string& path);

}  // namespace vc::storage
