/*
 * Checks that setting the amount privacy flag reaches the money formatting state and signals real
 * changes only.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/AmountPrivacy.h"
#include "core/marketdata/Money.h"

namespace vc::app {
namespace {

TEST(AmountPrivacyTest, SetRaisesChangedOnlyWhenTheFlagChanges) {
  // The flag outlives a single test, so it is put in a known state before the connection starts
  // recording.
  AmountPrivacy::Set(false);
  std::vector<bool> changes;
  const QMetaObject::Connection connection =
      QObject::connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed,
                       [&](bool hidden) { changes.push_back(hidden); });
  AmountPrivacy::Set(true);
  AmountPrivacy::Set(true);
  EXPECT_TRUE(core::Money::Hidden());
  AmountPrivacy::Set(false);
  AmountPrivacy::Set(false);
  EXPECT_FALSE(core::Money::Hidden());
  // The slot refers to a local vector and must not outlive it.
  QObject::disconnect(connection);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace vc::app
