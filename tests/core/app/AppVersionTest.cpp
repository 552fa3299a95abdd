/*
 * Checks how the version, the build date and the web address are prepared for display. The parsing
 * functions get their text as arguments, so only the test of the stamped build and the last
 * address check depend on real values.
 */
#include <gtest/gtest.h>

#include "core/app/AppVersion.h"
#include "core/app/ProductWeb.h"

namespace vc::core {
namespace {

TEST(AppVersionTest, TheShownVersionLeavesTheRevisionOut) {
  struct Case {
    std::optional<std::string_view> informational;
    std::optional<std::string_view> numeric;
    const char* expected;
  };
  const Case cases[] = {
      {"1.17.1+3f9c2ab", "1.17.1", "1.17.1"},
      {"1.17.1+", "1.17.1", "1.17.1"},
      {"1.17.1", "1.17.1", "1.17.1"},
      {"2.0.0-beta.1+abc+def", "2.0.0", "2.0.0-beta.1"},
      {"", "1.17.1.4", "1.17.1"},
      {std::nullopt, "1.17", "1.17.0"},
      {"+3f9c2ab", "0.1.0", "0.1.0"},
      {std::nullopt, std::nullopt, "?"},
      {"", "", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppVersion::CurrentFrom(c.informational, c.numeric), c.expected)
        << c.informational.value_or("(none)");
  }
}

TEST(AppVersionTest, TheBuildDateIsReadOnlyInItsExactForm) {
  EXPECT_EQ(AppVersion::BuildDateFrom("2026-11-02"), QDate(2026, 11, 2));
  // A day of one digit, another order, a date that does not exist and a trailing time are all
  // refused.
  for (const std::optional<std::string_view> text :
       {std::optional<std::string_view>(), std::optional<std::string_view>(""),
        std::optional<std::string_view>("2026-11-2"), std::optional<std::string_view>("02/11/2026"),
        std::optional<std::string_view>("2026-02-30"),
        std::optional<std::string_view>("2026-11-02T10:00")}) {
    EXPECT_EQ(AppVersion::BuildDateFrom(text), std::nullopt) << text.value_or("(none)");
  }
}

TEST(AppVersionTest, ThisBuildIsStamped) {
  EXPECT_FALSE(AppVersion::Current().empty());
  EXPECT_EQ(AppVersion::Current().find('+'), std::string::npos);
  EXPECT_NE(AppVersion::Current(), "?");
}

TEST(ProductWebTest, TheAddressIsShownWithoutItsScheme) {
  EXPECT_EQ(ProductWeb::WithoutScheme("https://velmorincharts.com"), "velmorincharts.com");
  EXPECT_EQ(ProductWeb::WithoutScheme("http://example.org/legal"), "example.org/legal");
  EXPECT_EQ(ProductWeb::WithoutScheme("example.org"), "example.org");
  // rfind with position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(ProductWeb::Address().rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace vc::core
