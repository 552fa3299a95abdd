#include "core/util/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/util/FileFaults.h"

namespace vc::core {
namespace {

std::string Quoted(const std::string& path) { return "«" + path + "»"; }

// errno read before the message is built, since building it may allocate.
[[noreturn]] void ThrowErrno(const std::string& action, const std::string& path) {
  const int error = errno;
  throw FileError(error, action + " " + Quoted(path));
}

// Closes the descriptor on every path out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Hands the descriptor over; it is no longer closed here.
  void Release() { fd_ = -1; }
  // Closes now and reports the error, which for some file systems is the first sign of a
  // failed write.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("No se pudo escribir", path);
    }
    if (written == 0) throw FileError(EIO, "No se pudo escribir " + Quoted(path));
    done += static_cast<size_t>(written);
  }
}

// Makes the rename itself durable; a folder that cannot be synced does not undo the write.
void SyncFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool IsAccessDenied(const std::system_error& error) {
  return error.code() == std::errc::permission_denied ||
         error.code() == std::errc::operation_not_permitted;
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  InjectedFileFault::ThrowIfInjected(FileOperation::Read, path);
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    ThrowErrno("No se pudo leer", path);
  }
  std::string content;
  // A regular file of known size is read straight into a buffer of that size, in one call for
  // all but the largest files; whatever was appended meanwhile is read after it.
  struct stat info {};
  if (::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    content.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t read = ::read(file.Get(), content.data() + done, content.size() - done);
      if (read < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("No se pudo leer", path);
      }
      if (read == 0) break;
      done += static_cast<size_t>(read);
    }
    if (done < content.size()) {
      content.resize(done);
      return content;
    }
  }
  char buffer[65536];
  while (true) {
    const ssize_t read = ::read(file.Get(), buffer, sizeof buffer);
    if (read < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("No se pudo leer", path);
    }
    if (read == 0) break;
    content.append(buffer, static_cast<size_t>(read));
  }
  return content;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void CreateParentFolders(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw FileError(error.value(), "No se pudo crear la carpeta " + Quoted(folder));
}

std::string TempSiblingPath(const std::string& path) { return path + ".tmp"; }

std::string TempSiblingReplacingExtension(const std::string& path) {
  std::filesystem::path temp(path);
  temp.replace_extension(".tmp");
  return temp.string();
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the temporary sibling for this writer alone, emptied. Another process may write the same
// file at the same moment (a second instance of the program, a second computer on a shared
// folder): each writer holds an exclusive lock on the sibling from opening it to the rename, and
// one that had to wait checks that the name still leads to the file it locked, since the writer
// before it may have renamed that very file over the target. On a file system without locks the
// writer goes on unguarded.
int OpenLockedTemporary(const std::string& temp_path) {
  for (;;) {
    Descriptor file(::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (file.Get() < 0) ThrowErrno("No se pudo crear", temp_path);
    const bool locked = ::flock(file.Get(), LOCK_EX) == 0;
    if (!locked) {
      if (errno == EINTR) continue;
      if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
        ThrowErrno("No se pudo crear", temp_path);
      }
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(file.Get(), &opened) != 0) ThrowErrno("No se pudo crear", temp_path);
    if (locked && (::stat(temp_path.c_str(), &named) != 0 || !SameFile(opened, named))) continue;
    // A device in place of the sibling (a test's /dev/full) has nothing to empty.
    if (S_ISREG(opened.st_mode) && ::ftruncate(file.Get(), 0) != 0) {
      ThrowErrno("No se pudo escribir", temp_path);
    }
    const int fd = file.Get();
    file.Release();
    return fd;
  }
}

void WriteAndReplace(const std::string& path, std::string_view bytes, const std::string& temp_path,
                     const std::filesystem::file_time_type* last_write_time) {
  InjectedFileFault::ThrowIfInjected(FileOperation::Write, path);
  Descriptor file(OpenLockedTemporary(temp_path));
  // The lock lasts until the rename: it belongs to the open file, which this copy keeps open once
  // the descriptor written through is closed.
  const Descriptor lock(::dup(file.Get()));
  try {
    if (lock.Get() < 0) ThrowErrno("No se pudo crear", temp_path);
    // The new file takes the access rights of the one it replaces, so a file the user
    // restricted stays restricted.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) ::fchmod(file.Get(), existing.st_mode & 07777);
    WriteAll(file.Get(), bytes, temp_path);
    if (::fsync(file.Get()) != 0) ThrowErrno("No se pudo escribir", temp_path);
    if (file.Close() != 0) ThrowErrno("No se pudo escribir", temp_path);
    if (last_write_time) {
      std::error_code error;
      std::filesystem::last_write_time(temp_path, *last_write_time, error);
      if (error) throw FileError(error.value(), "No se pudo escribir " + Quoted(temp_path));
    }
  } catch (...) {
    ::unlink(temp_path.c_str());
    throw;
  }
  if (::rename(temp_path.c_str(), path.c_str()) != 0) ThrowErrno("No se pudo reemplazar", path);
  SyncFolderOf(path);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& temp_path) {
  WriteAndReplace(path, bytes, temp_path, nullptr);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& temp_path,
                         std::filesystem::file_time_type last_write_time) {
  WriteAndReplace(path, bytes, temp_path, &last_write_time);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  WriteFileAtomically(path, bytes, TempSiblingPath(path));
}

}  // namespace vc::core
