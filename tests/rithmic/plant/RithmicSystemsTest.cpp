/*
 * Checks how a wrong system name at login is turned into help for the user. The tests follow that
 * path: the valid names are read out of the server's error text, the configured name is resolved
 * against them, and if nothing fits, similar names are ranked and put in a Spanish message. Each
 * call gets literal inputs and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rithmic/plant/RithmicSystems.h"

namespace vc::rithmic::test {
namespace {

using Names = std::vector<std::string>;

// The marker text is matched with its letter case, so the last case yields nothing. Unquoted words
// are skipped, while empty and repeated names are kept as they came.
TEST(RithmicSystemsTest, TheValidNamesAreReadUpToTheFirstClosingBracket) {
  struct Case {
    std::string text;
    Names names;
  };
  const std::vector<Case> cases = {
      {"login refused: valid SYSTEM_NAME in the credentials: ['Alpha', 'Beta Test']",
       {"Alpha", "Beta Test"}},
      {"valid SYSTEM_NAME in the credentials: ['Alpha',\r\n'Beta Test']", {"Alpha", "Beta Test"}},
      {"valid SYSTEM_NAME in the credentials: ['A'] and ['B']", {"A"}},
      {"valid SYSTEM_NAME in the credentials: ['', 'A', unquoted, 'A']", {"", "A", "A"}},
      {"valid SYSTEM_NAME in the credentials: []", {}},
      {"permission denied", {}},
      {"VALID system_name in the credentials: ['Alpha']", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RithmicSystems::ValidFromError(c.text), c.names) << c.text;
}

TEST(RithmicSystemsTest, OnlyLetterCaseAndSurroundingBlanksAreCorrected) {
  EXPECT_EQ(RithmicSystems::Resolve(" alpha ", {"Alpha", "Beta"}), "Alpha");
  // Two candidates differ from the name only in case, so list order decides and "ALPHA" wins.
  EXPECT_EQ(RithmicSystems::Resolve("\talpha\n", {"Beta", "ALPHA", "Alpha"}), "ALPHA");
  EXPECT_EQ(RithmicSystems::Resolve(" alpha ", {"Alphas", "Beta"}), std::nullopt);
  EXPECT_EQ(RithmicSystems::Resolve("alpha", {}), std::nullopt);
}

TEST(RithmicSystemsTest, SimilarityIsOneMinusTheEditDistanceOverTheLongerLength) {
  // Two empty texts would divide 0 by 0, so this result has to be defined separately.
  EXPECT_EQ(RithmicSystems::Similarity("", ""), 1.0);
  EXPECT_EQ(RithmicSystems::Similarity("abc", ""), 0.0);
  EXPECT_EQ(RithmicSystems::Similarity("alpha", "ALPHA"), 1.0);
  // The comparison is exact, so the expected value is written as the formula itself and rounds the
  // same way.
  EXPECT_EQ(RithmicSystems::Similarity("kitten", "sitting"), 1.0 - 3.0 / 7.0);
  EXPECT_EQ(RithmicSystems::EditDistance("kitten", "sitting"), 3);
  // Lengths count UTF-16 units: "ñ" is two bytes but one unit.
  EXPECT_EQ(RithmicSystems::EditDistance("año", "ano"), 1);
  EXPECT_EQ(RithmicSystems::Similarity("año", "ano"), 1.0 - 1.0 / 3.0);
}

// In the last case the scores are about 0.83 (1 edit of 6), 0.5 (3 of 6) and 0.45 (6 of 11), which
// gives the order.
TEST(RithmicSystemsTest, CloseMatchesKeepPointFourAndAtMostFiveInTheirOrder) {
  // "abcde" against "abxyz": 3 edits of 5, exactly 0.4.
  EXPECT_EQ(RithmicSystems::CloseMatches("abcde", {"abxyz"}), Names{"abxyz"});
  // 61 edits of 100: 0.39.
  const std::string hundred(100, 'a');
  EXPECT_EQ(RithmicSystems::CloseMatches(hundred, {std::string(39, 'a') + std::string(61, 'b')}),
            Names{});
  // Seven names at 0.5 each: the first five as given.
  const Names seven = {"abcd", "abef", "abgh", "abij", "abkl", "abmn", "abop"};
  EXPECT_EQ(RithmicSystems::CloseMatches("ab12", seven),
            (Names{"abcd", "abef", "abgh", "abij", "abkl"}));
  // The most similar first; the configured name is trimmed.
  EXPECT_EQ(RithmicSystems::CloseMatches(" Alpha ", {"Alpine", "Alpha Paper", "Alphas"}),
            (Names{"Alphas", "Alpine", "Alpha Paper"}));
}

TEST(RithmicSystemsTest, TheMessageNamesTheSystemAndSuggestsCloseNames) {
  EXPECT_EQ(RithmicSystems::NotFoundMessage(" Alpha Paper ", {"Alpha Paper Trading", "Gamma"}),
            "El sistema «Alpha Paper» no existe en este servidor. ¿Quizá Alpha Paper Trading?");
  EXPECT_EQ(RithmicSystems::NotFoundMessage("Alpha", {"Alphas", "Alpine"}),
            "El sistema «Alpha» no existe en este servidor. ¿Quizá Alphas, Alpine?");
  // With no name close enough, the whole question is left out.
  EXPECT_EQ(RithmicSystems::NotFoundMessage("Alpha", {"Gamma Delta"}),
            "El sistema «Alpha» no existe en este servidor.");
}

}  // namespace
}  // namespace vc::rithmic::test
