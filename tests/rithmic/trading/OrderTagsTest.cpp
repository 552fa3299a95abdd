/*
 * Checks the tags that mark orders as the program's own, both when they are made and when they are
 * read back. Create writes a prefix, an optional strategy key, a clock value and a sequence
 * number; StrategyOf recovers the key, and a working order uses the prefix to tell whose order it
 * is.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "rithmic/trading/RithmicOrderTags.h"
#include "rithmic/trading/RithmicWorkingOrder.h"

namespace vc::rithmic::test {
namespace {

// The key starts after the first colon, so "KVX:a:b~1-2" gives "a:b", and it runs to the end when
// there is no tilde. An empty key counts as none, and the prefix must match in letter case.
TEST(RithmicOrderTags, StrategyOfReadsTheKeyBetweenTheColonAndTheTilde) {
  const struct {
    std::optional<std::string> Tag;
    std::optional<std::string> Key;
  } cases[] = {
      {"KVX:abc~1-2", "abc"},    {"KVX-BE:abc~1-2", "abc"},     {"KVX:abc", "abc"},
      {"KVX:a:b~1-2", "a:b"},    {"KVX~1-2", std::nullopt},     {"KVX:~1-2", std::nullopt},
      {"ABC:xyz", std::nullopt}, {"kvx:abc~1-2", std::nullopt}, {std::nullopt, std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(RithmicOrderTags::StrategyOf(row.Tag), row.Key) << row.Tag.value_or("(ninguna)");
  }
}

TEST(RithmicOrderTags, NewTagsCarryThePrefixTheClockAndARisingSequence) {
  // These strings need names of their own, because the smatch objects below hold iterators into
  // them.
  const std::string plain = RithmicOrderTags::Create(false, std::nullopt);
  const std::string hedge = RithmicOrderTags::Create(true, "hedge");
  std::smatch first;
  std::smatch second;
  ASSERT_TRUE(std::regex_match(plain, first, std::regex(R"(KVX~(\d+)-(\d+))"))) << plain;
  ASSERT_TRUE(std::regex_match(hedge, second, std::regex(R"(KVX-BE:hedge~(\d+)-(\d+))"))) << hedge;
  // Compared as numbers, since as text "10" would sort before "9". Both kinds of tag draw on one
  // sequence.
  EXPECT_LT(std::stoll(first[2]), std::stoll(second[2]));
  EXPECT_EQ(RithmicOrderTags::StrategyOf(hedge), "hedge");
}

// Every protective order here is also an own one, but an own order is protective only with the
// KVX-BE prefix.
TEST(RithmicOrderTags, ATagTellsOwnProtectiveAndOtherPlatformsOrders) {
  const struct {
    std::string Tag;
    bool Own;
    bool Protective;
  } cases[] = {{"", false, false},
               {"KVX-BE~1-2", true, true},
               {"KVX:strongob~1-2", true, false},
               {"ABC:xyz", false, false}};
  for (const auto& row : cases) {
    RithmicWorkingOrder order;
    order.Tag = row.Tag;
    EXPECT_EQ(order.IsOwn(), row.Own) << row.Tag;
    EXPECT_EQ(order.IsProtective(), row.Protective) << row.Tag;
  }
}

}  // namespace
}  // namespace vc::rithmic::test
