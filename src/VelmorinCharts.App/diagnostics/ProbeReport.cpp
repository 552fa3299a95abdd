/*
 * Collects time-stamped lines in memory under one mutex and turns them into a file only when Write
 * is called. Line keeps two records in step, the formatted text and the bare messages, and the
 * readers return copies.
 */
#include "VelmorinCharts.App/diagnostics/ProbeReport.h"

#include <QLocale>
#include <cstdio>

#include "core/util/AtomicFile.h"
#include "core/util/LocaleSeparators.h"

namespace vc::app {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Padded(int value, int width) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%0*d", width, value);
  return digits;
}

}  // namespace

void ProbeReport::Line(const std::string& message) {
  // The time is read before the lock is taken, so lines from competing threads can be stored
  // slightly out of time order.
  std::string line = TimeText(QTime::currentTime(), true);
  line += "  ";
  line += message;
  line += "\r\n";
  std::lock_guard lock(mutex_);
  text_ += line;
  messages_.push_back(message);
}

std::vector<std::string> ProbeReport::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::string ProbeReport::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void ProbeReport::Write(const std::string& path) const {
  std::string bytes(kByteOrderMark);
  // Text takes the mutex itself and returns a copy, so the file is written without holding up
  // Line.
  bytes += Text();
  core::WriteFileAtomically(path, bytes);
}

std::string ProbeReport::TimeText(const QTime& time, bool milliseconds) {
  const std::string separator = core::TimeSeparator(QLocale());
  std::string text = Padded(time.hour(), 2) + separator + Padded(time.minute(), 2) + separator +
                     Padded(time.second(), 2);
  if (milliseconds) text += "." + Padded(time.msec(), 3);
  return text;
}

}  // namespace vc::app
