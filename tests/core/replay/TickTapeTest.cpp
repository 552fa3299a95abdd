/*
 * Checks the day files that hold ticks as 12-byte records: how they are written, found by name and
 * read back. Each fixture test works in its own temporary folder, where it either writes a tape
 * and compares raw bytes or plants files by hand and reads them. Expected bytes are spelled out,
 * so a mistake shared by writer and reader cannot hide behind a round trip. The last test needs no
 * folder and searches a day built in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "TapeFiles.h"
#include "core/replay/TickTape.h"
#include "core/replay/TickTapeWriter.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "support/HexBytes.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

constexpr double kDayStart = 1741910400;  // 2025-03-14 00:00 UTC
constexpr CalendarDate kDay = Date(2025, 3, 14);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class TickTapeTest : public ::testing::Test {
 protected:
  // A missing file has no value here, so the test fails instead of comparing an empty string.
  std::string Bytes(const std::string& name) const {
    return test::ToHex(ReadFileIfExists(folder_.PathOf(name)).value());
  }

  TapeFolder folder_;
};

// Prices are divided by the tick size before rounding: 5012.125 / 0.25 = 20048.5, a tie that goes
// to the even 20048, hex 4E50. The time 1.5 s becomes 1500 ms, hex 05DC, stored low byte first.
// Prices beyond the range of int32 stop at its limits, 7FFFFFFF and 80000000.
TEST_F(TickTapeTest, WritesLittleEndianRecordsRoundedHalfToEvenAndSaturated) {
  const std::vector<Tick> ticks = {
      {kDayStart + 1.5, 5012.125, 0.4},     // 20048.5 ticks -> 20048, size up to 1
      {kDayStart + 2.0, 5012.125, 2.5},     // 2.5 -> 2
      {kDayStart + 2.001, -0.75, 3.5},      // 3.5 -> 4
      {kDayStart + 86399.999, 1e12, kNaN},  // price saturates, NaN size gives 0
      {kNaN, -1e12, 5},                     // NaN time gives 0
  };
  EXPECT_EQ(TickTapeWriter::Write(folder_.Path(), "ES", kDay, ticks, 0.25), 5);
  EXPECT_EQ(Bytes("ES_20250314.bin"),
            "DC 05 00 00 50 4E 00 00 01 00 00 00 "
            "D0 07 00 00 50 4E 00 00 02 00 00 00 "
            "D1 07 00 00 FD FF FF FF 04 00 00 00 "
            "FF 5B 26 05 FF FF FF 7F 00 00 00 00 "
            "00 00 00 00 00 00 00 80 05 00 00 00");
}

// Even the parent "new" must be absent, so the empty list has to be noticed before any folder is
// made.
TEST_F(TickTapeTest, AnEmptyListWritesNothingAndCreatesNoFolder) {
  const std::string missing = folder_.PathOf("new/ticks");
  EXPECT_EQ(TickTapeWriter::Write(missing, "ES", kDay, {}, 0.25), 0);
  EXPECT_FALSE(fs::exists(folder_.PathOf("new")));
}

TEST_F(TickTapeTest, CreatesTheFolderAndReplacesAnExistingDayAndAStaleTemporaryFile) {
  const std::string nested = folder_.PathOf("a/b");
  const std::vector<Tick> two = {{kDayStart, 1, 1}, {kDayStart + 1, 2, 1}};
  EXPECT_EQ(TickTapeWriter::Write(nested, "ES", kDay, two, 1), 2);
  const std::string path = (fs::path(nested) / "ES_20250314.bin").string();
  // Stands for the remains of an interrupted write. It is longer than the new record, so leftover
  // bytes would show if the writer did not start the file afresh.
  std::ofstream(path + ".tmp", std::ios::binary) << std::string(100, 'x');
  const std::vector<Tick> one = {{kDayStart + 3, 7, 2}};
  EXPECT_EQ(TickTapeWriter::Write(nested, "ES", kDay, one, 1), 1);
  // One record of 3000 ms (hex 0BB8), price 7 and size 2: nothing of the earlier two-tick day
  // remains.
  EXPECT_EQ(test::ToHex(ReadFileIfExists(path).value()), "B8 0B 00 00 07 00 00 00 02 00 00 00");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(TickTapeTest, RefusesASymbolThatWouldLeaveTheFolder) {
  const std::vector<Tick> one = {{kDayStart, 1, 1}};
  for (const char* symbol : {"../ES", "A/B", "A\\B", ".."}) {
    EXPECT_FALSE(TickTapeWriter::IsSafeInstrument(symbol)) << symbol;
    EXPECT_THROW(TickTapeWriter::Write(folder_.Path(), symbol, kDay, one, 1),
                 InvalidOperationError);
  }
  // A dot inside a symbol is allowed; only separators and the parent folder name are refused
  // above.
  EXPECT_TRUE(TickTapeWriter::IsSafeInstrument("ES.MINI"));
  EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(TickTapeTest, ReadsWholeRecordsOnlyAndRoundTripsTheWriter) {
  folder_.WriteRecords("ES_20250314.bin", {{100, 20000, 1}, {250, -4, 3}});
  // Eleven bytes are one short of a record, so this day is neither listed nor readable.
  folder_.WriteRaw("ES_20250315.bin", std::string(11, '\x01'));
  std::string bytes = ReadFileIfExists(folder_.PathOf("ES_20250314.bin")).value();
  // Two records take 24 bytes; the odd last byte must be ignored without losing the records before
  // it.
  folder_.WriteRaw("ES_20250314.bin", bytes + "\x01");  // 25 bytes
  const TickTape tape(folder_.Path(), "ES");
  EXPECT_EQ(tape.Days(), std::vector<CalendarDate>{kDay});
  EXPECT_EQ(tape.Read(kDay), TickDay(kDay, {100, 250}, {20000, -4}, {1, 3}));
  EXPECT_EQ(tape.Read(Date(2025, 3, 15)), std::nullopt);
  EXPECT_EQ(tape.Read(Date(2025, 3, 16)), std::nullopt);
  EXPECT_EQ(tape.Read(kDay)->StartUnixMilliseconds(), 1741910400000);

  const std::vector<Tick> ticks = {{kDayStart + 0.25, 5000.25, 2}, {kDayStart + 60, 5000.5, 1}};
  TickTapeWriter::Write(folder_.Path(), "NQ", kDay, ticks, 0.25);
  // With a tick of 0.25, 5000.25 becomes 20001 and 5000.5 becomes 20002.
  EXPECT_EQ(TickTape(folder_.Path(), "NQ").Read(kDay),
            TickDay(kDay, {250, 60000}, {20001, 20002}, {2, 1}));
}

TEST_F(TickTapeTest, DiscoversOnlyWellNamedDaysOfTheInstrumentAscending) {
  // One whole record, so a file left out below is left out for its name or place and not for its
  // size.
  const std::string record(12, '\0');
  for (const char* name :
       {"ES_20250314.bin", "ES_20250102.bin", "ES_2025031.bin", "ES_20250230.bin",
        "ES_20250314.txt", "ES_MINI_20250314.bin", "ES_20250317.bin.tmp", "NQ_20250101.bin",
        "ES_00000101.bin", "ES_2025031a.bin"}) {
    folder_.WriteRaw(name, record);
  }
  fs::create_directory(folder_.PathOf("ES_20250103.bin"));
  fs::create_directory(folder_.PathOf("sub"));
  folder_.WriteRaw("sub/ES_20250104.bin", record);
  // The rejected names include seven digits, 30 February, year 0, a letter among the digits and
  // other endings. A directory with a good name and a file in a subfolder do not count either.
  EXPECT_EQ(TickTape::Discover(folder_.Path(), "ES"),
            (std::vector<CalendarDate>{Date(2025, 1, 2), kDay}));
  EXPECT_EQ(TickTape::Discover(folder_.Path(), "ES_MINI"), std::vector<CalendarDate>{kDay});
  EXPECT_TRUE(TickTape::Discover(folder_.PathOf("missing"), "ES").empty());
  EXPECT_TRUE(TickTape::Discover(folder_.Path(), "../ES").empty());
}

TEST_F(TickTapeTest, MatchesTheInstrumentIgnoringCaseAndPrefersTheExactName) {
  // The three prices differ, so each read reveals which file it came from.
  folder_.WriteRecords("es_20250314.bin", {{1, 10, 1}});
  folder_.WriteRecords("ES_20250314.bin", {{2, 20, 1}});
  folder_.WriteRecords("Es_20250315.BIN", {{3, 30, 1}});
  const TickTape tape(folder_.Path(), "ES");
  EXPECT_EQ(tape.Days(), (std::vector<CalendarDate>{kDay, Date(2025, 3, 15)}));
  EXPECT_EQ(tape.Read(kDay)->PriceTicks(), std::vector<int32_t>{20});
  EXPECT_EQ(tape.Read(Date(2025, 3, 15))->PriceTicks(), std::vector<int32_t>{30});
  EXPECT_EQ(tape.FileFor(kDay), folder_.PathOf("ES_20250314.bin"));

  // A day that came after the listing is read all the same, in any spelling.
  folder_.WriteRecords("eS_20250316.bin", {{4, 40, 1}});
  EXPECT_EQ(tape.Read(Date(2025, 3, 16))->PriceTicks(), std::vector<int32_t>{40});
  // Reading the late day does not add it to the list taken at construction.
  EXPECT_EQ(tape.Days().size(), 2u);
}

TEST(TickDayTest, FirstAtOrAfterIsALowerBound) {
  const TickDay day(kDay, {10, 20, 20, 20, 30}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1});
  // A time between ticks gives the next index, equal times give the first of them, and a time past
  // the end gives the count, 5. The value 2^40 would turn into 0 if cut to 32 bits and give index
  // 0.
  const std::vector<std::pair<int64_t, int32_t>> cases = {
      {-5, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 4}, {30, 4}, {31, 5}, {1LL << 40, 5}};
  for (const auto& [milliseconds, index] : cases) {
    EXPECT_EQ(day.FirstAtOrAfter(milliseconds), index) << milliseconds;
  }
  EXPECT_EQ(TickDay(kDay, {}, {}, {}).FirstAtOrAfter(0), 0);
  // The three columns must have the same length, as one index addresses all of them.
  EXPECT_THROW(TickDay(kDay, {1}, {}, {1}), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace vc::core
