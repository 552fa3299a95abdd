#pragma once

#include "core/settings/Connection.h"
#include "support/rithmic/FakeRithmic.h"

namespace vc::test {

// The Rithmic connection "Demo" to the fake gateway, logged in as its test user.
inline core::Connection DemoRithmicProfile(const FakeRithmic& fake) {
  core::Connection profile;
  profile.Name = "Demo";
  profile.Kind = core::ConnectionKind::Rithmic;
  profile.RithmicUrl = fake.Url();
  profile.RithmicSystem = "Rithmic Test";
  profile.RithmicUser = "trader1";
  profile.Password = "s3creto";
  return profile;
}

}  // namespace vc::test
