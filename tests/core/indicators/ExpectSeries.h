#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace vc::core {

// The series equals the expected one within 1e-9, NaN where a NaN is expected.
inline void ExpectSeries(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(actual[i])) << actual[i];
    } else {
      EXPECT_NEAR(actual[i], expected[i], 1e-9);
    }
  }
}

}  // namespace vc::core
