#pragma once

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>

#include "core/market/MacroEvent.h"

namespace vc::app {

// Explains one calendar event: when it is published, its forecast against the previous figure,
// what it means and, for events with a known direction, how a higher figure reads for stock
// indices. Enter or "Cerrar" closes it.
class MacroEventDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 600;

  MacroEventDialog(QWidget* owner, const core::MacroEvent& event);

  // Opens the dialog window-modal over the owner; it deletes itself once closed.
  static MacroEventDialog* Open(QWidget* owner, const core::MacroEvent& event);

  // The currency, the local time in the user's language and the impact.
  static QString SubtitleOf(const core::MacroEvent& event);

  const QColor& Accent() const { return accent_; }
  // The lines of the explanation section, top to bottom.
  const QList<QLabel*>& Lines() const { return lines_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  QColor accent_;
  QList<QLabel*> lines_;
  QPushButton* close_;
};

}  // namespace vc::app
