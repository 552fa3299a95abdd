/*
 * Keeps a process-wide list of live faults and throws the matching one when a file operation asks.
 * Constructors add the object to the list and the destructor takes it out, both under one mutex. A
 * separate atomic count lets the usual case, no faults at all, skip the lock and the path work.
 */
#include "core/util/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "core/util/AtomicFile.h"

namespace vc::core {
namespace {

std::mutex faults_lock;
std::vector<const InjectedFileFault*> faults;  // oldest first; guarded by faults_lock
std::atomic<size_t> fault_count{0};

// "a//b/./c.json" and "a/b/c.json" name one file.
std::string Normalized(const std::string& path) {
  // Purely textual: symbolic links are not followed and a relative path is not made absolute.
  return std::filesystem::path(path).lexically_normal().string();
}

std::exception_ptr SystemFailure(FileOperation operation, const std::string& path,
                                 int error_number) {
  const char* action =
      operation == FileOperation::Read ? "No se pudo leer «" : "No se pudo escribir «";
  return std::make_exception_ptr(FileError(error_number, action + path + "»"));
}

}  // namespace

// The path is copied, not moved, since both arguments use it and their evaluation order is
// unspecified.
InjectedFileFault::InjectedFileFault(FileOperation operation, std::string path, int error_number)
    : InjectedFileFault(operation, path, SystemFailure(operation, path, error_number)) {}

InjectedFileFault::InjectedFileFault(FileOperation operation, std::string path,
                                     std::exception_ptr failure)
    : operation_(operation), path_(Normalized(path)), failure_(std::move(failure)) {
  std::lock_guard lock(faults_lock);
  // Listed last, once all fields are set, because other threads may read them from now on.
  faults.push_back(this);
  fault_count.store(faults.size(), std::memory_order_release);
}

InjectedFileFault::~InjectedFileFault() {
  std::lock_guard lock(faults_lock);
  std::erase(faults, this);
  fault_count.store(faults.size(), std::memory_order_release);
}

void InjectedFileFault::ThrowIfInjected(FileOperation operation, const std::string& path) {
  if (fault_count.load(std::memory_order_acquire) == 0) return;
  const std::string normalized = Normalized(path);
  std::exception_ptr failure;
  {
    std::lock_guard lock(faults_lock);
    // Searched from the back, so a newer fault hides an older one on the same file until it is
    // destroyed.
    const auto newest = std::find_if(faults.rbegin(), faults.rend(), [&](const auto* fault) {
      return fault->operation_ == operation && fault->path_ == normalized;
    });
    if (newest != faults.rend()) failure = (*newest)->failure_;
  }
  // Thrown after unlocking; the copied pointer keeps the exception alive even if the fault is
  // destroyed meanwhile.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vc::core
