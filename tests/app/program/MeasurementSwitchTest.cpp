#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MeasurementSwitch.h"

namespace vc::app {
namespace {

TEST(MeasurementSwitchTest, NeedsThreeArgumentsAfterTheSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    bool requested;
  };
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

}  // namespace
}  // namespace vc::app
