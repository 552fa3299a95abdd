/*
 * Builds the path of the log folder and the name of a run's log file, and trims the folder to a
 * number of files. The timestamp in a name is for the reader: deletion orders files by
 * modification time instead. The two sides meet only in the name pattern, prefix, dash and .log,
 * so a change to one needs the other.
 */
#include "core/util/RunLogFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace vc::core {

std::string RunLogFiles::FolderIn(const std::string& data_folder) {
  return QDir(QString::fromStdString(data_folder)).filePath(QStringLiteral("logs")).toStdString();
}

std::string RunLogFiles::NewRunFileName(const std::string& prefix, const QDateTime& start_time,
                                        int64_t process_id) {
  return prefix + "-" +
         QLocale::c().toString(start_time, QStringLiteral("yyyyMMdd-HHmmss")).toStdString() + "-" +
         std::to_string(process_id) + ".log";
}

void RunLogFiles::DeleteOldRuns(const std::string& folder, const std::string& prefix, int keep) {
  QDir dir(QString::fromStdString(folder));
  if (!dir.exists()) return;
  QFileInfoList entries =
      dir.entryInfoList({QString::fromStdString(prefix) + "-*.log"},
                        QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
  // Oldest first; equal times keep the listing order.
  std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.lastModified() < b.lastModified();
  });
  // With 18 files and keep 15 this is 3, so indices 0 to 2 go; with fewer files than keep it is
  // negative and the loop does not run.
  const qsizetype excess = entries.size() - keep;
  for (qsizetype i = 0; i < excess; ++i) {
    QFile::remove(entries[i].absoluteFilePath());  // a file that cannot go stays
  }
}

}  // namespace vc::core
