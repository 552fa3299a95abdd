#pragma once

#include <exception>
#include <stdexcept>

namespace vc::storage {

// A file operation of a store that failed outside SQLite (a rename, a folder that cannot be made).
class StorageIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True for the failures that make a cache count as empty or absent: an SQLite error, an
// input/output error or an access denial. Anything else is a fault that must propagate.
bool IsStorageFailure(const std::exception& error);

}  // namespace vc::storage
