/*
 * Tests counting repeated exceptions so that only some of them get logged. Register returns
 * whether to log this occurrence and its number so far. Occurrences are counted together when
 * type, message and throw site match. The throw site comes from TopFrame, which finds one in the
 * project's own errors but gives an empty text for standard exceptions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/util/Errors.h"
#include "core/util/RepeatedErrorThrottle.h"

namespace vc::core {
namespace {

// The line where InvalidOperationFromHere creates its error, set on each call so that the test
// need not hard-code it.
int here_line = 0;

std::exception_ptr InvalidOperationFromHere(const std::string& message) {
  // The + 1 points at the return below, so the two lines have to stay next to each other.
  here_line = __LINE__ + 1;
  return std::make_exception_ptr(InvalidOperationError(message));
}

// Same type and message as the function above; only the place differs, which is what the test of
// separate counts relies on.
std::exception_ptr InvalidOperationFromThere(const std::string& message) {
  return std::make_exception_ptr(InvalidOperationError(message));
}

// In 250 occurrences, numbers 1, 100 and 200 are logged. The number keeps rising on those that are
// not logged, so a logged one tells how many there have been.
TEST(RepeatedErrorThrottle, LogsFirstAndEveryHundredthWithItsNumber) {
  RepeatedErrorThrottle throttle;
  std::vector<std::pair<bool, int>> logged;
  for (int i = 0; i < 250; ++i) {
    const auto result = throttle.Register(std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(result.second, i + 1);
    if (result.first) logged.push_back(result);
  }
  EXPECT_THAT(logged,
              testing::ElementsAre(std::pair{true, 1}, std::pair{true, 100}, std::pair{true, 200}));
}

TEST(RepeatedErrorThrottle, TypeAndMessageTellExceptionsApart) {
  RepeatedErrorThrottle throttle;
  EXPECT_EQ(throttle.Register(std::make_exception_ptr(std::runtime_error("a"))).second, 1);
  EXPECT_EQ(throttle.Register(std::make_exception_ptr(std::runtime_error("b"))).second, 1);
  EXPECT_EQ(throttle.Register(std::make_exception_ptr(std::logic_error("a"))).second, 1);
  // The repeated "a" continues at 2 although other errors came in between: counts are kept per
  // error, not per run of equal ones.
  EXPECT_EQ(throttle.Register(std::make_exception_ptr(std::runtime_error("a"))).second, 2);
}

TEST(RepeatedErrorThrottle, OurErrorsFromDifferentPlacesCountSeparately) {
  RepeatedErrorThrottle throttle;
  EXPECT_EQ(throttle.Register(InvalidOperationFromHere("igual")).second, 1);
  EXPECT_EQ(throttle.Register(InvalidOperationFromThere("igual")).second, 1);
  EXPECT_EQ(throttle.Register(InvalidOperationFromHere("igual")).second, 2);
}

TEST(RepeatedErrorThrottle, TopFrameIsTheThrowSiteOrEmpty) {
  // Standard exceptions carry no place: equal ones from different places count together.
  EXPECT_EQ(RepeatedErrorThrottle::TopFrame(std::make_exception_ptr(std::runtime_error("x"))), "");
  EXPECT_EQ(RepeatedErrorThrottle::TopFrame(nullptr), "");
  // This call also sets here_line, so it has to come before the check that uses it.
  const std::string frame = RepeatedErrorThrottle::TopFrame(InvalidOperationFromHere("x"));
  EXPECT_THAT(frame, testing::StartsWith("en "));
  EXPECT_THAT(frame, testing::HasSubstr("InvalidOperationFromHere"));
  EXPECT_THAT(frame, testing::HasSubstr(
                         "(RepeatedErrorThrottleTest.cpp:" + std::to_string(here_line) + ")"));
}

}  // namespace
}  // namespace vc::core
