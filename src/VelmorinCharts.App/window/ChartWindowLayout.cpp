/*
 * Covers a window's geometry from opening to saving: it logs where the window appeared, pulls it
 * back onto the available screens when needed, switches full screen, and captures everything a
 * later start needs to rebuild the window. The capture prefers remembered values over live ones
 * wherever the live ones describe a temporary state, such as a maximized window or an enlarged
 * chart.
 */
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <string>
#include <vector>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/WindowPlacement.h"
#include "core/util/AppLog.h"

namespace vc::app {
namespace {

// Window states are flags that can be combined, so the order decides: a window both maximized and
// full screen reads FullScreen.
std::string StateText(Qt::WindowStates state) {
  if (state.testFlag(Qt::WindowFullScreen)) return "FullScreen";
  if (state.testFlag(Qt::WindowMinimized)) return "Minimized";
  if (state.testFlag(Qt::WindowMaximized)) return "Maximized";
  return "Normal";
}

std::string Text(const QRect& area) {
  return std::to_string(area.x()) + ", " + std::to_string(area.y()) + ", " +
         std::to_string(area.width()) + ", " + std::to_string(area.height());
}

// QString::number drops trailing zeros, giving 1.25 where std::to_string would give 1.250000.
std::string ScaleText(double scale) { return QString::number(scale).toStdString(); }

// Wayland lets no client choose where its windows go: only their size can be corrected there.
bool CanPlaceWindows() {
  // Tested as a prefix because Qt also has platform names such as wayland-egl.
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

// The log line is written before any correction, so it records the geometry the window really
// opened with.
void ChartWindow::KeepOnScreen() {
  std::vector<ScreenArea> screens;
  std::string screens_text;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back({screen->availableGeometry(), screen->devicePixelRatio(), screen == primary});
    if (!screens_text.empty()) screens_text += "; ";
    screens_text +=
        Text(screen->availableGeometry()) + " x" + ScaleText(screen->devicePixelRatio());
  }
  core::AppLog::Info("Ventana al abrir: " + StateText(windowState()) + ", posicion " +
                     std::to_string(pos().x()) + ", " + std::to_string(pos().y()) + ", tamano " +
                     std::to_string(frameGeometry().width()) + "x" +
                     std::to_string(frameGeometry().height()) + ", cliente " +
                     std::to_string(width()) + "x" + std::to_string(height()) + ", escala " +
                     ScaleText(devicePixelRatioF()) + ", pantallas " + screens_text);
  // A maximized, minimized or full-screen window gets its geometry from the window system, so only
  // a normal one is corrected.
  if (windowState() != Qt::WindowNoState) return;
  // The app:: prefix is needed because the member function of the same name hides the free one. No
  // placement means the window can stay where it is.
  const std::optional<Placement> placement = app::KeepOnScreen(QRect(pos(), size()), screens);
  if (!placement) return;
  resize(placement->Size);
  if (CanPlaceWindows()) move(placement->Position);
}

void ChartWindow::ToggleFullScreen() {
  if (windowState().testFlag(Qt::WindowFullScreen)) {
    setWindowState(Qt::WindowNoState);
  } else {
    setWindowState(Qt::WindowFullScreen);
  }
}

// Reads the window without changing it, so it can be called in any window state.
core::WindowLayout ChartWindow::CaptureLayout() const {
  core::WindowLayout layout;
  layout.Symbol = instrument_->Symbol;
  layout.TimeframeCode = std::string(timeframe_->Code);
  // While maximized, minimized or full screen, pos() is not the place the user chose, so the last
  // normal position is stored.
  const QPoint position = windowState() == Qt::WindowNoState ? pos() : last_normal_position_;
  layout.X = position.x();
  layout.Y = position.y();
  // The lower bound keeps a collapsed window from being saved at an unusable size.
  layout.Width = std::max(MinCapturedSize, width());
  layout.Height = std::max(MinCapturedSize, height());
  layout.IsMaximized =
      windowState().testFlag(Qt::WindowMaximized) && !windowState().testFlag(Qt::WindowFullScreen);
  // Without a left panel what the window was opened with is written back unchanged, so saving
  // never loses it.
  if (left_chrome_) {
    // While Maximized() holds a value, its stored panel visibility is used here, and likewise its
    // splits below, in place of the live layout.
    layout.LeftPanelVisible = Maximized() ? Maximized()->LeftPanelVisible : left_chrome_->Wanted();
  } else {
    layout.LeftPanelVisible = layout_ ? layout_->LeftPanelVisible : true;
  }
  // Zooms carry no chart name; they are matched by position, so the order of AllCharts matters to
  // whoever restores them.
  for (const ChartControl* chart : AllCharts()) layout.ChartZooms.push_back(chart->CaptureZoom());
  if (left_chrome_) {
    // The user's width, also while the window is too narrow to give it.
    layout.LeftPanelWidth = std::max(0, left_chrome_->Width());
  } else {
    layout.LeftPanelWidth = layout_ ? layout_->LeftPanelWidth : 0;
  }
  layout.ChartsSplit = Maximized() ? Maximized()->ChartsSplit : chart_area_->ChartsSplit();
  layout.SideSplit = Maximized() ? Maximized()->SideSplit : chart_area_->SideSplit();
  layout.HistoryDays = history_days_;
  for (size_t i = 0; i < panes_.size(); ++i) {
    layout.SideHistoryDays.push_back(panes_[i]->HistoryDays());
  }
  for (size_t i = 0; i < panes_.size(); ++i) {
    const int index = static_cast<int>(i);
    // A pane whose timeframe was not chosen gets an empty string instead of being skipped. With
    // only pane 1 chosen, the list is an empty entry followed by its code, so indexes still match
    // the panes.
    layout.SideTimeframes.push_back(
        group_->IsSideTimeframeChosen(index)
            ? std::string(group_->SideTimeframe(index, *timeframe_).Code)
            : std::string());
  }
  layout.FootprintMode = footprint_mode_;
  layout.Style = style_;
  return layout;
}

}  // namespace vc::app
