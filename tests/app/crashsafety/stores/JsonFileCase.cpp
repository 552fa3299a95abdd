/*
 * Writes rising numbers to a store of one JSON file until the process is killed, then judges what
 * was left. A value is reported after its write has returned, so the highest one reported is the
 * least the file may hold. Check examines the raw text first and calls the store's reader
 * afterwards, because the reader may move an unreadable file aside.
 */
#include "app/crashsafety/stores/JsonFileCase.h"

#include <algorithm>
#include <filesystem>

#include "core/util/AtomicFile.h"
#include "core/util/Json.h"

namespace vc::test::crash {
namespace {

namespace fs = std::filesystem;

// A copy a reader keeps of a file it could not read (SetAsideUnreadable, ".corrupt").
std::optional<std::string> SetAsideCopy(const std::string& folder) {
  // With the error code, a folder that cannot be opened yields no entries instead of an exception.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".unreadable-") != std::string::npos || name.ends_with(".corrupt")) return name;
  }
  return std::nullopt;
}

}  // namespace

void JsonFileCase::WriteUntilKilled(const std::string& folder, int64_t from,
                                    const Committed& committed) const {
  const ValueWriter write = OpenWriter(folder);
  for (int64_t value = from + 1;; ++value) {
    write(value);
    committed(value);
  }
}

Verdict JsonFileCase::Check(const std::string& folder,
                            const std::vector<int64_t>& committed) const {
  // Zero stands for no change reported yet; the next writer then starts at 1.
  const int64_t last =
      committed.empty() ? 0 : *std::max_element(committed.begin(), committed.end());
  Verdict verdict{.ContinueFrom = last};
  const std::string path = FilePath(folder);
  const std::optional<std::string> text = core::ReadFileIfExists(path);
  if (!text) {
    verdict.Fault = path + " is missing";
    return verdict;
  }
  if (text->empty()) {
    verdict.Fault = path + " is empty";
    return verdict;
  }
  try {
    if (!core::ParseJson(*text).is_object()) verdict.Fault = path + " holds no JSON object";
  } catch (const core::JsonError& error) {
    verdict.Fault = path + " is torn: " + error.what();
  }
  if (!verdict.Fault.empty()) return verdict;

  const auto stored = [this](int64_t value) { return Modulus() ? value % Modulus() : value; };
  const std::optional<int64_t> read = Read(folder);
  // The write after the last reported one may have landed before the kill. With last 7 and a
  // modulus of 5, both 2 and 3 pass; a reader that gives nothing matches neither.
  if (read != stored(last) && read != stored(last + 1)) {
    verdict.Fault = path + " reads as " + (read ? std::to_string(*read) : "nothing of ours") +
                    " after change " + std::to_string(last) + " returned (stored as " +
                    std::to_string(stored(last)) + ")";
  } else if (const std::optional<std::string> copy = SetAsideCopy(folder)) {
    verdict.Fault = "the reader set " + *copy + " aside as unreadable";
  }
  return verdict;
}

}  // namespace vc::test::crash
