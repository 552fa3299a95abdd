/*
 * Checks that the chart compares gamma overlays by value: setting an equal one keeps the stored
 * object and requests no repaint, while a different one, or removing it, does. The repaint
 * requests are counted by origin.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/diagnostics/RenderLoad.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/options/GammaOverlay.h"

namespace vc::app {
namespace {

// Creates a new snapshot on each call, so two overlays for the same spot are equal in content but
// never share a pointer.
core::GammaOverlay OverlayAt(double spot, std::optional<std::string> error = std::nullopt) {
  auto snapshot = std::make_shared<core::GammaSnapshot>();
  snapshot->Underlying = core::UnderlyingIndex::Sp500();
  snapshot->Levels.Spot = spot;
  return {std::move(snapshot), core::GammaLevelsSettings(), std::move(error)};
}

TEST(ChartControlGammaTest, AnEqualOverlayChangesNothingAnyOtherRepaints) {
  FootprintChartControl control;
  RenderLoad::Take();
  test::LoadTotals totals;

  control.SetGamma(OverlayAt(6000));
  const auto first = control.Gamma();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Snapshot->Levels.Spot, 6000);

  control.SetGamma(OverlayAt(6000));  // an equal snapshot in another object
  EXPECT_EQ(control.Gamma(), first);
  totals.Take();
  EXPECT_EQ(totals.Origin(FootprintChartControl::RepaintGamma), 1);

  control.SetGamma(OverlayAt(6000, "HttpRequestException: fallo"));
  control.SetGamma(OverlayAt(6010, "HttpRequestException: fallo"));
  control.SetGamma(std::nullopt);
  control.SetGamma(std::nullopt);
  totals.Take();
  // The totals accumulate: one from before, then the new error, the new spot and the removal make
  // four. The second removal changes nothing.
  EXPECT_EQ(totals.Origin(FootprintChartControl::RepaintGamma), 4);
  EXPECT_EQ(control.Gamma(), nullptr);
}

}  // namespace
}  // namespace vc::app
