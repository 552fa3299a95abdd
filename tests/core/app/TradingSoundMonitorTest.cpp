/*
 * Plays hand-written snapshots of session, working orders and position to a TradingSoundMonitor
 * and checks the sound answered after each one. The monitor compares a snapshot with what it kept
 * from earlier ones, so the order of the steps is part of each case. The first snapshot of a
 * sequence only sets the baseline and is silent.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/app/TradingSoundMonitor.h"

namespace vc::core {
namespace {

// An empty role marks an order that is not an exit, such as an entry.
constexpr std::optional<ExitRole> kEntry;
constexpr std::optional<ExitRole> kStop = ExitRole::Stop;
constexpr std::optional<ExitRole> kTarget = ExitRole::Target;

// One snapshot shown to the monitor and the sound it must answer ("" for none).
struct Step {
  int64_t Session = 1;
  std::vector<OrderExitRole> Orders;
  // Signed: a short position is negative, as in the case that holds -2.
  int32_t Position = 0;
  std::string Expected;
};

struct Sequence {
  std::string Name;
  std::vector<Step> Steps;
};

const std::vector<OrderExitRole> kBracket{{1, kStop}, {2, kTarget}};

TEST(TradingSoundMonitorTest, SequencesOfSnapshots) {
  // A vanished exit leg with the position still open is silent for one snapshot, because a fill
  // may show up there before the position changes. The next snapshot decides: flat names the leg
  // as the cause, unchanged means order_cancelled. A vanished entry needs no such wait.
  const std::vector<Sequence> sequences = {
      {"opened", {{1, {}, 0, ""}, {1, {}, 1, "position_opened"}}},
      {"closed by target in one snapshot",
       {{1, {}, 0, ""},
        {1, kBracket, 1, "position_opened"},
        {1, {{1, kStop}}, 0, "position_closed_by_target"}}},
      {"closed by hand", {{1, kBracket, 1, ""}, {1, kBracket, 0, "position_closed"}}},
      {"stop leg vanished, then flat",
       {{1, kBracket, 1, ""},
        {1, {{2, kTarget}}, 1, ""},
        {1, {{2, kTarget}}, 0, "position_closed_by_stop"}}},
      {"stop leg vanished, then unchanged",
       {{1, kBracket, 1, ""},
        {1, {{2, kTarget}}, 1, ""},
        {1, {{2, kTarget}}, 1, "order_cancelled"},
        {1, {{2, kTarget}}, 1, ""}}},
      {"both legs vanished, then flat: the stop wins",
       {{1, kBracket, -2, ""}, {1, {}, -2, ""}, {1, {}, 0, "position_closed_by_stop"}}},
      {"placed", {{1, {}, 0, ""}, {1, {{5, kEntry}}, 0, "order_placed"}}},
      {"added to the position", {{1, {}, 1, ""}, {1, {{6, kEntry}}, 2, "order_placed"}}},
      {"entry cancelled", {{1, {{5, kEntry}}, 0, ""}, {1, {}, 0, "order_cancelled"}}},
      {"an exit and an entry cancelled together",
       {{1, {{1, kStop}, {5, kEntry}}, 1, ""}, {1, {}, 1, "order_cancelled"}}},
      {"first snapshot of a new session is silent",
       {{1, {}, 0, ""},
        {2, {{1, kStop}}, 1, ""},
        {2, {{1, kStop}}, 1, ""},
        {2, {}, 0, "position_closed_by_stop"}}},
      {"a new session forgets the vanished legs",
       {{1, kBracket, 1, ""}, {1, {{2, kTarget}}, 1, ""}, {3, {}, 1, ""}, {3, {}, 1, ""}}},
  };
  for (const Sequence& sequence : sequences) {
    // A new monitor per sequence keeps remembered legs and sessions from leaking into the next
    // case.
    TradingSoundMonitor monitor;
    for (size_t i = 0; i < sequence.Steps.size(); ++i) {
      SCOPED_TRACE(sequence.Name + ", step " + std::to_string(i + 1));
      const Step& step = sequence.Steps[i];
      const std::optional<std::string_view> sound =
          monitor.Observe(step.Session, step.Orders, step.Position);
      EXPECT_EQ(std::string(sound.value_or("")), step.Expected);
    }
  }
}

}  // namespace
}  // namespace vc::core
