#pragma once

#include <QFrame>
#include <QWidget>

namespace vc::app {

// A pop-up frame anchored to a button: it closes on any click outside it, like a menu.
QFrame* NewFlyout(QWidget* anchor, const QString& object_name);

// Shows the pop-up just below the anchor, moved up above it or to the left when it would
// leave the anchor's screen.
void ShowFlyoutBelow(QWidget* flyout, const QWidget* anchor);

}  // namespace vc::app
