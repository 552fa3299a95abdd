// Steps of the frame whose drawing is not written yet. They are called in their place in the
// frame already, so adding one changes no caller; until then each draws nothing.
#include "render/FootprintRenderer.h"

namespace vc::render {

using core::ChartSnapshot;
using core::FootprintLayout;

void FootprintRenderer::DrawRangeProfiles(QPainter&, const ChartSnapshot&, const FootprintLayout&) {
}

void FootprintRenderer::DrawPendingRange(QPainter&, const ChartSnapshot&, const FootprintLayout&,
                                         const PendingRange*) {}

void FootprintRenderer::DrawGamma(QPainter&, const ChartSnapshot&, const FootprintLayout&,
                                  const core::GammaOverlay*) {}

}  // namespace vc::render
