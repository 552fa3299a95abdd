/*
 * Joins an error's type name, message and top frame into a text key and counts it in a map; the
 * count decides whether this occurrence is logged. The key is built before the mutex is taken, so
 * the lock covers just the map and its counter.
 */
#include "core/util/RepeatedErrorThrottle.h"

#include <limits>
#include <string_view>

#include "core/util/ExceptionText.h"

namespace vc::core {

std::pair<bool, int> RepeatedErrorThrottle::Register(const std::exception_ptr& error) {
  const std::string key =
      ExceptionTypeName(error) + "|" + ExceptionMessage(error) + "|" + TopFrame(error);
  std::lock_guard lock(mutex_);
  int& count = occurrences_[key];
  // Stops at the largest int instead of overflowing.
  if (count < std::numeric_limits<int>::max()) ++count;
  const int n = count;
  // True for occurrences 1, 100, 200 and so on.
  return {n == 1 || n % ReportEvery == 0, n};
}

std::string RepeatedErrorThrottle::TopFrame(const std::exception_ptr& error) {
  // C++ exceptions carry no stack trace; only our own error types know where they were thrown.
  const std::string site = ExceptionSite(error);
  const std::string_view first_line = std::string_view(site).substr(0, site.find('\n'));
  const size_t begin = first_line.find_first_not_of(" \t\r\n\f\v");
  if (begin == std::string_view::npos) return {};
  const size_t end = first_line.find_last_not_of(" \t\r\n\f\v");
  return std::string(first_line.substr(begin, end - begin + 1));
}

}  // namespace vc::core
