/*
 * Classifies an exception by its dynamic type, derived classes included: a match with one of the
 * four listed types counts as a storage failure.
 */
#include "storage/StorageFailure.h"

#include <SQLiteCpp/Exception.h>

#include <filesystem>
#include <ios>

namespace vc::storage {

bool IsStorageFailure(const std::exception& error) {
  return dynamic_cast<const SQLite::Exception*>(&error) != nullptr ||
         dynamic_cast<const std::filesystem::filesystem_error*>(&error) != nullptr ||
         dynamic_cast<const std::ios_base::failure*>(&error) != nullptr ||
         dynamic_cast<const StorageIoError*>(&error) != nullptr;
}

}  // namespace vc::storage
