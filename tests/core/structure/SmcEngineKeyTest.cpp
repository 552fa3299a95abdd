/*
 * Checks that EngineKey differs when a setting that feeds the engine differs, and stays the same
 * when drawing settings alone change, although the settings themselves then compare unequal.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/structure/SmcSettings.h"

namespace vc::core {
namespace {

TEST(SmcEngineKeyTest, OnlyWhatFeedsTheEngineChangesTheKey) {
  const SmcSettings base;
  SmcSettings drawn = base;
  drawn.BullishColor = "#ff00ff00";
  drawn.ShowSwing = false;
  drawn.InternalShow = "choch";
  drawn.ShowDaily = true;
  EXPECT_NE(drawn, base);
  EXPECT_EQ(drawn.EngineKey(), base.EngineKey());

  SmcSettings longer = base;
  longer.SwingLength = base.SwingLength + 10;
  EXPECT_NE(longer.EngineKey(), base.EngineKey());
  SmcSettings filtered = base;
  filtered.ConfluenceFilter = !base.ConfluenceFilter;
  EXPECT_NE(filtered.EngineKey(), base.EngineKey());
  SmcSettings day = base;
  day.DayStartsAt = 17;
  EXPECT_NE(day.EngineKey(), base.EngineKey());

  // NaN does not equal itself, so a key that compared raw doubles would differ from its own copy
  // and look changed on every comparison.
  SmcSettings nan = base;
  nan.EqualThreshold = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(nan.EngineKey(), nan.EngineKey());
  EXPECT_NE(nan.EngineKey(), base.EngineKey());
}

}  // namespace
}  // namespace vc::core
