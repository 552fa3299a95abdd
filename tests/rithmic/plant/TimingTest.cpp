/*
 * Checks the time arithmetic of a connection: the heartbeat period derived from the server's
 * interval and the growing wait between reconnects. It also pins the default timings and the text
 * form of the credentials.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "rithmic/plant/RithmicCredentials.h"
#include "rithmic/plant/RithmicTiming.h"

namespace vc::rithmic::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

TEST(RithmicTimingTest, HeartbeatPeriodFollowsTheServersInterval) {
  struct Case {
    std::optional<double> server_seconds;
    milliseconds period;
  };
  // The period is one second short of the interval: 60 s gives 59 s. An interval of 1.5 s gives 1
  // s, not 0.5 s, and values of 1 s or less fall back to the default of 30 s.
  const std::vector<Case> cases = {
      {60.0, 59s}, {1.5, 1s}, {1.0, 29s}, {0.0, 29s}, {std::nullopt, 29s}, {-5.0, 29s},
  };
  for (const Case& c : cases) {
    const milliseconds interval =
        NextHeartbeatInterval(RithmicTiming{}.DefaultHeartbeat, c.server_seconds);
    EXPECT_EQ(HeartbeatPeriod(interval), c.period) << c.server_seconds.value_or(-1);
  }
  // An interval the server gave once is kept by a later login that gives none.
  EXPECT_EQ(NextHeartbeatInterval(60s, std::nullopt), 60s);
}

TEST(RithmicTimingTest, ReconnectWaitsGrowByStepsUpToTheMaximum) {
  const RithmicTiming timing;
  for (int attempt = 1; attempt <= 11; ++attempt) {
    EXPECT_EQ(ReconnectDelay(timing, attempt), attempt * 10s) << attempt;
  }
  EXPECT_EQ(ReconnectDelay(timing, 12), 120s);
  EXPECT_EQ(ReconnectDelay(timing, 13), 120s);
  // The plain product would be 10^10 seconds, beyond 32 bits, yet the cap must still hold.
  EXPECT_EQ(ReconnectDelay(timing, 1'000'000'000), 120s);
}

TEST(RithmicTimingTest, DefaultsAndTheCredentialsText) {
  const RithmicTiming timing;
  EXPECT_EQ(timing, (RithmicTiming{30s, 30s, 10s, 120s, 30s, 30s}));

  const RithmicCredentials credentials{"wss://gw.example:443", "Rithmic Test", "trader1", "s3creto",
                                       "VelmorinCharts",       "1.0"};
  // The password is left out of the text on purpose of this check, so the text must not gain that
  // field.
  EXPECT_EQ(credentials.ToString(),
            "RithmicCredentials { Url = wss://gw.example:443, SystemName = Rithmic Test, "
            "User = trader1, AppName = VelmorinCharts, AppVersion = 1.0 }");
}

}  // namespace
}  // namespace vc::rithmic::test
