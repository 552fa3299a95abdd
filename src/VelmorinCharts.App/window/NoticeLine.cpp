/*
 * Shows a text under a new number and starts a timer that clears it only if that number is still
 * the latest: notice 1's timer leaves notice 2 alone.
 */
#include "VelmorinCharts.App/window/NoticeLine.h"

#include <QTimer>

namespace vc::app {

NoticeLine::NoticeLine(QWidget* parent) : QLabel(parent) {
  setStyleSheet(QStringLiteral("color: %1; padding: 2px 8px;").arg(QLatin1String(Colour)));
  setWordWrap(true);
}

void NoticeLine::Show(const QString& text, std::chrono::milliseconds duration) {
  setText(text);
  const uint64_t notice = ++shown_;
  QTimer::singleShot(duration, this, [this, notice] {
    if (shown_ == notice) clear();
  });
}

}  // namespace vc::app
