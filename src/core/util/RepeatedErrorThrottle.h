#pragma once

#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vc::core {

// Counts repeats of one uncaught exception so the log records the first and every 100th. Two
// exceptions are the same when type, message and top frame agree.
class RepeatedErrorThrottle {
 public:
  static constexpr int ReportEvery = 100;

  // (whether to log this occurrence, the occurrence number starting at 1)
  std::pair<bool, int> Register(const std::exception_ptr& error);

  // First line of the exception's stack trace, trimmed; empty when none is known (for C++
  // exceptions only ours know where they were thrown, see ThrowSite).
  static std::string TopFrame(const std::exception_ptr& error);

 private:
  std::mutex mutex_;
  std::map<std::string, int> occurrences_;
};

}  // namespace vc::core
