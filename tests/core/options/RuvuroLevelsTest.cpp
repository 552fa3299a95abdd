/*
 * Checks how gamma levels from two JSON answers are read, joined and put to use, in the order the
 * data takes. Parse turns the primary answer into expiries, MergeSecondary attaches the second
 * answer's labelled strikes by date, ForHorizon picks one expiry, Apply lays it over existing
 * levels, and ExtraLines turns further labels into lines. WantsSecondary tells from the settings
 * whether the second answer is needed at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/options/RuvuroLevels.h"
#include "core/util/Json.h"

namespace vc::core {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's own namespace:
// inside the unnamed one below it would not be found.
void PrintTo(const RuvuroExpiry& expiry, std::ostream* out) { *out << ToString(expiry); }

namespace {

using namespace std::chrono;
using namespace RuvuroLevels;

// The items go in without brackets, so a caller can pass one object or several separated by
// commas.
std::string Answer(const std::string& items) { return R"({"data":{"items":[)" + items + "]}}"; }

TEST(RuvuroLevelsTest, ParseReadsTheMainLevelsAndSkipsUndatedItems) {
  const std::string text = Answer(R"(
    {"expiration_date":"2025-03-21","dte":5,"spot_price":6001.5,
     "snapshot_at":"2025-03-16T14:30:00Z",
     "levels":{"P1":{"strike":5900},"HVL":{"strike":5987.5},"C1":{"strike":6100},
               "X9":{"strike":1}}},
    {"expiration_date":null,"dte":1,"levels":{}},
    {"expiration_date":"2025-13-01","dte":1,"levels":{}},
    {"expiration_date":"2025-03-17","dte":0,"spot_price":"6001",
     "snapshot_at":"ayer","levels":{"P1":{"strike":"5900"},"C1":{}}})");

  // Order follows the answer, not the date. The null date and month 13 drop their items, while in
  // the last item text in place of a number, a C1 without a strike and an unreadable time only
  // leave their own field empty. 14:30 UTC on 16 March 2025 is 1742135400 in Unix seconds.
  const std::vector<RuvuroExpiry> expected = {
      {year(2025) / March / 21, 5, 5900, 5987.5, 6100, 6001.5, 1742135400, nullptr},
      {year(2025) / March / 17, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, nullptr},
  };
  EXPECT_EQ(Parse(text), expected);
}

TEST(RuvuroLevelsTest, ParseFailsOnAnUnreadableAnswer) {
  const std::string item = R"("expiration_date":"2025-03-21","dte":5,"levels":{})";
  // One item of the wrong shape rejects the whole answer: 3000000000 exceeds the int32 maximum of
  // 2147483647, and a number as the date throws where text that is no date is skipped. Likewise
  // snapshot_at may be null or unreadable text, but not 17.
  const std::string unreadable[] = {
      "no es json",
      R"({"items":[]})",
      R"({"data":{}})",
      R"({"data":{"items":{}}})",
      Answer(R"({"dte":5,"levels":{}})"),                                   // no date
      Answer(R"({"expiration_date":"2025-03-21","dte":5})"),                // no levels
      Answer(R"({"expiration_date":"2025-03-21","levels":{}})"),            // no dte
      Answer(R"({"expiration_date":"2025-03-21","dte":5.5,"levels":{}})"),  // dte not int32
      Answer(R"({"expiration_date":"2025-03-21","dte":3000000000,"levels":{}})"),
      Answer(R"({"expiration_date":"2025-03-21","dte":5,"levels":[]})"),
      Answer(R"({"expiration_date":"2025-03-21","dte":5,"levels":{"P1":5900}})"),
      Answer(R"({"expiration_date":20250321,"dte":5,"levels":{}})"),
      Answer("{" + item + R"(,"snapshot_at":17})"),
  };
  for (const std::string& text : unreadable) {
    EXPECT_THROW(Parse(text), JsonError) << text;
  }
  EXPECT_EQ(Parse(Answer("{" + item + R"(,"snapshot_at":null})")).at(0).SnapshotAt, std::nullopt);
}

TEST(RuvuroLevelsTest, MergeSecondaryAttachesTheLevelsOfTheSameExpiry) {
  const std::vector<RuvuroExpiry> primary =
      Parse(Answer(R"({"expiration_date":"2025-03-21","dte":5,"levels":{}},
                      {"expiration_date":"2025-03-28","dte":12,"levels":{}})"));
  // The primary list decides which expiries exist, so the 4 April item vanishes. CV and PV drop
  // out for lack of a numeric strike. A null date skips its item, so the 5 in place of its levels
  // does no harm.
  const std::vector<RuvuroExpiry> merged = MergeSecondary(primary, Answer(R"(
    {"expiration_date":"2025-03-21","levels":{"C2":{"strike":6200},"Ab1":{"strike":6050},
                                              "CV":{"strike":"6000"},"PV":{}}},
    {"expiration_date":"2025-04-04","levels":{"C2":{"strike":1}}},
    {"expiration_date":"2025-03-28"},
    {"expiration_date":null,"levels":5})"));
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].SecondaryLevels(), (RuvuroLevelMap{{"Ab1", 6050}, {"C2", 6200}}));
  EXPECT_EQ(merged[1], primary[1]);  // its item had no levels
  // With nothing attached the accessor still gives a map, an empty one.
  EXPECT_TRUE(merged[1].SecondaryLevels().empty());

  // A later item of the same date replaces the earlier one.
  const std::vector<RuvuroExpiry> replaced = MergeSecondary(primary, Answer(R"(
    {"expiration_date":"2025-03-21","levels":{"C2":{"strike":6200}}},
    {"expiration_date":"2025-03-21","levels":{"C3":{"strike":6300}}})"));
  // The maps are not joined: C2 of the earlier item is gone.
  EXPECT_EQ(replaced[0].SecondaryLevels(), (RuvuroLevelMap{{"C3", 6300}}));

  for (const std::string& text :
       {std::string("[]"), Answer(R"({"levels":{}})"),
        Answer(R"({"expiration_date":"2025-03-21","levels":{"C2":1}})")}) {
    EXPECT_THROW(MergeSecondary(primary, text), JsonError) << text;
  }
}

// All share one date; call_wall only serves to tell apart expiries with equal days.
RuvuroExpiry WithDays(int32_t days, double call_wall = 0) {
  return {.Expiry = year(2025) / March / 17, .DaysToExpiry = days, .CallWall = call_wall};
}

TEST(RuvuroLevelsTest, ForHorizonTakesTheLongestBelowTheLimit) {
  struct Case {
    std::vector<RuvuroExpiry> expiries;
    int32_t max_days;
    std::optional<RuvuroExpiry> expected;
  };
  const std::vector<RuvuroExpiry> spread = {WithDays(0), WithDays(2), WithDays(5), WithDays(9)};
  // With a limit of 7, 5 beats 0 and 2, and 9 is too long. When every expiry exceeds the limit the
  // shortest is taken, 9 out of 9 and 12, and among equals the first in the list wins.
  const Case cases[] = {
      {spread, 7, WithDays(5)},
      {spread, 1, WithDays(0)},
      {{WithDays(9), WithDays(12)}, 7, WithDays(9)},
      {{WithDays(12), WithDays(9), WithDays(9, 1)}, 7, WithDays(9)},
      {{WithDays(3, 1), WithDays(3, 2)}, 7, WithDays(3, 1)},
      {{}, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForHorizon(c.expiries, c.max_days), c.expected) << c.max_days;
  }
}

TEST(RuvuroLevelsTest, WantsSecondaryForAnyLevelOnlyItHolds) {
  GammaLevelsSettings settings;
  EXPECT_TRUE(WantsSecondary(settings));  // the absolute gamma is shown by default
  settings.ShowAbsoluteGamma = false;
  EXPECT_FALSE(WantsSecondary(settings));
  // Works on a copy, so each check turns on a single setting over a base that wants nothing.
  const auto with = [&](auto change) {
    GammaLevelsSettings changed = settings;
    change(changed);
    return WantsSecondary(changed);
  };
  EXPECT_TRUE(with([](auto& s) { s.RuvuroSecondaryWallsPerSide = 1; }));
  EXPECT_TRUE(with([](auto& s) { s.ShowRuvuroAbsGammaRunnersUp = true; }));
  EXPECT_TRUE(with([](auto& s) { s.ShowRuvuroOpenInterest = true; }));
  EXPECT_TRUE(with([](auto& s) { s.ShowRuvuroDelta = true; }));
  EXPECT_TRUE(with([](auto& s) { s.ShowRuvuroVolume = true; }));
}

TEST(RuvuroLevelsTest, ApplyReplacesTheWallsPivotAndAbsoluteGamma) {
  GammaLevels own;
  own.Spot = 6000;
  own.TotalGex = 1e9;
  own.CallWall = 6100;
  own.PutWall = 5900;
  own.ZeroGamma = 5950;
  own.AbsoluteGamma = 6000;
  own.GammaFlip = 5960;
  own.LargeGamma = {6000, 6100};
  own.Strikes = {{6000, 1, 2}};

  RuvuroExpiry expiry{.PutWall = 5850, .CallWall = 6150};
  GammaLevels expected = own;
  expected.CallWall = 6150;
  expected.PutWall = 5850;
  // The expiry holds no value for these, and Apply clears them instead of keeping those of own.
  // Spot, TotalGex and Strikes stay.
  expected.ZeroGamma.reset();
  expected.AbsoluteGamma.reset();
  expected.GammaFlip.reset();
  expected.LargeGamma.clear();
  EXPECT_EQ(Apply(own, expiry), expected);

  // Ab1 is the label that supplies the absolute gamma.
  expiry.Secondary = std::make_shared<RuvuroLevelMap>(RuvuroLevelMap{{"Ab1", 6025}});
  expected.AbsoluteGamma = 6025;
  EXPECT_EQ(Apply(own, expiry), expected);
}

TEST(RuvuroLevelsTest, ExtraLinesFollowTheSettingsAndTheLabelsPresent) {
  RuvuroExpiry expiry;
  expiry.Secondary = std::make_shared<RuvuroLevelMap>(RuvuroLevelMap{{"C2", 6200},
                                                                     {"P3", 5800},
                                                                     {"Ab1", 6000},
                                                                     {"Ab3", 6050},
                                                                     {"POI", 5900},
                                                                     {"D-", 5950},
                                                                     {"CV", 6100},
                                                                     {"C9", 7000}});
  GammaLevelsSettings settings;
  // Ab1 gives no line here although the absolute gamma is on by default; Apply is what uses it.
  EXPECT_TRUE(ExtraLines(expiry, settings).empty());

  settings.RuvuroSecondaryWallsPerSide = 2;
  // Two walls per side reach up to number 3, since C1 and P1 are the main walls. A missing label
  // such as P2 is passed over and nothing further out fills its place, so C9 stays out.
  EXPECT_EQ(ExtraLines(expiry, settings), (std::vector<GammaLine>{
                                              {"C2", 6200, *settings.CallWallColor},
                                              {"P3", 5800, *settings.PutWallColor},
                                          }));

  settings.ShowRuvuroAbsGammaRunnersUp = true;
  settings.ShowRuvuroOpenInterest = true;
  settings.ShowRuvuroDelta = true;
  settings.ShowRuvuroVolume = true;
  // The order is by group, not by label or strike: walls, absolute gamma, open interest, delta,
  // volume.
  EXPECT_EQ(ExtraLines(expiry, settings), (std::vector<GammaLine>{
                                              {"C2", 6200, *settings.CallWallColor},
                                              {"P3", 5800, *settings.PutWallColor},
                                              {"Ab3", 6050, *settings.AbsoluteGammaColor},
                                              {"POI", 5900, *settings.OpenInterestColor},
                                              {"D-", 5950, *settings.DeltaColor},
                                              {"CV", 6100, *settings.VolumeColor},
                                          }));
}

TEST(RuvuroLevelsTest, AddressesUseHttpsAndTheKeyLivesInTheDataFolder) {
  EXPECT_TRUE(PrimaryLevelsUrl().starts_with("https://"));
  EXPECT_TRUE(PrimaryLevelsUrl().ends_with("/api/v1/gamma/key-levels/primary"));
  EXPECT_TRUE(SecondaryLevelsUrl().ends_with("/api/v1/gamma/key-levels/secondary"));
  EXPECT_TRUE(KeyPath().ends_with("/VelmorinCharts/ruvuro.key")) << KeyPath();
}

}  // namespace
}  // namespace vc::core
