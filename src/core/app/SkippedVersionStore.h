#pragma once

#include <string>
#include <string_view>

namespace vc::core {

// The version the user chose to skip: "skipped_update.txt" in the data folder, one version
// text in UTF-8 without a line end.
class SkippedVersionStore {
 public:
  static constexpr std::string_view FileName = "skipped_update.txt";

  explicit SkippedVersionStore(std::string data_folder);

  // The stored version without surrounding white space; "" when there is none or the file
  // cannot be read.
  std::string Read() const;
  // Replaces the stored version, creating the data folder when missing. Throws FileError.
  void Skip(std::string_view version) const;

 private:
  std::string path_;
};

}  // namespace vc::core
