/*
 * Checks the rules that choose a futures contract and translate bars, with plain values and no
 * gateway. Expiry texts become dates, the dates order the candidates and decide the front month,
 * and volumes pick the most traded among the nearest. The bar tests cover the duration text of a
 * request and the reading of a bar's time.
 */
#include <gtest/gtest.h>

#include "ibkr/contracts/ContractLiquidity.h"
#include "ibkr/contracts/FrontMonth.h"
#include "ibkr/contracts/ResolvedContract.h"
#include "ibkr/feeds/TwsBars.h"

namespace vc::ibkr {
namespace {

using Candidate = FrontMonth::Candidate;
using Candidates = std::vector<Candidate>;

const Candidate kMarch{1, "MESH5", "20250321"};
// Only a month, so it counts as expiring on 30 June.
const Candidate kJune{2, "MESM5", "202506"};
const Candidate kSeptember{3, "MESU5", "20250919"};
const Candidate kDecember{4, "MESZ5", "20251219"};
const Candidate kUndated{5, "MES??", ""};

TEST(FrontMonth, ExpiriesAreDaysOrTheLastDayOfTheirMonth) {
  const struct {
    std::string text;
    QDate expected;
  } cases[] = {
      {"20250321", QDate(2025, 3, 21)},
      {"202506", QDate(2025, 6, 30)},
      {"202402", QDate(2024, 2, 29)},
      {"202302", QDate(2023, 2, 28)},
      {"2025-03", QDate()},
      {"2025-03-21", QDate()},
      {"20250231", QDate()},
      {"", QDate()},
      {"202513", QDate()},
      {"2025032", QDate()},
  };
  for (const auto& c : cases) {
    // An invalid QDate stands for "no value", so the rows with QDate() expect the text to be
    // refused.
    EXPECT_EQ(FrontMonth::ParseExpiry(c.text).value_or(QDate()), c.expected) << c.text;
  }
}

TEST(FrontMonth, TheFrontMonthRollsEightDaysBeforeExpiry) {
  const Candidates listed = {kUndated, kJune, kMarch};
  // 12 March plus 8 days is 20 March, still before the expiry on the 21st.
  EXPECT_EQ(FrontMonth::Pick(listed, QDate(2025, 3, 12), 8), kMarch);
  EXPECT_EQ(FrontMonth::Pick(listed, QDate(2025, 3, 13), 8), kJune);  // 21 March is not later
  EXPECT_EQ(FrontMonth::Pick(listed, QDate(2025, 7, 1), 8), kJune);   // all within: the latest
  EXPECT_EQ(FrontMonth::Pick(Candidates{kUndated}, QDate(2025, 3, 1), 8), std::nullopt);
  EXPECT_EQ(ToString(kMarch), "Candidate { ConId = 1, LocalSymbol = MESH5, Expiry = 20250321 }");
  EXPECT_EQ(ToString(ResolvedContract{2, "MESM5"}),
            "ResolvedContract { ConId = 2, LocalSymbol = MESM5 }");
}

TEST(ContractLiquidity, TheNearestThreeAndTheMostTraded) {
  // December is the fourth by date and falls out; the undated contract is left out although it is
  // listed second.
  EXPECT_EQ(ContractLiquidity::Nearest(Candidates{kDecember, kUndated, kSeptember, kMarch, kJune}),
            (Candidates{kMarch, kJune, kSeptember}));

  const Candidates nearest = {kMarch, kJune};
  EXPECT_EQ(ContractLiquidity::MostLiquid(nearest, {{1, 1200}, {2, 80000}}), kJune);
  EXPECT_EQ(ContractLiquidity::MostLiquid(nearest, {{1, 0}, {2, 0}}), std::nullopt);
  // On equal volumes the earlier candidate stays.
  EXPECT_EQ(ContractLiquidity::MostLiquid(nearest, {{1, 500}, {2, 500}}), kMarch);
  // A negative volume does not count as trading, and id 3 is not among the candidates.
  EXPECT_EQ(ContractLiquidity::MostLiquid(nearest, {{1, -5}, {3, 900}}), std::nullopt);
}

TEST(TwsBars, DurationsInDaysOrWholeYears) {
  // Up to 365 days the count is used as it is. Beyond that it is rounded up to whole years, so 366
  // days ask for 2 years and 731 for 3.
  const std::pair<int, std::string> cases[] = {{0, "1 D"},     {1, "1 D"},   {30, "30 D"},
                                               {365, "365 D"}, {366, "2 Y"}, {730, "2 Y"},
                                               {731, "3 Y"}};
  for (const auto& [days, duration] : cases) EXPECT_EQ(TwsBars::DurationFor(days), duration);
}

TEST(TwsBars, BarTimesAreEpochSecondsOrADay) {
  const core::Timeframe& m5 = core::Timeframes::M5;
  auto open_time = [&](std::string time, const core::Timeframe& timeframe) {
    const auto candle = TwsBars::ToCandle({time, 1, 2, 0.5, 1.5, -3}, timeframe, 0.25);
    // -1 marks a bar whose time could not be read.
    return candle ? candle->OpenTime : -1;
  };
  EXPECT_EQ(open_time("1700000100", m5), 1700000100);
  EXPECT_EQ(open_time("20231114", m5), 1699963200);  // 12:00 UTC that day
  EXPECT_EQ(open_time(" 20231114 ", core::Timeframes::D1),
            core::Timeframes::D1.OpenTime(1699963200));
  EXPECT_EQ(open_time("2023-11-14", m5), -1);
  EXPECT_EQ(open_time("20231131", m5), -1);
  EXPECT_EQ(open_time("17000001x0", m5), -1);

  const auto candle = TwsBars::ToCandle({"1700000100", 1, 2, 0.5, 1.5, -3}, m5, 0.25);
  ASSERT_TRUE(candle);
  // The bar came with volume -3, which is stored as 0.
  EXPECT_EQ(candle->BarVolume, 0);
  EXPECT_EQ(candle->High, 2);
  EXPECT_EQ(candle->TickSize, 0.25);
}

}  // namespace
}  // namespace vc::ibkr
