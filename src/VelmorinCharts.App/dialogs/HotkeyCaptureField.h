#pragma once

#include <QLineEdit>
#include <string>

namespace vc::app {

// A read-only box that takes the next key combination pressed in it. It sees every key first,
// Tab, Escape and Enter included, and lets none of them move the focus, close the dialog or
// reach anything else. A modifier held alone is taken too but reports nothing, so the user can
// hold Ctrl, Alt, Shift or the system key and then press the key.
class HotkeyCaptureField : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int Width = 170;

  explicit HotkeyCaptureField(QWidget* parent = nullptr);

 signals:
  // The canonical text of the combination pressed (KeyGestureText), never empty.
  void Captured(const std::string& sequence);

 protected:
  bool event(QEvent* event) override;
};

}  // namespace vc::app
