/*
 * Tests turning doubles into text and rounding them, with tables of exact expected results. Fixed
 * and Number work from the exact stored value, Custom first reduces it to 15 significant digits,
 * and General gives the shortest text that reads back the same. The same input can therefore round
 * differently from one function to another. The last two tests cover the rounding helpers and the
 * saturating casts to integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// One value with its expected text from Fixed, without thousands separators, and from Number, with
// them.
struct FormatCase {
  double value;
  int decimals;
  const char* fixed;
  const char* number;
};

TEST(NumberFormatTest, StandardFormatsRoundTheExactValueHalfAwayFromZero) {
  // The last row shows that the stored value is printed in full: 12345678901234567890 is held as
  // 12345678901234567168, and those digits appear instead of zeros.
  const FormatCase cases[] = {
      {1234.5, 2, "1234.50", "1,234.50"},
      {0.125, 2, "0.13", "0.13"},  // an exact tie goes away from zero
      {-0.125, 2, "-0.13", "-0.13"},
      {2.675, 2, "2.67", "2.67"},  // 2.675 is stored just below the tie
      {1.005, 2, "1.00", "1.00"},
      {2.5, 0, "3", "3"},
      {-2.5, 0, "-3", "-3"},
      {999.995, 2, "1000.00", "1,000.00"},  // stored just above the tie: carries
      {999999.999, 2, "1000000.00", "1,000,000.00"},
      {0, 2, "0.00", "0.00"},
      {-0.001, 2, "-0.00", "-0.00"},  // the sign of a negative value stays
      {1234567.891, 0, "1234568", "1,234,568"},
      {5, 0, "5", "5"},
      {12345678901234567890.0, 1, "12345678901234567168.0", "12,345,678,901,234,567,168.0"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(NumberFormat::Fixed(c.value, c.decimals), c.fixed) << c.value;
    EXPECT_EQ(NumberFormat::Number(c.value, c.decimals), c.number) << c.value;
  }
}

TEST(NumberFormatTest, CustomPatterns) {
  // Sections are separated by semicolons, for positive, negative and zero. The section is settled
  // after rounding: -0.001 under "+0.##;-0.##" rounds to zero and prints +0. 2.675 becomes
  // 2.67500000000000 at 15 digits, a tie that goes up to 2.68, while Fixed above gives 2.67.
  struct Case {
    double value;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {0.1, "0.################", "0.1"},
      {0.25, "0.################", "0.25"},
      {0.0001, "0.################", "0.0001"},
      {5, "0.################", "5"},
      {2.675, "0.##", "2.68"},  // 15 significant digits first, then the pattern's rounding
      {1.5, "0.##", "1.5"},
      {-1.5, "0.##", "-1.5"},
      {-0.001, "0.##", "0"},  // rounds to zero: no sign
      {3.14159, "+0.##;-0.##", "+3.14"},
      {-3.14159, "+0.##;-0.##", "-3.14"},
      {0, "+0.##;-0.##", "+0"},
      {-0.001, "+0.##;-0.##", "+0"},  // a negative that rounds to zero takes the first section
      {0, "0.0;-0.0;zero", "zero"},
      {1234567.5, "#,##0.00", "1,234,567.50"},
      {0.5, "#.##", ".5"},
      {7, "00", "07"},
      {6800.5, "0.00 'pts'", "6800.50 pts"},
      {0.256, "0.0%", "25.6%"},
      {-12.3, "+0.0;-0.0;+0.0", "-12.3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFormat::Custom(c.value, c.pattern), c.expected)
        << c.value << " with " << c.pattern;
  }
}

TEST(NumberFormatTest, GeneralIsTheShortestRoundTripText) {
  EXPECT_EQ(NumberFormat::General(0.1), "0.1");
  EXPECT_EQ(NumberFormat::General(6800.25), "6800.25");
  EXPECT_EQ(NumberFormat::General(1700000123.4), "1700000123.4");
  // 1e16 is already in exponent form, with the same layout that WriteJson uses.
  EXPECT_EQ(NumberFormat::General(1e16), "1E+16");
  EXPECT_EQ(NumberFormat::General(1e-5), "1E-05");
  EXPECT_EQ(NumberFormat::General(0.0001), "0.0001");
  EXPECT_EQ(NumberFormat::General(-2), "-2");
  EXPECT_EQ(NumberFormat::General(std::nan("")), "NaN");
  EXPECT_EQ(NumberFormat::Grouped(-1234567), "-1,234,567");
}

TEST(RoundingTest, HalfEvenAndAwayFromZero) {
  // 2.5 and 3.5 are both exact ties, and half-even takes each to its even neighbour, 2 and 4.
  // Testing only 3.5 would not tell the two rules apart.
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundAwayFromZero(2.5), 3);
  EXPECT_EQ(RoundAwayFromZero(-2.5), -3);
  EXPECT_EQ(RoundAwayFromZero(1020.9999999999999, 9), 1021);
  // 0.125 is stored exactly, so it is a true tie at two decimals and the two functions have to
  // differ.
  EXPECT_EQ(RoundHalfEven(0.125, 2), 0.12);
  EXPECT_EQ(RoundAwayFromZero(0.125, 2), 0.13);
}

TEST(RoundingTest, CastsSaturateAndNanGivesZero) {
  EXPECT_EQ(SaturatingToInt32(1e300), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(SaturatingToInt32(-1e300), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(SaturatingToInt32(std::nan("")), 0);
  EXPECT_EQ(SaturatingToInt64(std::numeric_limits<double>::infinity()),
            std::numeric_limits<int64_t>::max());
  // The cast drops the fraction towards zero; rounding would give -8.
  EXPECT_EQ(SaturatingToInt32(-7.9), -7);
}

}  // namespace
}  // namespace vc::core
