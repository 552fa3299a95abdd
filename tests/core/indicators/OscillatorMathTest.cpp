/*
 * Checks the series functions under the oscillators against values worked out by hand. Each
 * function returns one value per input and fills the places where it has no result yet with NaN,
 * so results stay aligned with their candles. Ema steps over NaN inputs, while Sma and Stochastic
 * give NaN for a window that holds one. Bad periods throw in Sma, Rsi and Stochastic but leave Ema
 * without values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ExpectSeries.h"
#include "core/indicators/OscillatorMath.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(OscillatorMathTest, EmaStepsOverNanInputsAndSeedsAtThePeriodthValue) {
  // The seed is the mean of the first two numbers, 1.5 at index 3. The next value is 3 x 2/3 + 1.5
  // x 1/3 = 2.5.
  ExpectSeries(OscillatorMath::Ema(std::vector{kNan, kNan, 1.0, 2.0, 3.0}, 2),
               {kNan, kNan, kNan, 1.5, 2.5});
  // The gap does not restart the count: 1 and 3 seed at 2, then 5 x 2/3 + 2 x 1/3 = 4.
  ExpectSeries(OscillatorMath::Ema(std::vector{1.0, kNan, 3.0, 5.0}, 2), {kNan, kNan, 2, 4});
  EXPECT_TRUE(OscillatorMath::Ema(std::vector<double>{}, 3).empty());
  // A period of 0 never seeds.
  ExpectSeries(OscillatorMath::Ema(std::vector{1.0, 2.0}, 0), {kNan, kNan});
}

TEST(OscillatorMathTest, EmaOfAnExtremeStoredPeriodNeverSeedsNorOverflows) {
  // Adding 1 to the largest int is undefined behaviour, so the smoothing factor must not be
  // computed that way.
  for (const int period : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(period);
    ExpectSeries(OscillatorMath::Ema(std::vector{1.0, 2.0}, period), {kNan, kNan});
  }
}

TEST(OscillatorMathTest, SmaIsNanForEveryWindowHoldingANan) {
  // The NaN spoils the two windows that contain it, and the next one recovers with (4 + 5) / 2 =
  // 4.5. A plain running sum would stay NaN to the end.
  ExpectSeries(OscillatorMath::Sma(std::vector{1.0, 2.0, kNan, 4.0, 5.0, 6.0}, 2),
               {kNan, 1.5, kNan, kNan, 4.5, 5.5});
  EXPECT_THROW(OscillatorMath::Sma(std::vector{1.0}, 0), ArgumentError);
}

TEST(OscillatorMathTest, RsiFollowsWildersSmoothingByHand) {
  // changes +2 -1 +2 | +2 -1: seed 4/3 against 1/3, then (14/9, 2/9) and (28/27, 13/27)
  ExpectSeries(OscillatorMath::Rsi(std::vector{44.0, 46.0, 45.0, 47.0, 49.0, 48.0}, 3),
               {kNan, kNan, kNan, 80, 87.5, 2800.0 / 41});
}

TEST(OscillatorMathTest, RsiIsAHundredWhenRisingFiftyWhenFlatAndNanWhenTooShort) {
  ExpectSeries(OscillatorMath::Rsi(std::vector{1.0, 2.0, 3.0, 4.0, 5.0}, 2),
               {kNan, kNan, 100, 100, 100});
  ExpectSeries(OscillatorMath::Rsi(std::vector{7.0, 7.0, 7.0, 7.0}, 2), {kNan, kNan, 50, 50});
  // Three values have two changes, one fewer than the period.
  ExpectSeries(OscillatorMath::Rsi(std::vector{1.0, 2.0, 3.0}, 3), {kNan, kNan, kNan});
  EXPECT_THROW(OscillatorMath::Rsi(std::vector{1.0, 2.0, 3.0}, -1), ArgumentError);
}

TEST(OscillatorMathTest, StochasticPlacesTheValueInTheWindowsRange) {
  const std::vector values = {1.0, 2.0, 2.5};
  const std::vector highs = {2.0, 3.0, 4.0};
  const std::vector lows = {0.0, 1.0, 1.0};
  // At index 1 the window spans 0 to 3 and the value 2 lies at two thirds; at index 2 it spans 1
  // to 4 and 2.5 lies halfway.
  ExpectSeries(OscillatorMath::Stochastic(values, highs, lows, 2), {kNan, 200.0 / 3, 50});
  const std::vector flat = {5.0, 5.0, 5.0};
  ExpectSeries(OscillatorMath::Stochastic(flat, flat, flat, 2), {kNan, 50, 50});
  // Two ulps apart is rounding noise, a millionth is a range.
  const std::vector noise = {60.0, std::nextafter(std::nextafter(60.0, 99.0), 99.0), 60.0};
  // Taken as a real range, these values would give 100 and 0, just as the narrow ones below do.
  ExpectSeries(OscillatorMath::Stochastic(noise, noise, noise, 2), {kNan, 50, 50});
  const std::vector narrow = {60.0, 60.000001, 60.0};
  ExpectSeries(OscillatorMath::Stochastic(narrow, narrow, narrow, 2), {kNan, 100, 0});
  const std::vector gap = {1.0, kNan, 3.0, 4.0};
  // The window at index 3 is the first without the NaN: 4 is the top of 3 to 4.
  ExpectSeries(OscillatorMath::Stochastic(gap, gap, gap, 2), {kNan, kNan, kNan, 100});
  EXPECT_THROW(OscillatorMath::Stochastic(flat, flat, flat, 0), ArgumentError);
  // The three inputs are read side by side, so their lengths must agree.
  EXPECT_THROW(OscillatorMath::Stochastic(flat, highs, std::vector{1.0}, 2), ArgumentError);
}

}  // namespace
}  // namespace vc::core
