#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace vc::app {

// A text that reads as a link: link colour, underlined, hand cursor; a left click activates it.
class WebLink : public QLabel {
  Q_OBJECT

 public:
  explicit WebLink(const QString& text, QWidget* parent = nullptr);

 signals:
  void Activated();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace vc::app
