/*
 * Wraps POSIX file descriptors in two owning classes, one for reading and one for writing, and
 * reports failures as FileError with the system's error number. A descriptor of -1 means nothing
 * is left to close.
 */
#include "core/util/FileStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/util/AtomicFile.h"

namespace vc::core {
namespace {

// errno read before the message is built, since building it may allocate.
[[noreturn]] void ThrowErrno(const std::string& action, const std::string& path) {
  const int error = errno;
  throw FileError(error, action + " «" + path + "»");
}

}  // namespace

InputFile::InputFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno("No se pudo leer", path_);
  struct stat info {};
  // Opening a directory read-only succeeds on POSIX, so it is refused here rather than at the
  // first read. The descriptor is closed by hand because a throwing constructor never reaches the
  // destructor.
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw FileError(EISDIR, "No se pudo leer «" + path_ + "»");
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t InputFile::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) ThrowErrno("No se pudo leer", path_);
  return static_cast<int64_t>(info.st_size);
}

size_t InputFile::Read(char* buffer, size_t capacity) {
  while (true) {
    const ssize_t read = ::read(fd_, buffer, capacity);
    // May be fewer bytes than asked for; 0 means end of file when capacity is not 0.
    if (read >= 0) return static_cast<size_t>(read);
    if (errno != EINTR) ThrowErrno("No se pudo leer", path_);
  }
}

OutputFile::OutputFile(const std::string& path, Mode mode) : path_(path) {
  const int placement = mode == Mode::Append ? O_APPEND : O_TRUNC;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | placement | O_CLOEXEC, 0666);
  if (fd_ < 0) ThrowErrno("No se pudo crear", path_);
}

OutputFile::~OutputFile() {
  // A failed close goes unnoticed here, as a destructor should not throw; call Close to learn of
  // it.
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("No se pudo escribir", path_);
    }
    if (written == 0) throw FileError(EIO, "No se pudo escribir «" + path_ + "»");
    // The system may take only part: after 4 of 10 bytes, the loop goes on with the other 6.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  const int result = ::close(fd_);
  // Cleared before any throw, so the destructor cannot close a number the system may have handed
  // out again.
  fd_ = -1;
  if (result != 0) ThrowErrno("No se pudo escribir", path_);
}

}  // namespace vc::core
