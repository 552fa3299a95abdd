/*
 * Checks the one-line latency summary that Percentiles::Describe builds from unsorted millisecond
 * samples. The separator tests hold a locale guard because the decimals follow the current default
 * locale.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "VelmorinCharts.App/diagnostics/Percentiles.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

TEST(PercentilesTest, TakesTheSortedSampleAtTheFloorOfTheFraction) {
  const test::LocaleGuard invariant(QLocale::c());
  // Sorted, the sample is 10, 20, 30, 40; index floor(0.5 * 4) = 2 gives 30, and floor(0.95 * 4) =
  // 3 gives 40.
  EXPECT_EQ(Percentiles::Describe({40, 10, 30, 20}),
            "n=4  p50=30.0ms  p95=40.0ms  p99=40.0ms  peor=40.0ms");
  // A tie rounds away from zero: 2.25 becomes 2.3.
  EXPECT_EQ(Percentiles::Describe({2.25}), "n=1  p50=2.3ms  p95=2.3ms  p99=2.3ms  peor=2.3ms");
}

TEST(PercentilesTest, SaysSoWithoutSamples) {
  EXPECT_EQ(Percentiles::Describe({}), "sin muestras");
}

TEST(PercentilesTest, WritesTheLocalesDecimalSeparator) {
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(Percentiles::Describe({10, 20, 30, 40}),
            "n=4  p50=30,0ms  p95=40,0ms  p99=40,0ms  peor=40,0ms");
}

}  // namespace
}  // namespace vc::app
