/*
 * Joins a docked panel with a drag strip and a small tab. Pointer moves on the strip become a
 * width and go to SetWidth, which clamps it and caps the panel; a double press on the strip or a
 * press on the tab calls the toggle callback. The user's wish and the available room are kept as
 * separate flags, and Show combines them for panel, strip and tab.
 */
#include "VelmorinCharts.App/window/LeftPanelChrome.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace vc::app {

namespace {

constexpr auto kTabBackground = "#1b1f26";
constexpr auto kArrowGrey = "#9aa4b2";
constexpr auto kArrowHover = "#ffffff";
constexpr int kArrowFontSize = 18;

}  // namespace

LeftPanelHandle::LeftPanelHandle(QWidget* root, QWidget* panel, std::function<void()> toggle,
                                 std::function<void(int)> set_width, QWidget* parent)
    : QWidget(parent),
      root_(root),
      panel_(panel),
      toggle_(std::move(toggle)),
      set_width_(std::move(set_width)) {
  setFixedWidth(Width);
  setCursor(Qt::SizeHorCursor);
  setAttribute(Qt::WA_NoSystemBackground);
}

void LeftPanelHandle::mousePressEvent(QMouseEvent* event) {
  // Qt's implicit grab keeps the moves coming to the handle until the release.
  dragging_ = true;
  event->accept();
}

// Qt sends this in place of the second press, so dragging stays off and moves before the last
// release do not change the width.
void LeftPanelHandle::mouseDoubleClickEvent(QMouseEvent* event) {
  dragging_ = false;
  event->accept();
  if (toggle_) toggle_();
}

void LeftPanelHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !root_ || !panel_) return;
  // Root coordinates are used because the handle itself moves as the panel grows. With the panel's
  // left edge at 14 and the pointer at 464, the width is 450; with the pointer at 214 it is 200,
  // which SetWidth raises to 300.
  const int pointer = root_->mapFromGlobal(event->globalPosition().toPoint()).x();
  const int left = panel_->mapTo(root_, QPoint(0, 0)).x();
  if (set_width_) set_width_(pointer - left);
  event->accept();
}

void LeftPanelHandle::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  event->accept();
}

LeftPanelTab::LeftPanelTab(std::function<void()> toggle, QWidget* parent)
    : QFrame(parent), toggle_(std::move(toggle)) {
  setObjectName(QStringLiteral("LeftPanelTab"));
  setFixedSize(Width, Height);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("#LeftPanelTab { background: %1; border: none; "
                               "border-top-right-radius: 6px; border-bottom-right-radius: 6px; }")
                    .arg(QLatin1String(kTabBackground)));
  arrow_ = new QLabel(this);
  arrow_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(arrow_);
  Colour(kArrowGrey);
  ShowPanelState(true);
}

void LeftPanelTab::ShowPanelState(bool panel_visible) {
  arrow_->setText(panel_visible ? QStringLiteral("‹") : QStringLiteral("›"));
  setToolTip(panel_visible ? QStringLiteral("Ocultar el panel izquierdo (Z)")
                           : QStringLiteral("Mostrar el panel izquierdo (Z)"));
}

void LeftPanelTab::Colour(const char* colour) {
  arrow_->setStyleSheet(
      QStringLiteral("color: %1; font-size: %2px; font-weight: 700; background: transparent;")
          .arg(QLatin1String(colour))
          .arg(kArrowFontSize));
}

void LeftPanelTab::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (toggle_) toggle_();
}

void LeftPanelTab::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  Colour(kArrowHover);
}

void LeftPanelTab::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  Colour(kArrowGrey);
}

// The handle's callback captures this, so the chrome must keep its address and outlive any drag of
// the handle. The panel must not be null here.
LeftPanelChrome::LeftPanelChrome(QWidget* root, QWidget* panel, const std::function<void()>& toggle)
    : panel_(panel),
      handle_(new LeftPanelHandle(root, panel, toggle, [this](int width) { SetWidth(width); })),
      tab_(new LeftPanelTab(toggle)) {
  // The panel's own content may ask for more (its tables' natural width); they elide or scroll
  // instead. No minimum: the window hides the panel rather than hold the charts narrow for it.
  panel_->setMinimumWidth(1);
  SetWidth(MinWidth);
}

void LeftPanelChrome::SetVisible(bool visible) {
  wanted_ = visible;
  Show();
}

void LeftPanelChrome::SetRoom(bool room) {
  room_ = room;
  Show();
}

// Without room a wanted panel hides and the tab shows "›"; when room returns the panel shows
// again, because wanted_ was not changed.
void LeftPanelChrome::Show() {
  const bool shown = wanted_ && room_;
  if (panel_) panel_->setVisible(shown);
  if (handle_) handle_->setVisible(shown);
  if (tab_) tab_->ShowPanelState(shown);
}

void LeftPanelChrome::SetWidth(int width) {
  width_ = ClampWidth(width);
  // A maximum, not a fixed width, so the layout may give the panel less when the charts need the
  // space.
  if (panel_) panel_->setMaximumWidth(width_);
}

int LeftPanelChrome::ClampWidth(int width) { return std::clamp(width, MinWidth, MaxWidth); }

}  // namespace vc::app
