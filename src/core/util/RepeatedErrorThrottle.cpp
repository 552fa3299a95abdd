#include "core/util/RepeatedErrorThrottle.h"

#include "core/util/ExceptionText.h"

namespace vc::core {

std::pair<bool, int> RepeatedErrorThrottle::Register(const std::exception_ptr& error) {
  const std::string key =
      ExceptionTypeName(error) + "|" + ExceptionMessage(error) + "|" + TopFrame(error);
  std::lock_guard lock(mutex_);
  const int n = ++occurrences_[key];
  return {n == 1 || n % kReportEvery == 0, n};
}

std::string RepeatedErrorThrottle::TopFrame(const std::exception_ptr&) {
  // C++ exceptions carry no stack trace.
  return {};
}

}  // namespace vc::core
