#pragma once

#include <QTime>
#include <mutex>
#include <string>
#include <vector>

namespace vc::app {

// The report of a diagnostic probe: lines of the local time and a message, appended whole from
// any thread and written once at the end.
class ProbeReport {
 public:
  // Appends "HH:mm:ss.fff  message" and CR LF, the time local and with the locale's separator.
  void Line(const std::string& message);
  // The messages so far, oldest first, without their times.
  std::vector<std::string> Messages() const;
  // The report as it would be written so far.
  std::string Text() const;
  // UTF-8 with a byte-order mark, replacing the file. Throws core::FileError.
  void Write(const std::string& path) const;

  // "HH:mm:ss", or "HH:mm:ss.fff" with milliseconds, with the current locale's time separator.
  static std::string TimeText(const QTime& time, bool milliseconds);

 private:
  mutable std::mutex mutex_;
  std::string text_;
  std::vector<std::string> messages_;
};

}  // namespace vc::app
