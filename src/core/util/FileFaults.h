#pragma once

#include <exception>
#include <string>

// A test seam in the whole-file reads and writes of AtomicFile.h. While an InjectedFileFault
// lives, ReadFileIfExists or WriteFileAtomically on its path fails with its error before touching
// the disk, on every thread. Tests reach failures that file rights cannot produce (the superuser
// ignores them) or that no file system gives on demand; the program itself never makes one.
namespace vc::core {

enum class FileOperation { Read, Write };

class InjectedFileFault {
 public:
  // Fails as the system would: a FileError with that error number naming the path.
  InjectedFileFault(FileOperation operation, std::string path, int error_number);
  // Fails with the given exception, of any type.
  InjectedFileFault(FileOperation operation, std::string path, std::exception_ptr failure);
  ~InjectedFileFault();
  InjectedFileFault(const InjectedFileFault&) = delete;
  InjectedFileFault& operator=(const InjectedFileFault&) = delete;

  // Throws the failure of the newest live fault on that operation and path; does nothing when
  // there is none (one atomic load while no fault lives).
  static void ThrowIfInjected(FileOperation operation, const std::string& path);

 private:
  FileOperation operation_;
  std::string path_;  // lexically normalised
  std::exception_ptr failure_;
};

}  // namespace vc::core
