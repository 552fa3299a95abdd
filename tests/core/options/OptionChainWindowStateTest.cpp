/*
 * Checks that the option chain window's state is written as one compact JSON line and read back
 * unchanged, and that the reader tells absent data from wrong data. Missing keys take defaults,
 * while a wrong kind or broken syntax throws.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/options/OptionChainWindowState.h"
#include "core/util/Json.h"

namespace vc::core {
namespace {

TEST(OptionChainWindowStateJsonTest, WritesOneCompactLineInTheFileOrderAndReadsItBack) {
  // Covers a negative position and a fractional height. Whole sizes must be written without
  // decimals.
  const OptionChainWindowState state{.X = -1920,
                                     .Y = 40,
                                     .Width = 900,
                                     .Height = 812.5,
                                     .Topmost = true,
                                     .Underlying = "MES",
                                     .StrikesEachSide = 15};
  const std::string text = OptionChainStateJson::Write(state);
  EXPECT_EQ(text,
            R"({"X":-1920,"Y":40,"Width":900,"Height":812.5,"Topmost":true,"Underlying":"MES",)"
            R"("StrikesEachSide":15})");
  EXPECT_EQ(OptionChainStateJson::Read(text), state);
  EXPECT_EQ(OptionChainStateJson::Write(OptionChainWindowState{}),
            R"({"X":0,"Y":0,"Width":0,"Height":0,"Topmost":false,"Underlying":null,)"
            R"("StrikesEachSide":8})");
}

TEST(OptionChainWindowStateJsonTest, MissingKeysDefaultUnknownOnesAreSkippedWrongKindsFail) {
  EXPECT_EQ(OptionChainStateJson::Read("null"), std::nullopt);
  // Keys are case-sensitive: the lowercase "x" counts as unknown, so X stays 0.
  EXPECT_EQ(OptionChainStateJson::Read(R"({"x":5,"Other":[1],"Underlying":null})"),
            OptionChainWindowState{});
  // X must be a whole number although Height accepts 812.5. Trailing commas and comments are
  // refused too.
  for (const char* text : {R"({"X":"5"})", R"({"X":1.5})", R"({"Topmost":1})", "[1]",
                           R"({"Width":1,})", "{\"StrikesEachSide\":8 // ocho\n}"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(OptionChainStateJson::Read(text), JsonError);
  }
}

}  // namespace
}  // namespace vc::core
