#pragma once

#include <QDateTime>
#include <cstdint>
#include <string>

namespace vc::core {

// Names of the per-run log files and the removal of old runs.
struct RunLogFiles {
  static constexpr const char* kPrefix = "velmorincharts";
  static constexpr int RunsToKeep = 15;

  // The log folder: the data folder joined with "logs".
  static std::string FolderIn(const std::string& data_folder);
  // prefix-yyyyMMdd-HHmmss-pid.log
  static std::string NewRunFileName(const std::string& prefix, const QDateTime& start_time,
                                    int64_t process_id);
  // Deletes the oldest prefix-*.log files of the folder so that `keep` of them remain.
  static void DeleteOldRuns(const std::string& folder, const std::string& prefix, int keep);
};

}  // namespace vc::core
