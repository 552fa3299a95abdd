#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The stores the crash-safety tests kill a writer of, one case per store. The writer program runs
// a case's writing side until it is killed; the test then reads what was left with the program's
// own reader, through the same case.
namespace vc::test::crash {

// Called by a writer once a change has returned; the value names the change.
using Committed = std::function<void(int64_t value)>;

// What a killed writer left, as the program reads it.
struct Verdict {
  std::string Fault;         // empty when the store holds what it must
  int64_t ContinueFrom = 0;  // the value the next writer counts on from
};

class StoreCase {
 public:
  virtual ~StoreCase() = default;
  // Makes the changes from + 1, from + 2, ... to the store in `folder` until the process is
  // killed; throws on a failed change.
  virtual void WriteUntilKilled(const std::string& folder, int64_t from,
                                const Committed& committed) const = 0;
  // Reads the store in `folder` after a kill; `committed` holds every change reported so far.
  virtual Verdict Check(const std::string& folder, const std::vector<int64_t>& committed) const = 0;
};

// The cases by name, in a fixed order.
struct NamedCase {
  std::string_view Name;
  const StoreCase* Case;
};
const std::vector<NamedCase>& StoreCases();
// Null for an unknown name.
const StoreCase* FindStoreCase(std::string_view name);

// The settings files, and the files the program keeps as it is used.
std::vector<NamedCase> SettingsFileCases();
std::vector<NamedCase> StateFileCases();
// The SQLite stores: recorded ticks, downloaded history and cached footprint candles.
std::vector<NamedCase> DatabaseCases();

}  // namespace vc::test::crash
