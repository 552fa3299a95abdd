#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/WindowLayout.h"
#include "core/util/Json.h"

namespace vc::core {

// Reads and writes the layouts of the open windows. Holds only its path: no cache, no events.
// Reading is lenient: each value falls back to its default on its own, an entry whose
// instrument is not registered is dropped, and only a file that cannot be read at all (or has
// no "windows" array) gives the empty workspace.
class WorkspaceLayoutStore {
 public:
  static constexpr std::string_view FileName = "workspace.net.json";

  explicit WorkspaceLayoutStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // Never fails for a missing, unreadable or malformed file: those give the empty workspace. A
  // file that cannot be read is logged, and a malformed one is also kept aside
  // (SetAsideUnreadable) before the next save replaces it.
  WorkspaceLayout Load() const;

  // Replaces the file in a single rename; failures reach the caller and leave the earlier file.
  void Save(const WorkspaceLayout& layout) const;

  // Whether Load takes its windows from this document rather than giving the empty workspace.
  static bool Accepts(const Json& root);

 private:
  static std::optional<std::string> ReadSymbol(const Json& window);
  static std::optional<std::string> ReadTimeframe(const Json& window);
  static std::optional<int32_t> ReadInt(const Json& window, std::string_view key);
  static std::optional<double> ReadNumber(const Json& window, std::string_view key);
  static std::optional<double> ReadSize(const Json& window, std::string_view key);
  static double ReadFraction(const Json& window, std::string_view key);
  static std::vector<ChartZoomState> ReadZooms(const Json& window);
  static std::vector<bool> ReadBools(const Json& window, std::string_view key);
  static std::vector<int32_t> ReadInts(const Json& window, std::string_view key);
  static std::vector<std::string> ReadTimeframes(const Json& window, std::string_view key);
  static ChartStyle ReadStyle(const Json& window);
  static std::optional<WindowLayout> ReadWindow(const Json& window);
  static Json WriteWindow(const WindowLayout& layout);
  WorkspaceLayout Unreadable(std::exception_ptr error) const;

  std::string path_;
};

}  // namespace vc::core
