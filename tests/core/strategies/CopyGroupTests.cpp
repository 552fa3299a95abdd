/*
 * Pins how a copy group builds its member list, destination and text from a name, a master account
 * and a shared list of slave links, and when two groups are equal.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/strategies/CopyGroup.h"

namespace vc::core {
namespace {

TEST(CopyGroupTest, TheMasterLeadsTheMembersAndSlaveListsCompareByIdentity) {
  const auto slaves =
      std::make_shared<const std::vector<CopyLink>>(std::vector<CopyLink>{{"B", 2}, {"C", 1}});
  const CopyGroup group{"Fondo", "A", slaves};
  EXPECT_EQ(group.Members(), (std::vector<CopyLink>{{"A", 1}, {"B", 2}, {"C", 1}}));
  EXPECT_EQ(group.Destination(), "grupo:Fondo");

  EXPECT_EQ(group, (CopyGroup{"Fondo", "A", slaves}));
  // A copy with the same links in a new vector makes an unequal group: the shared pointer is
  // compared, not the links behind it.
  const auto equal_links = std::make_shared<const std::vector<CopyLink>>(*slaves);
  EXPECT_NE(group, (CopyGroup{"Fondo", "A", equal_links}));
  EXPECT_NE(group, (CopyGroup{"Fondo", "a", slaves}));
  EXPECT_EQ(ToString(CopyGroup{
                "F", "A",
                std::make_shared<const std::vector<CopyLink>>(std::vector<CopyLink>{{"B", 2}})}),
            "CopyGroup { Name = F, Master = A, Slaves = [CopyLink { Account = B, Multiplier = 2 "
            "}], Members = [CopyLink { Account = A, Multiplier = 1 }, CopyLink { Account = B, "
            "Multiplier = 2 }], Destination = grupo:F }");
}

}  // namespace
}  // namespace vc::core
