#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/strategies/CopyGroup.h"
#include "core/trading/CopyGroupPorts.h"
#include "core/util/Json.h"

namespace vc::core {

// The saved copy groups, in "copy_groups.json". Keeps no groups in memory: every Load reads the
// file afresh. UI thread only; no lock.
//
// Reading keeps the valid groups in file order and drops the others without a message. A file
// that is missing, holds no "groups" array, cannot be read or holds a value of the wrong kind
// (one such value hides every group) reads as no groups; only a file the user may not read
// fails. Saving writes the list as given, after keeping the file once as ".bak-original" and,
// when it could not be read, keeping it aside (SetAsideUnreadable) so that its groups are not
// lost under the new list. Failures of a save reach the caller.
class CopyGroupStore final : public ICopyGroups {
 public:
  static constexpr std::string_view FileName = "copy_groups.json";
  static constexpr int32_t DefaultMaxMultiplier = 5;

  explicit CopyGroupStore(std::string path, int32_t max_multiplier = DefaultMaxMultiplier)
      : path_(std::move(path)), max_multiplier_(max_multiplier) {}

  const std::string& Path() const { return path_; }
  int32_t MaxMultiplier() const { return max_multiplier_; }

  std::vector<CopyGroup> Load() const override;
  void Save(const std::vector<CopyGroup>& groups) const;
  // A GroupTradingSession over the member sessions.
  std::shared_ptr<ITradingSession> CreateSession(
      const CopyGroup& group,
      std::map<std::string, std::shared_ptr<ITradingSession>> sessions) override;

  // Whether reading takes the groups of this document: a "groups" array whose values all have
  // their kinds.
  static bool Accepts(const Json& root);

 private:
  // Keeps a file that would not read aside before it is replaced.
  void KeepUnreadable() const;

  std::string path_;
  int32_t max_multiplier_;
};

}  // namespace vc::core
