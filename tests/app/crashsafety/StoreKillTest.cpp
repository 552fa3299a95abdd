#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <charconv>
#include <random>
#include <thread>

#include "app/crashsafety/WriterProcess.h"
#include "app/crashsafety/stores/StoreCase.h"

namespace vc::test::crash {

// Failures name the store rather than the bytes of its case.
void PrintTo(const NamedCase& named, std::ostream* out) { *out << named.Name; }

namespace {

using namespace std::chrono_literals;

constexpr int kKills = 20;
constexpr unsigned kSeed = 20240611;
// Guards against a writer that hangs; never reached by one that works.
constexpr auto kFirstChangeBound = 60s;

int64_t ValueOf(const std::string& line) {
  int64_t value = -1;
  std::from_chars(line.data(), line.data() + line.size(), value);
  return value;
}

class StoreKillTest : public ::testing::TestWithParam<NamedCase> {};

// A writer changes the store in a loop and is killed at a random moment once it has started;
// the program's reader then finds what each store promises, kill after kill.
TEST_P(StoreKillTest, AKilledWriterLeavesTheStoreWhole) {
  const StoreCase& store_case = *GetParam().Case;
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const std::string folder = root.filePath(QStringLiteral("store")).toStdString();
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> further_changes(0, 3);
  std::uniform_int_distribution<int> pause_microseconds(0, 15000);
  std::vector<int64_t> committed;
  int64_t from = 0;
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + " of " + std::to_string(kKills) + ", seed " +
                 std::to_string(kSeed));
    WriterProcess writer({std::string(GetParam().Name), folder, std::to_string(from)});
    // Started: its first change has returned. A few more may go by before the kill.
    for (int wanted = 1 + further_changes(random); wanted > 0; --wanted) {
      const std::optional<std::string> line = writer.NextLine(kFirstChangeBound);
      ASSERT_TRUE(line) << "the writer stopped writing: " << writer.Ending().value_or("running");
      committed.push_back(ValueOf(*line));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause_microseconds(random)));
    for (const std::string& line : writer.Kill()) committed.push_back(ValueOf(line));
    ASSERT_EQ(writer.Ending(), "killed");

    Verdict verdict;
    try {
      verdict = store_case.Check(folder, committed);
    } catch (const std::exception& error) {
      verdict.Fault = std::string("the store does not open: ") + error.what();
    }
    ASSERT_EQ(verdict.Fault, "");
    from = verdict.ContinueFrom;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreKillTest, ::testing::ValuesIn(StoreCases()),
                         [](const ::testing::TestParamInfo<NamedCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace vc::test::crash
