#include <QKeyEvent>

#include "VelmorinCharts.App/window/ChartWindow.h"

// The keys no child of the window took: fixed shortcuts first, then the user's hot keys.
namespace vc::app {

void ChartWindow::BuildKeyDispatch() {
  keys_ = std::make_unique<HotKeyDispatch>(
      *hotkeys_, HotKeyDispatch::Targets{
                     .HasLeftPanel = [this] { return left_chrome_ != nullptr; },
                     .ToggleLeftPanel = [this] { ToggleLeftPanel(); },
                     // Handled even when nobody listens.
                     .RequestNewWindow = [this] { emit NewWindowRequested(Symbol()); },
                     .ToggleFullScreen = [this] { ToggleFullScreen(); },
                     .MainTradingPanel = [this] { return MainTradingPanel(); },
                     .MainChart = [this] { return chart_; },
                 });
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
  event->setAccepted(keys_->OnKeyDown(*event, focusWidget()));
}

}  // namespace vc::app
