#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Files read or written block by block, for copies and downloads whose size is not bounded.
// Every failure throws FileError (core/util/AtomicFile.h) naming the path.
namespace vc::core {

// A file opened for reading; other readers are not kept out.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int64_t Size() const;
  // Up to `capacity` bytes; 0 at the end of the file.
  size_t Read(char* buffer, size_t capacity);

 private:
  std::string path_;
  int fd_ = -1;
};

// A file created, or emptied when it exists, for writing; with Append kept and written at its
// end instead.
class OutputFile {
 public:
  enum class Mode { Replace, Append };

  explicit OutputFile(const std::string& path, Mode mode = Mode::Replace);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // Closes the file now and reports an error the system kept until then.
  void Close();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace vc::core
