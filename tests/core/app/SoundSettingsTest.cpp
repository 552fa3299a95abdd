#include <gtest/gtest.h>

#include "core/app/SoundSettings.h"
#include "core/app/UpdateChannels.h"

namespace vc::core {
namespace {

TEST(SoundSettingsTest, DefaultHoldsEveryEventInTableOrder) {
  const auto& entries = SoundSettings::Default().ByEvent();
  ASSERT_EQ(entries.size(), SoundEvents::All.size());
  EXPECT_EQ(entries.front(), (SoundSettings::Entry{"order_placed", "builtin:Pulso"}));
  EXPECT_EQ(entries[5], (SoundSettings::Entry{"order_cancelled", "builtin:Cancelación"}));
  EXPECT_EQ(entries.back(), (SoundSettings::Entry{"crt_entry", "builtin:Alerta"}));
  EXPECT_EQ(SoundEvents::DefaultFor("line_alarm"), "builtin:Campana");
  EXPECT_EQ(SoundEvents::DefaultFor("Line_Alarm"), std::nullopt);
}

TEST(SoundSettingsTest, CompletedKeepsExactlyTheKnownEvents) {
  const SoundSettings settings{{"other", "file:/x.wav"},
                               {"line_alarm", " "},
                               {"order_placed", "none"},
                               {"crt_entry", "windows:chimes.wav"}};
  const SoundSettings completed = settings.Completed();
  ASSERT_EQ(completed.ByEvent().size(), 8u);
  EXPECT_EQ(completed.ByEvent()[0].first, "order_placed");
  EXPECT_EQ(completed.For("order_placed"), "none");
  EXPECT_EQ(completed.For("line_alarm"), "builtin:Campana");
  EXPECT_EQ(completed.For("crt_entry"), "windows:chimes.wav");
  EXPECT_EQ(completed.For("position_opened"), "builtin:Ascendente");
  EXPECT_EQ(completed.For("other"), "none");
}

TEST(SoundSettingsTest, ForWithAndEquality) {
  const SoundSettings blank{{"line_alarm", " "}};
  EXPECT_EQ(blank.For("line_alarm"), " ");
  EXPECT_EQ(blank.For("crt_entry"), "none");

  const SoundSettings changed = SoundSettings::Default().With("crt_entry", "none");
  EXPECT_EQ(changed.For("crt_entry"), "none");
  EXPECT_EQ(changed.ByEvent().size(), 8u);
  EXPECT_EQ(SoundSettings::Default().For("crt_entry"), "builtin:Alerta");
  EXPECT_NE(changed, SoundSettings::Default());

  // Equality ignores the order of the entries but not their keys' case.
  const SoundSettings ab{{"a", "1"}, {"b", "2"}};
  const SoundSettings ba{{"b", "2"}, {"a", "1"}};
  const SoundSettings a{{"a", "1"}};
  const SoundSettings upper_a{{"A", "1"}};
  EXPECT_EQ(ab, ba);
  EXPECT_NE(a, upper_a);
  EXPECT_NE(a, ab);
}

TEST(UpdateChannelsTest, OnlyBetaInAnyCaseIsBeta) {
  EXPECT_EQ(UpdateChannels::Normalize(" Beta\t"), "beta");
  EXPECT_EQ(UpdateChannels::Normalize("BETA"), "beta");
  EXPECT_EQ(UpdateChannels::Normalize("b eta"), "stable");
  EXPECT_EQ(UpdateChannels::Normalize("betas"), "stable");
  EXPECT_EQ(UpdateChannels::Normalize(""), "stable");
  EXPECT_EQ(UpdateChannels::Normalize("\xC2\xA0"
                                      "beta"),
            "beta");
}

}  // namespace
}  // namespace vc::core
