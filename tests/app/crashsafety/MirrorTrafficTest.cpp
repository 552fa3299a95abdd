#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>

#include "app/crashsafety/WriterProcess.h"

namespace vc::test::crash {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

constexpr int kPushes = 60;
constexpr int kPulls = 60;
// Guards against writers that hang; never reached by ones that work.
constexpr auto kBound = 120s;

// Two programs push their settings into one mirror folder at once while a third pulls from it:
// the puller never meets a file it cannot read, and no push fails for the other's sake.
TEST(MirrorTrafficTest, TwoPushersAndAPullerNeverMeetAHalfWrittenFile) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const auto in = [&](const char* name) { return root.filePath(name).toStdString(); };
  std::array<WriterProcess, 2> pushers{WriterProcess({"push", in("first"), in("shared")}),
                                       WriterProcess({"push", in("second"), in("shared")})};
  WriterProcess puller({"pull", in("shared"), in("pulled")});

  std::array<int, 2> pushes{0, 0};
  int pulls = 0;
  std::vector<std::string> torn;
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (pushes[0] < kPushes || pushes[1] < kPushes || pulls < kPulls) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    for (size_t index = 0; index < pushers.size(); ++index) {
      pushes[index] += static_cast<int>(pushers[index].Lines(5ms).size());
      ASSERT_EQ(pushers[index].Ending(), std::nullopt) << "pusher " << index << " stopped";
    }
    for (const std::string& line : puller.Lines(5ms)) {
      if (line.starts_with("pulled")) {
        ++pulls;
      } else {
        torn.push_back(line);
      }
    }
    ASSERT_EQ(puller.Ending(), std::nullopt) << "the puller stopped";
  }
  EXPECT_THAT(torn, IsEmpty());
}

}  // namespace
}  // namespace vc::test::crash
