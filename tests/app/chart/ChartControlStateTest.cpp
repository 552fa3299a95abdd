/*
 * Drives the chart control through its setters and through mouse, leave and focus events, then
 * checks the state it reports and the signals it sends. SetDrawings and SetProfileRanges change
 * their lists without announcing it, while ChangeDrawings and ChangeProfileRanges do announce it.
 * Drawings, orders and timer settings are handed round as shared pointers, so several checks
 * compare addresses on purpose: the same object means nothing was replaced. The layout comes from
 * a painted frame, so tests that need one call grab first and stop if it is missing.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/chart/PencilCursor.h"
#include "app/chart/ChartEngineFixture.h"
#include "core/drawings/DrawingPoint.h"

namespace vc::app {
namespace {

// Makes a new object on each call, so two lines at the same price still differ by address. One
// point is enough for a horizontal line, and its time is simply the first open.
core::DrawingPtr Line(double price, bool locked = false) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = core::DrawingKind::HorizontalLine;
  drawing->Points = core::MakePointList({{test::FirstOpen, price}});
  drawing->Locked = locked;
  return drawing;
}

TEST(ChartControlStateTest, SetDrawingsIsSilentAndChangeDrawingsAlwaysAnnounces) {
  FootprintChartControl control;
  QSignalSpy changed(&control, &FootprintChartControl::DrawingsChanged);
  QSignalSpy tool(&control, &FootprintChartControl::ToolChanged);
  control.SetTool(core::DrawingKind::TrendLine);
  // Setting the drawings also drops the active tool, which is the second ToolChanged after the one
  // from SetTool; its argument is an empty optional.
  control.SetDrawings({Line(5000), Line(5001)});
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(control.Drawings()->size(), 2u);
  EXPECT_FALSE(control.Tool().has_value());
  ASSERT_EQ(tool.count(), 2);
  EXPECT_FALSE(tool.last()[0].value<std::optional<core::DrawingKind>>().has_value());

  const core::DrawingList same = control.Drawings();
  // Handing back the very same list still counts as a change: ChangeDrawings announces it even
  // though nothing differs.
  control.ChangeDrawings(same);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<core::DrawingList>(), same);
}

TEST(ChartControlStateTest, UndoAndDeleteLeaveLockedDrawingsAlone) {
  FootprintChartControl control;
  const core::DrawingPtr free_line = Line(5000);
  const core::DrawingPtr locked_line = Line(5001, true);
  control.SetDrawings({free_line, locked_line});
  QSignalSpy changed(&control, &FootprintChartControl::DrawingsChanged);

  control.UndoLastDrawing();  // the last one is locked, even though an earlier one is not
  control.SelectDrawing(locked_line);
  control.DeleteSelectedDrawing();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(control.Drawings()->size(), 2u);

  control.SelectDrawing(free_line);
  control.DeleteSelectedDrawing();
  ASSERT_EQ(control.Drawings()->size(), 1u);
  EXPECT_EQ(control.Drawings()->front(), locked_line);
  EXPECT_EQ(control.SelectedDrawing(), nullptr);

  control.SetDrawings({Line(4999), locked_line, free_line});
  control.ClearDrawings();
  ASSERT_EQ(control.Drawings()->size(), 1u);
  EXPECT_EQ(control.Drawings()->front(), locked_line);
}

TEST(ChartControlStateTest, LockAndFiredAlarmsReplaceTheDrawingAndKeepItSelected) {
  FootprintChartControl control;
  const core::DrawingPtr first = Line(5000);
  const core::DrawingPtr second = Line(5001);
  control.SetDrawings({first, second});
  control.SelectDrawing(second);

  // Locking puts a changed copy in the list and leaves the old object as it was, so a holder of
  // second still sees it unlocked. The selection has to move to the copy, or it would point at a
  // drawing that is no longer in the list.
  control.ToggleLock(second);
  const core::DrawingPtr locked = control.Drawings()->at(1);
  EXPECT_NE(locked, second);
  EXPECT_TRUE(locked->Locked);
  EXPECT_FALSE(second->Locked);
  EXPECT_EQ(control.SelectedDrawing(), locked);
  EXPECT_EQ(control.Drawings()->at(0), first);

  // The alarm is reported for the object now in the list, not for second, which was replaced
  // above. The new copy keeps both the lock and the selection.
  control.MarkAlarmsFired({locked});
  const core::DrawingPtr fired = control.Drawings()->at(1);
  EXPECT_TRUE(fired->AlarmFired);
  EXPECT_TRUE(fired->Locked);
  EXPECT_FALSE(control.Drawings()->at(0)->AlarmFired);
  EXPECT_EQ(control.SelectedDrawing(), fired);
}

TEST(ChartControlStateTest, TheThreeToolsExcludeEachOther) {
  FootprintChartControl control;
  QSignalSpy tool(&control, &FootprintChartControl::ToolChanged);
  QSignalSpy profile(&control, &FootprintChartControl::VolumeProfileToolChanged);
  QSignalSpy measure(&control, &FootprintChartControl::MeasureToolChanged);

  // Turning one tool on turns the active one off, and both changes are announced. Measuring shows
  // the cross cursor, the other two show the pencil, and the arrow returns when no tool is active.
  control.SetVolumeProfileTool(true);
  EXPECT_EQ(control.cursor().shape(), PencilCursor::Instance().shape());
  control.SetMeasureTool(true);
  EXPECT_FALSE(control.VolumeProfileTool());
  EXPECT_EQ(control.cursor().shape(), Qt::CrossCursor);
  control.SetTool(core::DrawingKind::Rectangle);
  EXPECT_FALSE(control.MeasureTool());
  EXPECT_EQ(control.cursor().shape(), PencilCursor::Instance().shape());
  control.SetVolumeProfileTool(true);
  EXPECT_FALSE(control.Tool().has_value());
  control.SetVolumeProfileTool(false);
  EXPECT_EQ(control.cursor().shape(), Qt::ArrowCursor);

  ASSERT_EQ(profile.count(), 4);  // on, off by the measuring tool, on, off
  EXPECT_EQ(measure.count(), 2);
  EXPECT_EQ(tool.count(), 2);
}

TEST(ChartControlStateTest, ProfileRangesFromTheOwnerAreSilentAndUserChangesAnnounced) {
  FootprintChartControl control;
  QSignalSpy changed(&control, &FootprintChartControl::ProfileRangesChanged);
  const std::vector<core::ProfileRange> ranges = {{test::FirstOpen, test::FirstOpen + 300, false}};
  control.Attach(test::EngineWithCandles(10));
  control.SetProfileRanges(ranges);
  EXPECT_EQ(changed.count(), 0);
  control.ChangeProfileRanges({});
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed[0][0].value<std::vector<core::ProfileRange>>().empty());

  // The engine computes the ranges the control hands it.
  control.SetProfileRanges(ranges);
  // The snapshot is taken from the finished flush, because the engine works on its own and an
  // earlier snapshot might not have the new range yet.
  const core::ChartSnapshotPtr snapshot = control.Engine()->FlushAsync().result();
  EXPECT_EQ(snapshot->Ranges().size(), 1u);
}

TEST(ChartControlStateTest, CandlesToFitHonoursTheFixedCountAndTheBound) {
  struct Case {
    int32_t Fixed;
    int32_t Max;
    int32_t Count;
    int32_t Expected;
  };
  // A fixed count above zero wins, so 5 of 900 gives 5. Otherwise the maximum caps the count: 900
  // becomes 300, while 120 stays. A maximum of zero or below means no cap, and 900 stays 900.
  const Case cases[] = {
      {0, 300, 120, 120}, {0, 300, 300, 300}, {0, 300, 900, 300},
      {0, 0, 900, 900},   {0, -5, 900, 900},  {5, 300, 900, 5},
  };
  FootprintChartControl control;
  for (const Case& c : cases) {
    control.SetFixedCandlesToFit(c.Fixed);
    control.SetMaxCandlesToFit(c.Max);
    EXPECT_EQ(control.CandlesToFit(c.Count), c.Expected)
        << c.Fixed << " " << c.Max << " " << c.Count;
  }
}

TEST(ChartControlStateTest, FixedCandlesToFitRefitsEveryFrame) {
  FootprintChartControl control;
  control.resize(700, 400);
  control.SetFixedCandlesToFit(5);
  control.Attach(test::EngineWithCandles(40));
  control.grab();
  ASSERT_TRUE(control.Layout().has_value());
  EXPECT_EQ(control.Layout()->VisibleCount(), 5);
  control.ResetView();
  // The restored zoom of 0.2 does not last: the next frame fits five candles again. EndIndex is
  // one past the last candle, so 40 with five visible means candles 35 to 39.
  control.RestoreZoom({0.2, 1, true});
  control.grab();
  EXPECT_EQ(control.Layout()->VisibleCount(), 5);
  EXPECT_EQ(control.Layout()->EndIndex, 40);
}

TEST(ChartControlStateTest, ZoomIsCapturedRestoredAndClamped) {
  FootprintChartControl control;
  control.RestoreZoom({7, 2.5, false});
  // The zoom is held between 0.01 and 3, so 7 becomes 3 and 0.0001 becomes 0.01, while the second
  // value, 2.5, passes unchanged.
  EXPECT_EQ(control.CaptureZoom(), (core::ChartZoomState{3, 2.5, false}));
  control.RestoreZoom({0.0001, 1, true});
  EXPECT_EQ(control.View().Zoom, 0.01);
  // NaN compares false with both bounds, so a plain clamp could let it through; it gives 1.2
  // instead.
  control.RestoreZoom({std::nan(""), 1, true});
  EXPECT_EQ(control.View().Zoom, 1.2);
}

TEST(ChartControlStateTest, AutoZoomTogglesAndResetViewKeepsTheDisplaySwitches) {
  FootprintChartControl control;
  QSignalSpy auto_zoom(&control, &FootprintChartControl::AutoZoomChanged);
  // Auto zoom is off at the start, and switching it off again is silent; the two signals expected
  // below come from the toggle and the later switch-off.
  control.DisableAutoZoom();
  EXPECT_EQ(auto_zoom.count(), 0);
  control.RestoreZoom({0.8, 3, false});
  control.ToggleAutoZoom();
  EXPECT_TRUE(control.View().AutoZoom);
  EXPECT_TRUE(control.View().AutoFit);
  control.DisableAutoZoom();
  ASSERT_EQ(auto_zoom.count(), 2);
  EXPECT_TRUE(auto_zoom[0][0].toBool());
  EXPECT_FALSE(auto_zoom[1][0].toBool());

  control.SetShowHud(false);
  control.SetNumbersMinZoom(0.7);
  control.RestoreZoom({0.8, 3, false});
  control.ResetView();
  // Built from the defaults plus the three values that must still be there after the reset.
  // Comparing whole views also checks that everything else is back at its default.
  core::ChartView expected;
  expected.Zoom = 0.8;
  expected.ShowHud = false;
  expected.NumbersMinZoom = 0.7;
  EXPECT_EQ(control.View(), expected);
}

TEST(ChartControlStateTest, ABurstOfLinkedCrosshairsIsAppliedOnceAfter50Ms) {
  FootprintChartControl control;
  RenderLoad::Take();
  for (int i = 0; i < 20; ++i)
    control.SetSyncedCrosshair(CrosshairPoint{test::FirstOpen, 5000.0 + i});
  control.SetSyncedCrosshair(std::nullopt);  // the burst ends where it began: nothing to apply
  QTest::qWait(120);
  test::LoadTotals totals;
  totals.Take();
  EXPECT_EQ(totals.Origin(FootprintChartControl::RepaintSyncedCrosshair), 0);

  control.SetSyncedCrosshair(CrosshairPoint{test::FirstOpen, 5001});
  control.SetSyncedCrosshair(CrosshairPoint{test::FirstOpen, 5002});
  ASSERT_TRUE(QTest::qWaitFor([&totals] {
    totals.Take();
    return totals.Origin(FootprintChartControl::RepaintSyncedCrosshair) > 0;
  }));
  // Leaves time for a second repaint to show up, so a count of one means that both points were
  // merged.
  QTest::qWait(80);
  totals.Take();
  EXPECT_EQ(totals.Origin(FootprintChartControl::RepaintSyncedCrosshair), 1);
}

TEST(ChartControlStateTest, PointerMovesPublishTheCrosshairTimeAndPrice) {
  FootprintChartControl control;
  control.resize(700, 400);
  control.Attach(test::EngineWithCandles(20));
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  control.grab();
  ASSERT_TRUE(control.Layout().has_value());
  QSignalSpy moved(&control, &FootprintChartControl::CrosshairMoved);
  const core::FootprintLayout layout = *control.Layout();
  // Two pixels inside the column of the last candle in view, whose index is EndIndex - 1. The
  // published time is that candle's open, not the exact time under the pointer: index 19 gives the
  // first open plus 1140 seconds.
  const int x = static_cast<int>(layout.ColumnLeft(layout.EndIndex - 1) + 2);
  QTest::mouseMove(&control, QPoint(x, 50));
  ASSERT_GE(moved.count(), 1);
  const auto point = moved.last()[0].value<std::optional<CrosshairPoint>>();
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->Time, test::FirstOpen + 60.0 * (layout.EndIndex - 1));

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&control, &leave);
  EXPECT_FALSE(moved.last()[0].value<std::optional<CrosshairPoint>>().has_value());
}

TEST(ChartControlStateTest, BarTimerSettingsOfEqualValueKeepTheFrameAndEachSecondIsANewOne) {
  FootprintChartControl control;
  control.SetTimerSettings(core::BarTimerSettings{});
  const auto first = control.TimerSettings();
  control.SetTimerSettings(core::BarTimerSettings{});
  EXPECT_EQ(control.TimerSettings(), first);
  core::BarTimerSettings red;
  red.TextColor = "#ffff0000";
  control.SetTimerSettings(red);
  EXPECT_NE(control.TimerSettings(), first);
  control.SetTimerSettings(std::nullopt);
  EXPECT_EQ(control.TimerSettings(), nullptr);

  FootprintFrame a;
  a.Inputs.BarTimer = std::make_shared<const core::BarTimerSettings>();
  a.TimerSecond = 100;
  FootprintFrame b = a;
  // The copy above shares the pointer of a, so a second object of equal value is needed to show
  // that frames compare the settings by value and not by address.
  b.Inputs.BarTimer = std::make_shared<const core::BarTimerSettings>();
  EXPECT_EQ(a, b);  // equal values in two objects
  b.TimerSecond = 101;
  EXPECT_FALSE(a == b) << "the countdown of another second";
  b.TimerSecond = 100;
  b.Inputs.BarTimer = std::make_shared<const core::BarTimerSettings>(red);
  EXPECT_FALSE(a == b);
  b.Inputs.BarTimer = nullptr;
  EXPECT_FALSE(a == b);
}

TEST(ChartControlStateTest, ALinkedCrosshairIsHiddenWhileThePointerIsOverThisChart) {
  FootprintChartControl control;
  control.resize(700, 400);
  control.Attach(test::EngineWithCandles(20));
  control.grab();
  ASSERT_TRUE(control.Layout().has_value());
  const core::FootprintLayout layout = *control.Layout();
  RenderLoad::Take();
  test::LoadTotals totals;
  control.SetSyncedCrosshair(
      CrosshairPoint{test::FirstOpen + 60.0 * (layout.EndIndex - 3), 5002.5});
  ASSERT_TRUE(QTest::qWaitFor([&totals] {
    totals.Take();
    return totals.Origin(FootprintChartControl::RepaintSyncedCrosshair) > 0;
  }));
  // Each step's frame against the one before: a frame equal to it is served from the cache.
  const QPointF over_axis(layout.AxisLeft + 10, 50);
  QMouseEvent move(QEvent::MouseMove, over_axis, control.mapToGlobal(over_axis), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QEvent leave(QEvent::Leave);
  struct Step {
    const char* name;
    QEvent* event;
    bool new_frame;
  };
  const Step steps[] = {
      {"linked crosshair shown", nullptr, true},
      {"unchanged", nullptr, false},
      {"pointer over the price axis hides it", &move, true},
      {"still over the axis", &move, false},
      {"pointer gone shows it again", &leave, true},
  };
  for (const Step& step : steps) {
    if (step.event) QCoreApplication::sendEvent(&control, step.event);
    RenderLoad::Take();
    control.grab();
    // LoadTotals adds up, so it is emptied at each step to count this one grab.
    totals = {};
    totals.Take();
    EXPECT_EQ(totals.Frames, 1) << step.name;
    EXPECT_EQ(totals.ReusedFrames, step.new_frame ? 0 : 1) << step.name;
  }
}

TEST(ChartControlStateTest, WithoutASnapshotToDrawThereIsNoLayout) {
  FootprintChartControl control;
  control.resize(700, 400);
  control.Attach(test::EngineWithCandles(20));
  control.grab();
  ASSERT_TRUE(control.Layout().has_value());
  control.Attach(nullptr);
  // The layout goes together with the engine, before a repaint, so it can't be used to place
  // things on candles that are gone.
  EXPECT_FALSE(control.Layout().has_value());
  control.grab();
  EXPECT_FALSE(control.Layout().has_value());
}

TEST(ChartControlStateTest, TradingStateIsCopiedAndNoneMeansFlat) {
  FootprintChartControl control;
  core::TradingSnapshot snapshot;
  snapshot.PositionQuantity = -2;
  snapshot.AveragePrice = 5001.25;
  snapshot.Orders = std::make_shared<const std::vector<core::Order>>(
      std::vector<core::Order>{{7, core::Side::Buy, core::OrderKind::Limit, 4999.5, 2}});
  control.SetTradingState(snapshot);
  EXPECT_EQ(control.PositionQuantity(), -2);
  EXPECT_EQ(control.AveragePrice(), 5001.25);
  // Compares pointers: the order list itself is shared with the snapshot, and its contents are not
  // copied.
  EXPECT_EQ(control.Orders(), snapshot.Orders);
  control.SetTradingState(std::nullopt);
  EXPECT_EQ(control.PositionQuantity(), 0);
  EXPECT_EQ(control.AveragePrice(), 0);
  // Without a trading state Orders still points to a list, an empty one, so it can be read here
  // without a null check.
  EXPECT_TRUE(control.Orders()->empty());
}

TEST(ChartControlStateTest, LosingTheFocusReleasesTheSpaceKey) {
  FootprintChartControl control;
  control.SetSpaceHeld(true);
  EXPECT_EQ(control.cursor().shape(), Qt::CrossCursor);
  QFocusEvent focus_out(QEvent::FocusOut);
  // Once the focus has gone, the key release is delivered elsewhere, so without this the space key
  // would stay held.
  QCoreApplication::sendEvent(&control, &focus_out);
  EXPECT_FALSE(control.SpaceHeld());
}

}  // namespace
}  // namespace vc::app
