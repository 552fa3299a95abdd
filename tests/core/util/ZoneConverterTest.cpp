/*
 * Compares the converter's offsets and local times with those of QTimeZone, which serves as the
 * reference. The queries cluster around daylight saving changes, sweep several years in both
 * directions and run on several threads, because the converter remembers a span between calls and
 * the order of queries therefore matters. The rest covers an unknown zone and the rounding of
 * fractional seconds to milliseconds.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "core/util/ZoneConverter.h"

namespace vc::core {
namespace {

int64_t Utc(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc())
      .toMSecsSinceEpoch();
}

// Seconds to add to UTC to get local time, for example 7200 for Madrid in summer.
int QtOffset(const QTimeZone& zone, int64_t utc_millis) {
  return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc_millis, QTimeZone::utc()));
}

struct SwitchCase {
  const char* Zone;
  int64_t Switch;  // the UTC instant of a DST change
};

class ZoneConverterSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

// Walks across the switch forwards, backwards and in jumps, so each query either stays in the
// remembered span or leaves it, and every answer must match Qt's.
TEST_P(ZoneConverterSwitchTest, EqualsQtAroundTheSwitch) {
  const SwitchCase c = GetParam();
  ZoneConverter converter{std::string(c.Zone)};
  const QTimeZone zone(c.Zone);
  ASSERT_TRUE(zone.isValid());
  constexpr int64_t kMinute = 60'000;
  // The steps shift the whole grid of queries. With step 0 the forward walk passes the switch from
  // 3 minutes before to 4 minutes after, without landing on it, which is why the edge itself is
  // checked separately at the end.
  for (int64_t step : std::initializer_list<int64_t>{-3 * 60 * kMinute, -kMinute, -1, 0, 1, kMinute,
                                                     90 * kMinute}) {
    for (int64_t delta = -6 * 60 * kMinute; delta <= 6 * 60 * kMinute; delta += 7 * kMinute) {
      const int64_t t = c.Switch + delta + step;
      EXPECT_EQ(converter.OffsetSeconds(t), QtOffset(zone, t)) << c.Zone << " at " << t;
      EXPECT_EQ(converter.LocalMillis(t), t + QtOffset(zone, t) * int64_t{1000});
    }
    for (int64_t delta = 6 * 60 * kMinute; delta >= -6 * 60 * kMinute; delta -= 11 * kMinute) {
      const int64_t t = c.Switch + delta + step;
      EXPECT_EQ(converter.OffsetSeconds(t), QtOffset(zone, t)) << c.Zone << " at " << t;
    }
  }
  // The change itself: the last millisecond before and the first one after.
  EXPECT_NE(converter.OffsetSeconds(c.Switch - 1), converter.OffsetSeconds(c.Switch));
  EXPECT_EQ(converter.OffsetSeconds(c.Switch), QtOffset(zone, c.Switch));
  EXPECT_EQ(converter.OffsetSeconds(c.Switch - 1), QtOffset(zone, c.Switch - 1));
}

// New York changes at 02:00 local time: 07:00 UTC in March, coming from UTC-5, and 06:00 UTC in
// November, coming from UTC-4. Madrid changes at 01:00 UTC both times.
INSTANTIATE_TEST_SUITE_P(DstSwitches, ZoneConverterSwitchTest,
                         ::testing::Values(SwitchCase{"America/New_York", Utc(2024, 3, 10, 7, 0)},
                                           SwitchCase{"America/New_York", Utc(2024, 11, 3, 6, 0)},
                                           SwitchCase{"Europe/Madrid", Utc(2024, 3, 31, 1, 0)},
                                           SwitchCase{"Europe/Madrid", Utc(2024, 10, 27, 1, 0)}));

TEST(ZoneConverterTest, EqualsQtOverYearsInBothDirections) {
  const QTimeZone zone("America/New_York");
  ZoneConverter converter{std::string("America/New_York")};
  constexpr int64_t kDay = 86'400'000;
  // Five days and one hour per step, so the time of day moves on as well as the date.
  for (int64_t t = Utc(2019, 1, 1, 0, 0); t < Utc(2027, 1, 1, 0, 0); t += 5 * kDay + 3'600'000) {
    ASSERT_EQ(converter.OffsetSeconds(t), QtOffset(zone, t));
  }
  for (int64_t t = Utc(2027, 1, 1, 0, 0); t > Utc(2019, 1, 1, 0, 0); t -= 3 * kDay + 1'800'000) {
    ASSERT_EQ(converter.OffsetSeconds(t), QtOffset(zone, t));
  }
}

// Converters on several threads share one resolved zone; each must still answer as Qt does.
TEST(ZoneConverterTest, ThreadsShareAZone) {
  // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
  // needed.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      ZoneConverter converter{std::string("Europe/Madrid")};
      const QTimeZone zone("Europe/Madrid");  // the reference, one per thread
      // Each thread starts an hour after the one before, so they ask for different instants.
      for (int64_t at = Utc(2020, 1, 1, 0, 0) + t * 3'600'000; at < Utc(2026, 1, 1, 0, 0);
           at += 13 * 86'400'000LL) {
        if (converter.OffsetSeconds(at) != QtOffset(zone, at)) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(ZoneConverterTest, UnknownZoneConvertsAsUtc) {
  ZoneConverter converter{std::string("Nowhere/Atlantis")};
  EXPECT_FALSE(converter.Zone().isValid());
  // The int64_t argument is taken as milliseconds; a double, as in the Madrid case below, is taken
  // as seconds.
  EXPECT_EQ(converter.LocalMillis(int64_t{1'700'000'000'000}), 1'700'000'000'000);
}

TEST(ZoneConverterTest, SecondsRoundToTheMillisecondHalvesToEven) {
  EXPECT_EQ(ZoneConverter::ToMillis(1.0), 1000);
  EXPECT_EQ(ZoneConverter::ToMillis(0.0005), 0);  // 0.5 ms goes to the even 0
  EXPECT_EQ(ZoneConverter::ToMillis(0.0015), 2);  // 1.5 ms goes to the even 2
  EXPECT_EQ(ZoneConverter::ToMillis(-0.0015), -2);
  // Not a number becomes 0 rather than an undefined conversion to an integer.
  EXPECT_EQ(ZoneConverter::ToMillis(std::nan("")), 0);
  ZoneConverter madrid{std::string("Europe/Madrid")};
  // 2024-07-01 00:00:00.0004 UTC is 02:00:00.000 in Madrid.
  EXPECT_EQ(madrid.LocalMillis(Utc(2024, 7, 1, 0, 0) / 1000.0 + 0.0004), Utc(2024, 7, 1, 2, 0));
}

}  // namespace
}  // namespace vc::core
