#pragma once

#include <QTemporaryDir>
#include <string>
#include <vector>

namespace vc::test {

// Sends the run log to a file of a temporary folder for the life of the object, so a test can
// read what was logged. Shuts the log down afterwards.
class CapturedLog {
 public:
  CapturedLog();
  ~CapturedLog();
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::vector<std::string> Lines() const;
  // How many lines contain the text.
  int Count(const std::string& text) const;

 private:
  QTemporaryDir dir_;
  std::string file_;
};

}  // namespace vc::test
