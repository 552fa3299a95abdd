/*
 * Covers how the command line selects a diagnostic mode and how the mode's arguments become a
 * typed request. FindDiagnostic goes through the switch table in order and returns the first row
 * whose switch is present with enough arguments after it, or nothing, in which case the normal
 * program starts. The request functions then fill in defaults for missing arguments and parse
 * numbers through strict rules, throwing DiagnosticArgumentError for a bad one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "app/DiagnosticRequests.h"
#include "app/DiagnosticSwitches.h"

namespace vc::app {
namespace {

using Args = std::vector<std::string>;

// The order is part of the behavior, because it settles which mode runs when several switches are
// given. ElementsAre also fails if a row is added or removed.
TEST(DiagnosticSwitches, AreTestedInTheirFixedOrder) {
  std::vector<std::string_view> names;
  for (const DiagnosticSwitch& row : DiagnosticSwitches()) {
    names.push_back(row.Name);
    EXPECT_NE(row.Run, nullptr);
  }
  EXPECT_THAT(names, testing::ElementsAre("--render-png", "--ibkr-probe", "--ibkr-backfill-probe",
                                          "--ibkr-engine-probe", "--crt-backtest"));
}

TEST(DiagnosticSwitches, FirstRowWithItsArgumentsWins) {
  struct Case {
    Args command_line;
    const char* expected_switch;  // nullptr: the windowed program starts
    Args expected_arguments;
  };
  // Arguments are taken from right after the switch, even if they look like switches themselves. A
  // row with too few is passed over: in "--ibkr-probe r.txt --render-png" the second switch lacks
  // its file, so the probe runs and receives "--render-png" as an argument. Arguments beyond a
  // row's maximum are dropped, as with "más" after the port. Names must match exactly, including
  // case.
  const Case cases[] = {
      {{}, nullptr, {}},
      {{"--measure", "2", "10", "out.txt"}, nullptr, {}},
      {{"--render-png"}, nullptr, {}},
      {{"--render-png", "a.png"}, "--render-png", {"a.png"}},
      {{"--render-png", "a.png", "--ibkr-probe", "r.txt"}, "--render-png", {"a.png"}},
      // The table's order decides, not the position on the command line.
      {{"--ibkr-probe", "r.txt", "--render-png", "a.png"}, "--render-png", {"a.png"}},
      {{"--ibkr-probe", "r.txt", "--render-png"}, "--ibkr-probe", {"r.txt", "--render-png"}},
      {{"--crt-backtest", "ES", "M5"}, nullptr, {}},
      {{"--crt-backtest", "ES", "M5", "300"}, "--crt-backtest", {"ES", "M5", "300"}},
      {{"--crt-backtest", "ES", "M5", "--render-png"},
       "--crt-backtest",
       {"ES", "M5", "--render-png"}},
      {{"--ibkr-probe", "r.txt"}, "--ibkr-probe", {"r.txt"}},
      {{"x", "--ibkr-probe", "r.txt", "10.0.0.9", "4002", "más"},
       "--ibkr-probe",
       {"r.txt", "10.0.0.9", "4002"}},
      {{"--ibkr-backfill-probe", "r.txt", "60", "h"}, "--ibkr-backfill-probe", {"r.txt", "60"}},
      {{"--ibkr-engine-probe", "r.txt", "h", "1"}, "--ibkr-engine-probe", {"r.txt"}},
      {{"--RENDER-PNG", "a.png"}, nullptr, {}},
      {{"--render-png=a.png"}, nullptr, {}},
      // Only the first occurrence of a switch counts.
      {{"--render-png", "--render-png", "b.png"}, "--render-png", {"--render-png"}},
  };
  for (const Case& c : cases) {
    const auto call = FindDiagnostic(DiagnosticSwitches(), c.command_line);
    const std::string label = testing::PrintToString(c.command_line);
    if (c.expected_switch == nullptr) {
      EXPECT_FALSE(call.has_value()) << label;
      // Nothing was found, as expected, so there is no row or argument list to compare.
      continue;
    }
    // Stops here when nothing was found, since the lines below dereference the result.
    ASSERT_TRUE(call.has_value()) << label;
    EXPECT_EQ(call->Row->Name, c.expected_switch) << label;
    EXPECT_EQ(call->Arguments, c.expected_arguments) << label;
  }
}

TEST(DiagnosticRequests, ProbeDefaultsApplyWhereArgumentsAreMissing) {
  // With the report file alone, the host and port 4001 come from the defaults.
  EXPECT_EQ(IbkrProbeRequestFrom({"r.txt"}),
            (IbkrProbeRequest{"r.txt", std::string(kDefaultProbeHost), 4001}));
  EXPECT_EQ(IbkrProbeRequestFrom({"r.txt", "10.0.0.9"}),
            (IbkrProbeRequest{"r.txt", "10.0.0.9", 4001}));
  // Spaces around a number are accepted.
  EXPECT_EQ(IbkrProbeRequestFrom({"r.txt", "10.0.0.9", " 7497 "}),
            (IbkrProbeRequest{"r.txt", "10.0.0.9", 7497}));
  // The backfill probe has a fourth value, 15 unless the second argument replaces it; its host and
  // port stay at the defaults.
  EXPECT_EQ(IbkrBackfillProbeRequestFrom({"r.txt"}),
            (IbkrBackfillProbeRequest{"r.txt", std::string(kDefaultProbeHost), 4001, 15}));
  EXPECT_EQ(IbkrBackfillProbeRequestFrom({"r.txt", "60"}),
            (IbkrBackfillProbeRequest{"r.txt", std::string(kDefaultProbeHost), 4001, 60}));
  EXPECT_EQ(IbkrEngineProbeRequestFrom({"r.txt"}),
            (IbkrEngineProbeRequest{"r.txt", std::string(kDefaultProbeHost), 4001}));
  // A leading plus sign is accepted.
  EXPECT_EQ(CrtBacktestRequestFrom({"MNQ", "M15", "+500"}),
            (CrtBacktestRequest{"MNQ", "M15", 500}));
  EXPECT_EQ(RenderPngRequestFrom({"/tmp/a.png"}), (RenderPngRequest{"/tmp/a.png", 1400, 800}));
}

TEST(DiagnosticRequests, ABadNumberStopsTheModeWithItsText) {
  try {
    // The third character group hides a letter o between the digits, so the port is not a number.
    IbkrProbeRequestFrom({"r.txt", "h", "40o1"});
    FAIL() << "no error";
  } catch (const DiagnosticArgumentError& error) {
    // The message names the switch, the value that was expected and the text received, so the user
    // can find the mistake.
    EXPECT_STREQ(error.what(),
                 "--ibkr-probe: se esperaba un número entero para el puerto y se recibió «40o1»");
  }
  EXPECT_THROW(IbkrBackfillProbeRequestFrom({"r.txt", "1.5"}), DiagnosticArgumentError);
  // Only digits, but above 2147483647, the largest 32-bit value; it must be refused and not
  // wrapped around.
  EXPECT_THROW(CrtBacktestRequestFrom({"ES", "M5", "3000000000"}), DiagnosticArgumentError);
}

TEST(DiagnosticRequests, WholeNumbers) {
  struct Case {
    const char* text;
    // Empty when the text is not a whole number that fits 32 bits.
    std::optional<int32_t> expected;
  };
  // Both limits are accepted and one above the upper limit is not. Outer blanks and a sign are
  // allowed, while separators, decimals, hex prefixes and trailing letters refuse the whole text
  // instead of being cut off.
  const Case cases[] = {
      {"12", 12},
      {"  12\t", 12},
      {"+7", 7},
      {"-7", -7},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", {}},
      {"1,000", {}},
      {"1.5", {}},
      {"", {}},
      {"   ", {}},
      {"0x10", {}},
      {"12abc", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vc::app
