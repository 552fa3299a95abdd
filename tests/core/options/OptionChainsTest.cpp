/*
 * Checks the reading of option chain documents: contract symbols, New York trade times and the
 * test for stale data. Tables cover the ordinary and boundary cases. Two randomised tests then
 * damage whole documents and single symbols, the latter to compare the hand-written reader with a
 * regular expression. Throughout, a fault in one contract costs at most that contract or value,
 * while a fault in the document's structure or spot price refuses all of it with a JsonError.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "core/options/OptionChains.h"

namespace vc::core {

// Lets googletest print contracts as text in failures. It must share the namespace of
// OptionContract to be found.
void PrintTo(const OptionContract& contract, std::ostream* out) { *out << ToString(contract); }

namespace {

using namespace std::chrono;

constexpr CalendarDate Day(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }

double Utc(int y, unsigned m, unsigned d, int hour, int minute, int second = 0) {
  return static_cast<double>(
      (sys_days(Day(y, m, d)) + hours(hour) + minutes(minute) + seconds(second))
          .time_since_epoch()
          .count());
}

// A New York wall-clock time of the week of Wednesday 2025-07-16 (daylight time, UTC-4).
double NewYorkJuly(unsigned d, int hour, int minute, int second = 0) {
  // The hour is a duration, not a clock field, so a sum of 24 or more simply runs into the next
  // UTC day.
  return Utc(2025, 7, d, hour + 4, minute, second);
}

TEST(OptionChainsTest, ParseReadsContractsInOrderWithSpotAndLastTrade) {
  // Ten entries go in and four come out. Those with a malformed symbol, an impossible date, a
  // numeric symbol or none at all are dropped without an error, and the rest keep their order.
  const OptionChain chain = OptionChains::Parse(R"({"data":{
      "options":[
        {"option":"SPXW251219C05000000","open_interest":120,"iv":0.18,"volume":5},
        {"option":"SPX251219P04500500","open_interest":null,"iv":"0.2"},
        {"option":"SPX2512190C5000000","open_interest":1,"iv":0.1},
        {"option":"spx251219C05000000","open_interest":1,"iv":0.1},
        {"option":"SPX251319C05000000","open_interest":1,"iv":0.1},
        {"option":"SPX250230C05000000","open_interest":1,"iv":0.1},
        {"option":42,"open_interest":1,"iv":0.1},
        {"open_interest":1,"iv":0.1},
        {"option":"SPY491231P00600000","open_interest":3.5,"iv":0.25},
        {"option":"SPY500101C00600000"}
      ],
      "current_price":6012.25,
      "last_trade_time":"2025-07-01T16:15:00",
      "ignored":{"x":1}},
    "timestamp":"whatever"})",
                                                1'751'400'000.5);
  EXPECT_EQ(chain.Spot, 6012.25);
  EXPECT_EQ(chain.LoadedUtc, 1'751'400'000.5);
  // 16:15 in New York is 20:15 UTC in July.
  EXPECT_EQ(chain.LastTradeUtc, Utc(2025, 7, 1, 20, 15));
  // A null, textual or missing number reads as 0 and the contract stays. Two-digit years turn over
  // at 50: 49 means 2049 and 50 means 1950.
  const std::vector<OptionContract> expected = {
      {"SPXW", Day(2025, 12, 19), true, 5000, 120, 0.18},
      {"SPX", Day(2025, 12, 19), false, 4500.5, 0, 0},
      {"SPY", Day(2049, 12, 31), false, 600, 3.5, 0.25},
      {"SPY", Day(1950, 1, 1), true, 600, 0, 0},
  };
  EXPECT_EQ(chain.Contracts, expected);
  // Both contracts expire on the same third Friday, so only the root, SPXW against SPX, makes the
  // difference.
  EXPECT_FALSE(chain.Contracts[0].IsAmSettledMonthly());
  EXPECT_TRUE(chain.Contracts[1].IsAmSettledMonthly());
}

TEST(OptionChainsTest, OptionSymbolsFollowTheGrammar) {
  struct Case {
    std::optional<std::string_view> symbol;
    std::optional<OptionChains::OptionSymbol> expected;
  };
  // The eight strike digits count thousandths: 04500500 is 4500.5 and 00000001 is 0.001. Roots are
  // capital letters, and a digit from another script is refused even where a plain digit would
  // fit.
  const Case cases[] = {
      {"SPX251219C05000000", {{"SPX", 5000, true, Day(2025, 12, 19)}}},
      {"SPX251219P04500500", {{"SPX", 4500.5, false, Day(2025, 12, 19)}}},
      {"A000229C00000001", {{"A", 0.001, true, Day(2000, 2, 29)}}},
      {"QQQ251219P99999999", {{"QQQ", 99999.999, false, Day(2025, 12, 19)}}},
      {"SPX251219C05000000\n", {{"SPX", 5000, true, Day(2025, 12, 19)}}},  // "$" before a break
      {"SPX251219C0500000", std::nullopt},                                 // seven strike digits
      {"SPX251219C050000000", std::nullopt},                               // nine
      {"spx251219C05000000", std::nullopt},
      {"SPX251319C05000000", std::nullopt},  // month 13
      {"SPX250431C05000000", std::nullopt},  // 31 April
      {"SPX010229C05000000", std::nullopt},  // 2001 is no leap year
      {"SPX251219X05000000", std::nullopt},
      {"251219C05000000", std::nullopt},
      {" SPX251219C05000000", std::nullopt},
      {"SPX251219C05000000 ", std::nullopt},
      {"SPX251219C05000000\n\n", std::nullopt},
      {"SPX2512١9C05000000", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionChains::ParseOptionSymbol(c.symbol), c.expected) << c.symbol.value_or("(null)");
  }
}

TEST(OptionChainsTest, ParseRefusesMalformedDocuments) {
  const std::string options = R"("options":[{"option":"SPX251219C05000000"}])";
  // The refusals that use this fragment come from the spot price or the missing end, since the
  // option list itself is valid.
  const std::string refused[] = {
      "",
      "<html>502 Bad Gateway</html>",
      "{}",
      R"({"data":[]})",
      R"({"data":{"current_price":1}})",
      R"({"data":{"options":{},"current_price":1}})",
      R"({"data":{"options":[1],"current_price":1}})",
      R"({"data":{"options":[null],"current_price":1}})",
      "{\"data\":{" + options + "}}",
      "{\"data\":{" + options + R"(,"current_price":"6000"}})",
      "{\"data\":{" + options + R"(,"current_price":null}})",
      "{\"data\":{" + options + R"(,"current_price":1e400}})",
      "{\"data\":{" + options + R"(,"current_price":1})",
      "[" + std::string(OptionChains::MaxDocumentBytes, ' ') + "]",
  };
  for (const std::string& text : refused) {
    // The message is cut to 80 characters because the last text is longer than MaxDocumentBytes.
    EXPECT_THROW(OptionChains::Parse(text, 0), JsonError) << text.substr(0, 80);
  }
  // A number beyond double range is no number: an option reads it as 0.
  const OptionChain chain =
      OptionChains::Parse(R"({"data":{"options":[{"option":"SPX251219C05000000",)"
                          R"("open_interest":1e999,"iv":-1e400,"theo":1e400}],"current_price":1}})",
                          0);
  // Stops the test before the index below if the contract was dropped rather than kept with zeros.
  ASSERT_EQ(chain.Contracts.size(), 1u);
  EXPECT_EQ(chain.Contracts[0].OpenInterest, 0);
  EXPECT_EQ(chain.Contracts[0].ImpliedVolatility, 0);
}

TEST(OptionChainsTest, LastTradeTimeOtherThanAnExactNewYorkTimeIsAbsent) {
  // The time is optional: when it is missing, of another type, or has a zone suffix, a fraction or
  // a space for the "T", only this value is lost and the document still loads.
  for (const char* member : {"", R"(,"last_trade_time":1751400000)", R"(,"last_trade_time":null)",
                             R"(,"last_trade_time":"2025-07-01T16:15:00Z")",
                             R"(,"last_trade_time":"2025-07-01T16:15:00.123")",
                             R"(,"last_trade_time":"2025-07-01 16:15:00")"}) {
    const OptionChain chain = OptionChains::Parse(
        std::string(R"({"data":{"options":[],"current_price":6000)") + member + "}}", 0);
    EXPECT_EQ(chain.LastTradeUtc, std::nullopt) << member;
    // Wednesday noon lies well inside the session, so the answer is false because the time is
    // unknown and not because of the hour.
    EXPECT_FALSE(OptionChains::IsStale(chain.LastTradeUtc, NewYorkJuly(16, 12, 0))) << member;
  }
}

TEST(OptionChainsTest, NewYorkTimesBecomeUtcInSummerAndWinter) {
  struct Case {
    const char* text;
    std::optional<double> utc;
  };
  // The skipped and the repeated hour both use the winter offset of five hours. 02:30 in March
  // becomes 07:30 UTC, which is 03:30 daylight time, and 01:30 in November becomes 06:30 UTC.
  const Case cases[] = {
      {"2025-07-01T16:15:00", Utc(2025, 7, 1, 20, 15)},
      {"2025-01-02T16:15:00", Utc(2025, 1, 2, 21, 15)},
      {"2025-03-09T01:59:59", Utc(2025, 3, 9, 6, 59, 59)},  // last second of standard time
      {"2025-03-09T03:00:00", Utc(2025, 3, 9, 7, 0)},
      {"2025-03-09T02:30:00", Utc(2025, 3, 9, 7, 30)},   // skipped: read as 03:30 daylight time
      {"2025-11-02T01:30:00", Utc(2025, 11, 2, 6, 30)},  // repeated: standard time
      {"2024-02-29T09:30:00", Utc(2024, 2, 29, 14, 30)},
      {"2025-02-29T09:30:00", std::nullopt},
      {"2025-07-01T24:00:00", std::nullopt},
      {"2025-07-01T16:60:00", std::nullopt},
      {"2025-7-01T16:15:00", std::nullopt},
      {"0000-07-01T16:15:00", std::nullopt},
      {"2025-07-01T16:15:0x", std::nullopt},
      {"2025-07-01T16:15", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionChains::EasternTimestamp(c.text), c.utc) << c.text;
  }
  EXPECT_EQ(OptionChains::EasternTimestamp(std::nullopt), std::nullopt);
  EXPECT_EQ(OptionChains::EasternToUtc(local_days(Day(2025, 12, 19)) + hours(16)),
            Utc(2025, 12, 19, 21, 0));
  // The way back keeps fractions of a second: a quarter second appears as 250 milliseconds.
  EXPECT_EQ(OptionChains::EasternWallClock(Utc(2025, 1, 2, 21, 15) + 0.25),
            local_days(Day(2025, 1, 2)) + hours(16) + minutes(15) + milliseconds(250));
}

TEST(OptionChainsTest, ChainsAreStaleOnlyInTheRegularSessionAfterItsFirst45Minutes) {
  const double traded_0940 = NewYorkJuly(16, 9, 40);  // a Wednesday
  struct Case {
    double last_trade;
    double now;
    bool stale;
  };
  // Three conditions must hold together: a New York weekday, a time from 10:15 to 16:15 with both
  // ends included, and a last trade more than 45 minutes old. The rows step over each limit by a
  // second where it matters. Age runs across the weekend, so Friday's trade is stale by Monday
  // noon.
  const Case cases[] = {
      {traded_0940, NewYorkJuly(16, 10, 20), false},  // 40 minutes
      {traded_0940, NewYorkJuly(16, 10, 30), true},   // 50 minutes
      {traded_0940, NewYorkJuly(16, 10, 25), false},  // exactly 45 minutes
      {traded_0940, NewYorkJuly(16, 10, 25, 1), true},
      {traded_0940, NewYorkJuly(16, 16, 15), true},  // 16:15 itself still counts
      {traded_0940, NewYorkJuly(16, 16, 15, 1), false},
      {traded_0940, NewYorkJuly(16, 16, 20), false},
      {NewYorkJuly(16, 9, 0), NewYorkJuly(16, 10, 10), false},  // before 10:15
      {NewYorkJuly(16, 9, 0), NewYorkJuly(16, 10, 14, 59), false},
      {NewYorkJuly(16, 9, 0), NewYorkJuly(16, 10, 15), true},
      {NewYorkJuly(18, 9, 0), NewYorkJuly(19, 12, 0), false},  // Saturday
      {NewYorkJuly(18, 9, 0), NewYorkJuly(20, 12, 0), false},  // Sunday
      {NewYorkJuly(18, 9, 0), NewYorkJuly(21, 12, 0), true},   // Monday
      // Saturday 02:00 UTC is Friday 22:00 in New York: after the session.
      {NewYorkJuly(18, 9, 0), Utc(2025, 7, 19, 2, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionChains::IsStale(c.last_trade, c.now), c.stale)
        << std::fixed << c.last_trade << " at " << c.now;
  }
  EXPECT_FALSE(OptionChains::IsStale(std::nullopt, NewYorkJuly(16, 12, 0)));
}

TEST(OptionChainsTest, TheNewYorkZoneIsFoundOnceWhenTwoThreadsAskTogether) {
  // Each thread writes its own slot and both are joined before the slots are read, so the test
  // adds no data race of its own. Equal addresses show that both got the same object.
  const QTimeZone* seen[2] = {};
  std::thread first([&] { seen[0] = &OptionChains::Eastern(); });
  std::thread second([&] { seen[1] = &OptionChains::Eastern(); });
  first.join();
  second.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->id(), "America/New_York");
}

// The chain document is outside input: no damage to it may do more than refuse it.
TEST(OptionChainsTest, ParseSurvivesDamagedDocuments) {
  const std::string sample =
      R"({"data":{"options":[{"option":"SPXW251219C05000000","open_interest":120,"iv":0.18},)"
      R"({"option":"SPY251219P00600000","open_interest":3,"iv":0.25}],"current_price":6012.25,)"
      R"("last_trade_time":"2025-07-01T16:15:00"}})";
  // The fixed seed repeats the same damage in each run, so a failure can be reproduced.
  std::mt19937 random(20250701);
  for (int round = 0; round < 3000; ++round) {
    std::string text = sample;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      // The remainder needs a text that is not empty, which the refill at the end of the loop body
      // guarantees for the next change.
      const size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          // Erasing past the end is allowed, since std::string cuts the count to what is left.
          text.erase(at, 1 + random() % 4);
          break;
        default:
          // These characters carry JSON structure and numbers, so inserting them breaks nesting,
          // strings and exponents more often than random bytes would.
          text.insert(at, 1, "{}[]\",:0e-"[random() % 10]);
          break;
      }
      if (text.empty()) text = "{";
    }
    // JsonError is the one accepted way to fail. Another exception would escape the catch and fail
    // the test.
    try {
      const OptionChain chain = OptionChains::Parse(text, 0);
      // Damage may leave a document that still parses. What it yields must then hold finite
      // numbers and real calendar dates.
      EXPECT_TRUE(std::isfinite(chain.Spot));
      for (const OptionContract& contract : chain.Contracts) {
        EXPECT_TRUE(contract.Expiry.ok());
        EXPECT_TRUE(std::isfinite(contract.OpenInterest) &&
                    std::isfinite(contract.ImpliedVolatility));
      }
    } catch (const JsonError&) {
    }
  }
}

// The symbol reader is written by hand for speed; it must accept exactly what the pattern does.
TEST(OptionChainsTest, TheSymbolReaderAgreesWithItsPattern) {
  // The length is passed along, so the conversion does not rely on a terminating null.
  const QRegularExpression pattern(
      QString::fromUtf8(OptionChains::SymbolPattern.data(), OptionChains::SymbolPattern.size()));
  ASSERT_TRUE(pattern.isValid());
  const std::string alphabet = "SPXWQ0123456789CPsx\n _";
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    // Starting from a valid symbol and making at most three edits keeps the samples near the
    // border between accepted and refused, where the two readers could differ.
    std::string symbol = "SPXW251219C05000000";
    const int changes = static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      // The extra position lets a character be added after the last one, which is how trailing
      // line breaks and spaces arise. Replacing needs an existing character, so that position
      // always inserts.
      const size_t at = random() % (symbol.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      if (random() % 2 && at < symbol.size()) {
        symbol[at] = c;
      } else {
        symbol.insert(at, 1, c);
      }
    }
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(symbol));
    const std::optional<OptionChains::OptionSymbol> read = OptionChains::ParseOptionSymbol(symbol);
    // Acceptance by the reader must mean a match with the same root. The opposite need not hold,
    // because the pattern cannot tell whether a date exists.
    if (read) {
      EXPECT_TRUE(match.hasMatch()) << symbol;
      EXPECT_EQ(read->Root, match.captured("root").toStdString()) << symbol;
    } else if (match.hasMatch()) {
      // Only a date that is no calendar day may fail after the pattern matched.
      const std::string date = match.captured("date").toStdString();
      // The date is written as year, month and day with two digits each, so the month starts at
      // index 2 and the day at 4.
      const unsigned month = std::stoul(date.substr(2, 2));
      const unsigned day = std::stoul(date.substr(4, 2));
      // Days above 28 are let through for any month, which spares the test a calendar of its own.
      // A refused date with day 1 to 28 in a real month would be a disagreement.
      EXPECT_TRUE(month == 0 || month > 12 || day == 0 || day > 28) << symbol;
    }
  }
}

}  // namespace
}  // namespace vc::core
