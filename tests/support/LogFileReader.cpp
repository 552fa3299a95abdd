/*
 * Loads a whole file into memory and cuts it into lines there, so a test can count the lines
 * holding a given text.
 */
#include "support/LogFileReader.h"

#include <QFile>

namespace vc::test {

std::string ReadFileText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

std::vector<std::string> ReadLogLines(const std::string& path) {
  const std::string text = ReadFileText(path);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over the two bytes of CR LF; after an unterminated last line this passes the end and
    // stops the loop.
    start = end + 2;
  }
  return lines;
}

int CountLinesWith(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace vc::test
