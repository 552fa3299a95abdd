#include "VelmorinCharts.App/dialogs/HotkeyCaptureField.h"

#include <QKeyEvent>

#include "core/settings/KeyGestureText.h"

namespace vc::app {

HotkeyCaptureField::HotkeyCaptureField(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setFixedWidth(Width);
  setAlignment(Qt::AlignCenter);
  setPlaceholderText(QStringLiteral("sin atajo"));
  setContextMenuPolicy(Qt::NoContextMenu);
}

bool HotkeyCaptureField::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Claimed, so no shortcut or menu accelerator of any window takes the key first.
      event->accept();
      return true;
    case QEvent::KeyPress: {
      // Handled here rather than in keyPressEvent: QWidget::event would use Tab for focus
      // moves and the dialog would take Escape and Enter.
      const auto* key = static_cast<QKeyEvent*>(event);
      event->accept();
      const std::string sequence =
          core::KeyGestureText::From(key->key(), static_cast<int>(key->modifiers()));
      if (!sequence.empty()) emit Captured(sequence);
      return true;
    }
    case QEvent::KeyRelease:
      event->accept();
      return true;
    default:
      return QLineEdit::event(event);
  }
}

}  // namespace vc::app
