#pragma once

#include <string>

namespace vc::core {

// The mark that a VelmorinCharts process is running: a lock file in the data folder, held while
// the windowed program runs. A second instance is not refused: it runs without the mark and logs
// a Warning. A lock left by a process that died is taken over.
class InstanceMarker {
 public:
  static constexpr const char* kFileName = "VelmorinCharts.Instance.lock";

  // Takes the mark if it is free. Never fails: problems are logged as warnings.
  static void Hold();
  // Gives the mark up; again, or without Hold, it does nothing.
  static void Release();
  static bool IsHeld();
  // The lock file's path in the data folder.
  static std::string Path();
};

}  // namespace vc::core
