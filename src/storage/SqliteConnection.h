#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <string>

namespace vc::storage {

// Busy waits of the stores: recorders and readers of the tick database may overlap for longer.
inline constexpr std::chrono::milliseconds kTickBusyTimeout{15000};
inline constexpr std::chrono::milliseconds kCacheBusyTimeout{10000};

// A new read-write connection (the file is created when missing) that waits up to busy_timeout
// for a lock held by another connection. Every store operation opens its own and drops it.
SQLite::Database OpenConnection(const std::string& path, std::chrono::milliseconds busy_timeout);

// Creates the folder of the path when the path has one and it is missing.
void CreateParentFolder(const std::string& path);

}  // namespace vc::storage
