#include <gtest/gtest.h>

#include "core/app/TextPatterns.h"

namespace vc::core {
namespace {

TEST(TextPatternsTest, HexColor) {
  const auto& pattern = TextPatterns::HexColor();
  EXPECT_TRUE(pattern.match(u"#1aB2cF").hasMatch());
  EXPECT_TRUE(pattern.match(u"#1ab2cf\n").hasMatch());  // "$" before a final line break
  EXPECT_FALSE(pattern.match(u"#1ab2c").hasMatch());
  EXPECT_FALSE(pattern.match(u"1ab2cf").hasMatch());
  EXPECT_FALSE(pattern.match(u"#1ab2cf0").hasMatch());
  EXPECT_FALSE(pattern.match(u"#1ab2cg").hasMatch());
}

TEST(TextPatternsTest, SymbolPatternSplitsAnOptionSymbol) {
  const auto match = TextPatterns::SymbolPattern().match(u"SPXW251219C06000000");
  ASSERT_TRUE(match.hasMatch());
  EXPECT_EQ(match.captured(u"root"), u"SPXW");
  EXPECT_EQ(match.captured(u"date"), u"251219");
  EXPECT_EQ(match.captured(u"right"), u"C");
  EXPECT_EQ(match.captured(u"strike").toInt() / 1000.0, 6000.0);
  EXPECT_EQ(match.captured(1), u"SPXW");
  EXPECT_EQ(match.captured(4), u"06000000");
}

TEST(TextPatternsTest, SymbolPatternRejects) {
  const auto& pattern = TextPatterns::SymbolPattern();
  EXPECT_FALSE(pattern.match(u"spxw251219C06000000").hasMatch());
  EXPECT_FALSE(pattern.match(u"SPXW251219X06000000").hasMatch());
  EXPECT_FALSE(pattern.match(u"SPXW251219C0600000").hasMatch());
  EXPECT_FALSE(pattern.match(u"251219C06000000").hasMatch());
}

TEST(TextPatternsTest, SymbolPatternTakesAnyDecimalDigit) {
  // Arabic-Indic digits are decimal digits too.
  EXPECT_TRUE(TextPatterns::SymbolPattern()
                  .match(u"ES\u0662\u0665\u0661\u0662\u0661\u0669P00005000")
                  .hasMatch());
}

TEST(TextPatternsTest, LeadingNumber) {
  const auto& pattern = TextPatterns::LeadingNumber();
  EXPECT_EQ(pattern.match(u"1,234.5K").captured(0), u"1,234.5");
  EXPECT_EQ(pattern.match(u"-0.3%").captured(0), u"-0.3");
  EXPECT_EQ(pattern.match(u"+2M").captured(0), u"+2");
  EXPECT_FALSE(pattern.match(u"K1.5").hasMatch());
  EXPECT_FALSE(pattern.match(u"").hasMatch());
}

}  // namespace
}  // namespace vc::core
