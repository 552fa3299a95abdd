// Steps of the frame whose drawing is not written yet. They are called in their place in the
// frame already, so adding one changes no caller; until then each draws nothing.
#include "render/FootprintRenderer.h"

namespace vc::render {

using core::ChartSnapshot;
using core::FootprintLayout;

void FootprintRenderer::DrawPriceAxis(QPainter&, const FootprintLayout&, int) {}

void FootprintRenderer::DrawCurrencyLabel(QPainter&, const FootprintLayout&, const std::string&) {}

void FootprintRenderer::DrawIndicatorOverlays(QPainter&, const ChartSnapshot&,
                                              const FootprintLayout&) {}

void FootprintRenderer::DrawRangeProfiles(QPainter&, const ChartSnapshot&, const FootprintLayout&) {
}

void FootprintRenderer::DrawPendingRange(QPainter&, const ChartSnapshot&, const FootprintLayout&,
                                         const PendingRange*) {}

void FootprintRenderer::DrawQuoteLines(QPainter&, const ChartSnapshot&, const FootprintLayout&) {}

void FootprintRenderer::DrawLastPriceLine(QPainter&, const ChartSnapshot&, const FootprintLayout&) {
}

void FootprintRenderer::DrawGamma(QPainter&, const ChartSnapshot&, const FootprintLayout&,
                                  const core::GammaOverlay*) {}

void FootprintRenderer::DrawBarTimer(QPainter&, const ChartSnapshot&, const FootprintLayout&,
                                     const core::BarTimerSettings&, bool) {}

void FootprintRenderer::DrawVolumePanel(QPainter&, const core::CandleList&,
                                        const FootprintLayout&) {}

void FootprintRenderer::DrawIndicatorPanelBars(QPainter&, const ChartSnapshot&,
                                               const FootprintLayout&) {}

void FootprintRenderer::DrawOscillatorPanels(QPainter&, const ChartSnapshot&,
                                             const FootprintLayout&) {}

void FootprintRenderer::DrawSummaries(QPainter&, const core::CandleList&, const FootprintLayout&) {}

}  // namespace vc::render
