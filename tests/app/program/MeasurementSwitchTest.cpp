/*
 * Tests how the --measure switch is recognized and how its window count, duration in seconds and
 * report file are read. The two steps are separate: the first looks only for the switch with three
 * arguments after it, the second checks their values and throws when one is unusable.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "app/DiagnosticRequests.h"
#include "app/MeasurementSwitch.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

TEST(MeasurementSwitchTest, NeedsThreeArgumentsAfterTheSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    bool requested;
  };
  // The first element is the program's name. The switch may stand later in the line and extra
  // arguments do no harm, but its case must match.
  const Case cases[] = {
      {{"velmorincharts", "--measure", "4", "30", "informe.txt"}, true},
      {{"velmorincharts", "--measure", "4", "30", "informe.txt", "extra"}, true},
      {{"velmorincharts", "-x", "--measure", "1", "2,5", "r.txt"}, true},
      {{"velmorincharts", "--measure", "4", "30"}, false},
      {{"velmorincharts", "--measure"}, false},
      {{"velmorincharts", "--MEASURE", "4", "30", "informe.txt"}, false},
      {{"velmorincharts"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasurementRequested(c.arguments), c.requested) << c.arguments.size();
  }
}

TEST(MeasurementSwitchTest, ReadsTheSecondsInTheUsersLocaleAndRefusesUnusableValues) {
  // With the Spanish locale the comma is the decimal mark, so "2,5" is read as 2.5.
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(MeasurementRequestFrom({"velmorincharts", "-x", "--measure", "3", "2,5", "r.txt"}),
            (MeasurementRequest{.Windows = 3, .Seconds = 2.5, .ReportFile = "r.txt"}));
  // Each pair has one bad value beside a good one, so the refusal can be traced to it. Infinity
  // parses as a number and still has to be refused.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"0", "5"}, {"-1", "5"}, {"dos", "5"}, {"2", "0"}, {"2", "-3"}, {"2", "cinco"}, {"2", "inf"},
  };
  for (const auto& [windows, seconds] : refused) {
    EXPECT_THROW(MeasurementRequestFrom({"velmorincharts", "--measure", windows, seconds, "r.txt"}),
                 DiagnosticArgumentError)
        << windows << " " << seconds;
  }
}

}  // namespace
}  // namespace vc::app
