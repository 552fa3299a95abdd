#include <gtest/gtest.h>

#include <string>

#include "core/util/Utf8.h"

namespace vc::core {
namespace {

TEST(Utf16Prefix, KeepsWholeCharactersUpToTheCountOfUtf16Units) {
  const struct {
    std::string Text;
    size_t Units;
    std::string Expected;
  } cases[] = {
      {"abc", 2, "ab"},
      {"abc", 5, "abc"},
      {"ñandú", 3, "ñan"},
      {"a\U0001F600b", 2, "a"},  // the emoji takes two units: it does not fit
      {"a\U0001F600b", 3, "a\U0001F600"},
      {"abc", 0, ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Utf16Prefix(row.Text, row.Units), row.Expected) << row.Text << " " << row.Units;
  }
}

}  // namespace
}  // namespace vc::core
