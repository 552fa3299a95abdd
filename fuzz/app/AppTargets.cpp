// The parsers of the program itself: tick server answers, the saved IBKR connection and the
// SVG path data of the icons.
#include <QString>

#include "FuzzTarget.h"
#include "VelmorinCharts.App/brokers/IbkrSettingsFile.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/feeds/TickJson.h"

namespace vc::app {
namespace {

VC_FUZZ_TARGET(TickServerRows) { TickJson::ReadRows(bytes); }

VC_FUZZ_TARGET(IbkrConnectionFile) {
  if (const auto settings = IbkrSettingsFile::FromJsonText(bytes)) {
    IbkrSettingsFile::ToJsonText(*settings);
  }
}

VC_FUZZ_TARGET(IconPathData) {
  ParsePathData(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace
}  // namespace vc::app
