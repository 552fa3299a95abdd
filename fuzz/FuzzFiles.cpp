/*
 * Puts fuzz bytes into a real file for parsers that take a path, in a folder made on first use,
 * emptied before each input and removed at normal exit.
 */
#include "FuzzFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vc::fuzz {

const std::string& InputFolder() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string& folder = *new std::string([] {
    // User 1000 running process 42 gets vc-fuzz-1000/42 under the temp directory, so fuzzers
    // running side by side don't empty each other's folder.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("vc-fuzz-" + std::to_string(getuid())) /
                                       std::to_string(getpid());
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all);
    return path.string();
  }());
  static const bool cleaned_at_exit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(folder, ignored);
           }) == 0;
  }();
  (void)cleaned_at_exit;
  return folder;
}

std::string WriteInput(std::string_view name, std::string_view bytes) {
  const std::filesystem::path folder = InputFolder();
  // Files a store left beside the last input would otherwise carry over and make a result depend
  // on earlier inputs.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::filesystem::remove_all(entry.path());
  }
  const std::filesystem::path path = folder / name;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace vc::fuzz
