#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/crashsafety/stores/StoreCase.h"

namespace vc::test::crash {

// A store that keeps one JSON file. Each change writes a value the program's reader gives back;
// after a kill the file must hold the last value whose write returned or the one being written
// then (old or new content), never a torn or empty file, and the reader must not have found
// anything to set aside.
class JsonFileCase : public StoreCase {
 public:
  // Writes one value. Made once per writer process, so a store object may live across writes.
  using ValueWriter = std::function<void(int64_t value)>;

  void WriteUntilKilled(const std::string& folder, int64_t from,
                        const Committed& committed) const final;
  Verdict Check(const std::string& folder, const std::vector<int64_t>& committed) const final;

 protected:
  // The file the reader reads.
  virtual std::string FilePath(const std::string& folder) const = 0;
  virtual ValueWriter OpenWriter(const std::string& folder) const = 0;
  // The value the program's reader takes from the file; none when it reads no value of ours.
  virtual std::optional<int64_t> Read(const std::string& folder) const = 0;
  // Values are stored modulo this (0: as they are), for stores that hold a small range.
  virtual int64_t Modulus() const { return 0; }
};

}  // namespace vc::test::crash
