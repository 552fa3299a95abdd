/*
 * Checks the small value types around the connection: which ports count as live, how quantities
 * round, and how settings, trades and option chains compare and print. Equality here differs from
 * plain floating-point comparison, and numbers are printed in the current locale, so the test of
 * trade and chain text sets one first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ibkr/gateway/TwsConnectionSettings.h"
#include "ibkr/gateway/TwsOptionParameters.h"
#include "ibkr/gateway/TwsRecords.h"
#include "support/LocaleGuard.h"

using vc::ibkr::TwsConnectionSettings;
using vc::ibkr::TwsOptionParameters;
using vc::ibkr::TwsTrade;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TwsRecords, OnlyPorts4001And7496AreLive) {
  for (int port : {4001, 7496}) {
    TwsConnectionSettings settings = TwsConnectionSettings::Default(17, "");
    settings.Port = port;
    EXPECT_TRUE(settings.IsLivePort()) << port;
  }
  // Neighbours such as 4000 and 7495 show that the check is for exact ports, not a range.
  for (int port : {4002, 7497, 0, -1, 4000, 7495}) {
    TwsConnectionSettings settings = TwsConnectionSettings::Default(17, "");
    settings.Port = port;
    EXPECT_FALSE(settings.IsLivePort()) << port;
  }
}

TEST(TwsRecords, SettingsDefaultsEqualityAndText) {
  const TwsConnectionSettings settings = TwsConnectionSettings::Default(17, "DU1");
  EXPECT_EQ(ToString(settings),
            "TwsConnectionSettings { Host = 127.0.0.1, Port = 4001, ClientId = 17, Account = DU1, "
            "Exchange = CME, IsLivePort = True }");
  TwsConnectionSettings other = settings;
  EXPECT_EQ(other, settings);
  other.Exchange = "NYMEX";
  EXPECT_NE(other, settings);
}

TEST(TwsRecords, QuantitiesBecomeWholeContractsTowardZero) {
  EXPECT_EQ(vc::ibkr::WholeContracts(-2.7), -2);
  EXPECT_EQ(vc::ibkr::WholeContracts(2.7), 2);
  // Converting NaN or an out-of-range double straight to an integer is undefined in C++, so NaN
  // must give 0 and 1e12 must stop at 2147483647.
  EXPECT_EQ(vc::ibkr::WholeContracts(kNaN), 0);
  EXPECT_EQ(vc::ibkr::WholeContracts(1e12), std::numeric_limits<int32_t>::max());
}

TEST(TwsRecords, NaNEqualsNaNAndNumbersShowInTheCurrentLocale) {
  // A plain == on doubles would make a trade with a NaN price differ from itself.
  EXPECT_EQ((TwsTrade{1, kNaN, 2}), (TwsTrade{1, kNaN, 2}));
  EXPECT_NE((TwsTrade{1, 5012.25, 2}), (TwsTrade{1, 5012.5, 2}));
  const TwsOptionParameters chain{"CME", 495512551, "EW3", "50", {"20240621"}, {5000, kNaN}};
  EXPECT_EQ(chain, chain);
  TwsOptionParameters fewer = chain;
  fewer.Strikes.pop_back();
  EXPECT_NE(chain, fewer);

  // Spanish writes 5012.25 as 5012,25, so in [5000, 5012,5] only a comma followed by a space parts
  // two strikes.
  vc::test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(ToString(TwsTrade{1700000000, 5012.25, -1.5}),
            "TwsTrade { Time = 1700000000, Price = 5012,25, Size = -1,5 }");
  EXPECT_EQ(ToString(TwsOptionParameters{
                "CME", 7, "EW3", "50", {"20240621", "20240920"}, {5000, 5012.5}}),
            "TwsOptionParameters { Exchange = CME, UnderlyingConId = 7, TradingClass = EW3, "
            "Multiplier = 50, Expirations = [20240621, 20240920], Strikes = [5000, 5012,5] }");
}

}  // namespace
