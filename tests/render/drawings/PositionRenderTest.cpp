/*
 * Checks how a long position plan is painted: its risk and reward zones, its progress and its
 * labels. SetUp derives entry, stop and target from one candle and keeps the bare chart in base_,
 * the background against which expected blends are computed. Draw then paints the plan either as a
 * preview or as a placed drawing. The label test instead renders one overlay under changing global
 * settings and looks at where the pictures differ.
 */
#include <gtest/gtest.h>

#include "core/marketdata/Money.h"
#include "render/ChartPalette.h"
#include "render/drawings/DrawingsFixture.h"
#include "support/LocaleGuard.h"

namespace vc::render {
namespace {

using core::DrawingKind;
using test::DrawingsFixture;
using test::MakeDrawing;
using test::OverlayOf;
using vc::test::Blend;
using vc::test::ColorDistance;

// Colour expected after a fill of the given alpha (0 to 255) is painted on an opaque pixel. Calls
// nest for stacked fills, the innermost being painted first.
QRgb Over(QRgb color, int alpha, QRgb under) {
  return Blend(ChartPalette::WithAlpha(color, alpha).rgba(), under);
}

// A long plan on the seeded chart: the entry at the low of a candle with some range, so the
// market goes its way from the entry candle on; stop and target well away.
class PositionRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int32_t index = chart_.Layout().StartIndex + kEntryOffset;
    const core::FrozenCandle& candle = chart_.Snapshot()->Candles[index];
    // With the entry at the low, the candle itself must rise clearly above it; a flat candle would
    // leave the progress test without any gain to show.
    ASSERT_GE(candle.High - candle.Low, 1.0);
    entry_ = {candle.OpenTime, candle.Low};
    const double right = chart_.TimeAt(kEntryOffset + 6);
    // Risk is 6 points and reward 8, a ratio of 8 / 6 = 1.33, the number that the label test sees
    // change its decimal separator.
    stop_ = {right, candle.Low - 6};
    target_ = {right, candle.Low + 8};
    x0_ = chart_.X(entry_.Time);
    xr_ = chart_.X(right);
    e_ = chart_.Y(entry_.Price);
    base_ = chart_.Base();
  }

  QImage Draw(std::vector<core::DrawingPoint> points, bool preview) {
    const auto drawing = MakeDrawing(DrawingKind::Long, std::move(points));
    const auto overlay =
        preview ? OverlayOf({}, nullptr, drawing) : OverlayOf({drawing}, nullptr, nullptr);
    return chart_.Render(&overlay);
  }

  static constexpr int kEntryOffset = 8;
  DrawingsFixture chart_;
  core::DrawingPoint entry_;
  core::DrawingPoint stop_;
  core::DrawingPoint target_;
  double x0_ = 0;
  double xr_ = 0;
  double e_ = 0;
  QImage base_;
};

TEST_F(PositionRenderTest, TwoPointsShowTheRiskOnlyAndTheThirdAddsTheReward) {
  // Both probes keep 3 px away from the right edge and from the line above them, so they hit plain
  // zone fill and not a border.
  const QPoint risk(static_cast<int>(xr_) - 3, static_cast<int>(e_) + 3);
  const QPoint reward(static_cast<int>(xr_) - 3, static_cast<int>(chart_.Y(target_.Price)) + 3);

  const QImage two = Draw({entry_, stop_}, true);
  EXPECT_LE(ColorDistance(two.pixel(risk), Over(ChartPalette::Down, 35, base_.pixel(risk))), 2);
  // Exact equality, not a tolerance: with two points nothing at all may be painted where the
  // reward zone would be.
  EXPECT_EQ(two.pixel(reward), base_.pixel(reward));

  const QImage three = Draw({entry_, stop_, target_}, true);
  EXPECT_LE(ColorDistance(three.pixel(reward), Over(ChartPalette::Up, 35, base_.pixel(reward))), 2);
}

TEST_F(PositionRenderTest, APlacedPlanShowsItsProgressAndAPreviewDoesNot) {
  // Just above the entry line, where the market went after the entry.
  const QPoint gain(static_cast<int>(xr_) - 3, static_cast<int>(e_) - 2);
  const QRgb under = base_.pixel(gain);
  const QImage preview = Draw({entry_, stop_, target_}, true);
  EXPECT_LE(ColorDistance(preview.pixel(gain), Over(ChartPalette::Up, 35, under)), 2);
  const QImage placed = Draw({entry_, stop_, target_}, false);
  // Two fills lie on top of each other here. Alphas 110 and 60 together cover 1 - (145 / 255) x
  // (195 / 255), about 57 % of the background, against 14 % for the preview's single fill of 35.
  EXPECT_LE(ColorDistance(placed.pixel(gain),
                          Over(ChartPalette::Up, 60, Over(ChartPalette::Up, 110, under))),
            2);
}

TEST_F(PositionRenderTest, LabelsFollowTheLocaleAndTheHiddenAmounts) {
  const auto fib = MakeDrawing(
      DrawingKind::FibRetracement,
      {{chart_.TimeAt(2), chart_.PriceAt(150)}, {chart_.TimeAt(6), chart_.PriceAt(30)}});
  const auto position = MakeDrawing(DrawingKind::Long, {entry_, stop_, target_});
  const auto overlay = OverlayOf({fib, position});
  auto render = [&](const QLocale& locale) {
    // The guard lives only for this one render. The overlay was built before, so any difference
    // between the pictures arises from formatting at drawing time.
    vc::test::LocaleGuard guard(locale);
    return chart_.Render(&overlay);
  };
  const QImage invariant = render(QLocale::c());
  const QImage spanish = render(QLocale("es_ES"));
  // Only the decimal separators of the ratios differ: "0,5" and "R:R 1,33".
  const QRect changed = test::InkOf(spanish, invariant, spanish.rect(), ChartPalette::Text, 255);
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_LT(changed.width() * changed.height(), spanish.width() * spanish.height() / 4);

  core::Money::SetHidden(true);
  const QImage hidden = render(QLocale::c());
  // The setting is static, so it is switched back before the ASSERT below can leave the test
  // early.
  core::Money::SetHidden(false);
  const QRect masked = test::InkOf(hidden, invariant, hidden.rect(), ChartPalette::Text, 255);
  ASSERT_FALSE(masked.isEmpty());
  // Only the two labels of the position change; each sits in its zone, right of the entry.
  EXPECT_GE(masked.left(), x0_);
  // y grows downwards: for a long plan the target is the upper limit and the stop the lower one.
  EXPECT_GE(masked.top(), chart_.Y(target_.Price));
  EXPECT_LE(masked.bottom(), chart_.Y(stop_.Price));
}

}  // namespace
}  // namespace vc::render
