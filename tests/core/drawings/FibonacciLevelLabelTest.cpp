/*
 * Checks that the ratio takes the decimal separator of the current locale and drops needless
 * zeros, while the price keeps a point and exactly the number of decimals asked for.
 */
#include <gtest/gtest.h>

#include "core/drawings/FibonacciLevelLabel.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

TEST(FibonacciLevelLabelTest, RatioInTheUserLocalePriceInvariant) {
  {
    test::LocaleGuard spanish(QLocale("es_ES"));
    EXPECT_EQ(FibonacciLevelLabel({0.38, 106.2}, 2), "0,38  (106.20)");
    EXPECT_EQ(FibonacciLevelLabel({1.68, 4321.5}, 2), "1,68  (4321.50)");
    EXPECT_EQ(FibonacciLevelLabel({2, 125}, 1), "2  (125.0)");
  }
  {
    test::LocaleGuard invariant(QLocale::c());
    EXPECT_EQ(FibonacciLevelLabel({0.5, 105}, 2), "0.5  (105.00)");
  }
}

}  // namespace
}  // namespace vc::core
