/*
 * Tests finding when a process started, both from a sample stat line in the Linux /proc layout and
 * for the running test itself.
 */
#include <gtest/gtest.h>

#include "core/util/ProcessStart.h"

namespace vc::core {
namespace {

TEST(ProcessStartTest, TheStartTimeIsTheTwentySecondField) {
  // A command name with spaces and a closing parenthesis of its own.
  const std::string line =
      "4242 (odd) name) S 1 4242 4242 0 -1 4194560 1 0 0 0 3 1 0 0 20 0 1 0 987654 1000 50 "
      "18446744073709551615";
  // Fields can be counted only after the last closing parenthesis. There S is field 3, which makes
  // 987654 field 22.
  EXPECT_EQ(StartTicksFromStat(line), 987654u);
  EXPECT_EQ(StartTicksFromStat("4242 (x) S 1 2 3"), std::nullopt);
  EXPECT_EQ(StartTicksFromStat("no name at all"), std::nullopt);
  // Field 22 is 12ab here: a number with trailing letters is refused, not read as 12.
  EXPECT_EQ(StartTicksFromStat("1 (x) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12ab 1"),
            std::nullopt);
}

TEST(ProcessStartTest, ThisProcessStartedAMomentAgo) {
  const std::optional<double> since = MillisecondsSinceProcessStart();
  ASSERT_TRUE(since.has_value());
  EXPECT_GE(*since, 0.0);
  // One hour, a loose bound that still catches a wrong unit or a wrong starting point.
  EXPECT_LT(*since, 3'600'000.0);
}

}  // namespace
}  // namespace vc::core
