/*
 * Covers the instrument registry, Heikin-Ashi bars and the trading-hours window. Instruments are
 * looked up by symbol in one registry shared by the tests, and an instrument finds the contract it
 * trades through that same registry. The Heikin-Ashi test follows two bars by hand, as each one
 * opens from the bar before it. The window tests convert New York wall times to epoch seconds and
 * probe both edges, daylight saving and windows that cross midnight.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/marketdata/HeikinAshi.h"
#include "core/marketdata/Instrument.h"
#include "core/marketdata/RthWindow.h"
#include "core/util/Errors.h"

namespace vc::core {
namespace {

TEST(InstrumentTest, BuiltinsAndCrossTrading) {
  const InstrumentPtr es = Instruments::Get("ES");
  const InstrumentPtr mes = Instruments::Get("MES");
  // Addresses are compared because TradeInstrument must return the registered object itself, not
  // an equal copy.
  EXPECT_EQ(&es->TradeInstrument(), mes.get());
  EXPECT_EQ(&mes->TradeInstrument(), mes.get());
  EXPECT_TRUE(es->IsCrossTrading());
  EXPECT_FALSE(mes->IsCrossTrading());
  EXPECT_EQ(CrossTradingLabel::For(*es), "ES \u2192 MES");
  EXPECT_EQ(CrossTradingLabel::For(*mes), "");
  const std::pair<const char*, double> tick_values[] = {{"MES", 1.25}, {"MNQ", 0.5}, {"MCL", 1},
                                                        {"MGC", 1},    {"MBT", 0.5}, {"ES", 12.5},
                                                        {"NQ", 5},     {"CL", 10},   {"GC", 10}};
  for (auto [symbol, value] : tick_values) {
    EXPECT_DOUBLE_EQ(Instruments::Get(symbol)->TickValue(), value) << symbol;
  }
  EXPECT_EQ(Instruments::Get("ES")->PriceDecimals(), 2);
  EXPECT_EQ(Instruments::Get("MCL")->PriceDecimals(), 2);
  EXPECT_EQ(Instruments::Get("GC")->PriceDecimals(), 1);
  EXPECT_EQ(Instruments::Get("MBT")->PriceDecimals(), 0);
  // The built-in list keeps an order of its own: MES comes first although CL sorts before it.
  // Symbols(), in contrast, is sorted.
  EXPECT_EQ(Instruments::BuiltinSymbols().front(), "MES");
  EXPECT_THROW(Instruments::Get("ZZZ"), KeyNotFoundError);
}

TEST(InstrumentTest, FirstRegistrationOfASymbolWins) {
  auto stock = std::make_shared<Instrument>();
  stock->Symbol = "CL";
  stock->SecType = "STK";
  stock->TickSize = 0.01;
  // CL is already registered as a future, so a stock of the same symbol is refused and the
  // existing entry remains.
  EXPECT_FALSE(Instruments::TryRegister(stock));
  EXPECT_EQ(Instruments::Get("CL")->SecType, "FUT");

  auto aapl = std::make_shared<Instrument>();
  aapl->Symbol = "AAPLX";
  aapl->Description = "first";
  aapl->SecType = "STK";
  auto again = std::make_shared<Instrument>(*aapl);
  again->Description = "second";
  EXPECT_TRUE(Instruments::TryRegister(aapl));
  // The result is true although the object is not stored: it differs from the registered one only
  // in its description, and the first entry is kept. True therefore doesn't mean that later
  // lookups return the object passed in.
  EXPECT_TRUE(Instruments::TryRegister(again));
  EXPECT_EQ(Instruments::Get("AAPLX")->Description, "first");
  EXPECT_TRUE(Instruments::Get("AAPLX")->IsStock());
  const std::vector<std::string> symbols = Instruments::Symbols();
  EXPECT_EQ(std::count(symbols.begin(), symbols.end(), "AAPLX"), 1);
  EXPECT_TRUE(std::is_sorted(symbols.begin(), symbols.end()));
}

// The trade symbol is resolved when TradeInstrument is called, so an instrument with an unknown
// one can be built and fails only on use.
TEST(InstrumentTest, UnregisteredTradeSymbolIsAMissingKey) {
  Instrument orphan;
  orphan.Symbol = "XX";
  orphan.TradeSymbol = "NOPE";
  EXPECT_THROW(orphan.TradeInstrument(), KeyNotFoundError);
}

TEST(HeikinAshiTest, StandardFormulas) {
  EXPECT_TRUE(HeikinAshi::Compute({}).empty());
  // First bar: open (10 + 11) / 2 = 10.5 and close (10 + 12 + 9 + 11) / 4 = 10.5, so equal values
  // count as bullish. Second bar: open (10.5 + 10.5) / 2 = 10.5, taken from the first result, and
  // close 46 / 4 = 11.5.
  const HeikinAshiBar bars[] = {{10, 12, 9, 11}, {11, 13, 10, 12}};
  const auto out = HeikinAshi::Compute(bars);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (HeikinAshiBar{10.5, 12, 9, 10.5}));
  EXPECT_TRUE(out[0].IsBullish());
  EXPECT_EQ(out[1], (HeikinAshiBar{10.5, 13, 10, 11.5}));
  EXPECT_TRUE(out[1].IsBullish());
}

// Returns seconds with the milliseconds as a fraction, despite the name, since Contains takes
// epoch seconds.
double NewYorkMs(int y, int mo, int d, int h, int mi, int s, int ms) {
  return static_cast<double>(
             QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone("America/New_York"))
                 .toMSecsSinceEpoch()) /
         1000.0;
}

TEST(RthWindowTest, WindowEdges) {
  // Absent texts select the default window of 09:30 to 16:00. The start belongs to the window and
  // the end does not, exact to the millisecond.
  const RthWindow rth(std::nullopt, std::nullopt);
  EXPECT_TRUE(rth.Contains(NewYorkMs(2025, 1, 14, 9, 30, 0, 0)));
  EXPECT_TRUE(rth.Contains(NewYorkMs(2025, 1, 14, 15, 59, 59, 999)));
  EXPECT_FALSE(rth.Contains(NewYorkMs(2025, 1, 14, 16, 0, 0, 0)));
  EXPECT_FALSE(rth.Contains(NewYorkMs(2025, 1, 14, 9, 29, 59, 999)));
  // 14:00 UTC is 10:00 New York in July and 09:00 in January.
  const double july = static_cast<double>(
      QDateTime(QDate(2025, 7, 15), QTime(14, 0), QTimeZone::utc()).toSecsSinceEpoch());
  const double january = static_cast<double>(
      QDateTime(QDate(2025, 1, 15), QTime(14, 0), QTimeZone::utc()).toSecsSinceEpoch());
  EXPECT_TRUE(rth.Contains(july));
  EXPECT_FALSE(rth.Contains(january));
}

TEST(RthWindowTest, WindowAcrossMidnightAndBadTexts) {
  // A start later than the end means the window wraps past midnight. 23:00 and 02:00 are both
  // inside, and 03:00 is already out.
  const RthWindow night("18:00", "03:00");
  EXPECT_TRUE(night.Contains(NewYorkMs(2025, 1, 14, 23, 0, 0, 0)));
  EXPECT_TRUE(night.Contains(NewYorkMs(2025, 1, 14, 2, 0, 0, 0)));
  EXPECT_FALSE(night.Contains(NewYorkMs(2025, 1, 14, 12, 0, 0, 0)));
  EXPECT_FALSE(night.Contains(NewYorkMs(2025, 1, 14, 3, 0, 0, 0)));

  // Times need two digits for the hour and two for the minute. "9:30" would look accepted if only
  // the start were checked; the end of 16:00 shows that it was rejected and replaced by the
  // default.
  for (const char* bad : {"9:30", "09:30:00", "24:00", "ab:cd", ""}) {
    const RthWindow w(bad, bad);
    EXPECT_EQ(w.Start(), HoursMinutes(9, 30)) << bad;
    EXPECT_EQ(w.End(), HoursMinutes(16, 0)) << bad;
  }
  // Equal start and end give an empty window, not a whole day.
  const RthWindow empty("10:00", "10:00");
  EXPECT_FALSE(empty.Contains(NewYorkMs(2025, 1, 14, 10, 0, 0, 0)));
  EXPECT_THROW(empty.Contains(1e15), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace vc::core
