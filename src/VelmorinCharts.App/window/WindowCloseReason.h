#pragma once

namespace vc::app {

// Why a chart window is being closed. Qt carries no reason with a close, so the application sets
// it on the window right before each close it asks for; every other close is the user's.
enum class WindowCloseReason {
  // The user closed the window: its frame's close button or "Cerrar ventana".
  WindowClosing,
  // The application is ending without the user closing this window: an update about to install,
  // the end of the desktop session.
  ApplicationShutdown,
};

}  // namespace vc::app
