#pragma once

#include <QLabel>
#include <QString>
#include <chrono>
#include <cstdint>

namespace vc::app {

// The chart window's notice line: a short message that clears itself after a while. A newer
// notice replaces it, and the older notice's timer then leaves the newer one alone, even when
// both say the same. UI thread.
class NoticeLine : public QLabel {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds DefaultDuration = std::chrono::seconds(12);
  static constexpr auto Colour = "#f2cc60";

  explicit NoticeLine(QWidget* parent = nullptr);

  void Show(const QString& text, std::chrono::milliseconds duration = DefaultDuration);

 private:
  uint64_t shown_ = 0;  // notices shown so far; the timer of an older one finds it changed
};

}  // namespace vc::app
