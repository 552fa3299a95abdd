// The parsers of the program itself: tick server answers, the saved IBKR connection, the SVG
// path data of the icons and the greeks window's saved place.
#include <QString>

#include "FuzzTarget.h"
#include "VelmorinCharts.App/brokers/IbkrSettingsFile.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/feeds/TickJson.h"
#include "VelmorinCharts.App/feeds/TickServerClient.h"
#include "VelmorinCharts.App/options/GreeksStateJson.h"

namespace vc::app {
namespace {

VC_FUZZ_TARGET(TickServerRows) { TickJson::ReadRows(bytes, TickServerClient::Limit); }

VC_FUZZ_TARGET(IbkrConnectionFile) {
  if (const auto settings = IbkrSettingsFile::FromJsonText(bytes)) {
    IbkrSettingsFile::ToJsonText(*settings);
  }
}

VC_FUZZ_TARGET(GreeksWindowState) {
  if (const auto state = GreeksStateJson::FromJsonText(bytes)) GreeksStateJson::ToJsonText(*state);
}

VC_FUZZ_TARGET(IconPathData) {
  ParsePathData(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace
}  // namespace vc::app
