/*
 * Works out per-user paths through Qt's standard locations and turns outside text into a single
 * path component. Only the temporary folder is created here.
 */
#include "core/util/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace vc::core {

std::string DataFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(base).filePath(QStringLiteral("VelmorinCharts")).toStdString();
}

std::string DataFile(const std::string& name) {
  return QDir(QString::fromStdString(DataFolder()))
      .filePath(QString::fromStdString(name))
      .toStdString();
}

std::string PrivateTempFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  const QString path = QDir(base).filePath(QStringLiteral("VelmorinCharts"));
  QDir().mkpath(path);
  // Set on each call, because mkpath leaves the rights of an existing folder as they are.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path.toStdString();
}

std::string SafeFileName(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
  // characters.
  for (unsigned char c : text) {
    const bool bad = c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                     c == '"' || c == '<' || c == '>' || c == '|';
    out.push_back(bad ? '_' : static_cast<char>(c));
  }
  // "" becomes "_" and ".." becomes "_..", so the name never means a folder.
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

}  // namespace vc::core
