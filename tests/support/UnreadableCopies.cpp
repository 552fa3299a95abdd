/*
 * Collects the text of the sibling files whose names start with the given file's name plus a fixed
 * suffix, sorted by content because directory order is unspecified.
 */
#include "support/UnreadableCopies.h"

#include <algorithm>
#include <filesystem>

#include "support/LogFileReader.h"

namespace vc::test {

std::vector<std::string> UnreadableCopiesOf(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string prefix = fs::path(path).filename().string() + ".unreadable-";
  std::vector<std::string> contents;
  std::error_code error;
  // The error_code overloads end the loop instead of throwing, so a missing directory gives an
  // empty result.
  for (fs::directory_iterator it(fs::path(path).parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with(prefix)) {
      contents.push_back(ReadFileText(it->path().string()));
    }
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

}  // namespace vc::test
