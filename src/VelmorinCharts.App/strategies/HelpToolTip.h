#pragma once

#include <QFontMetrics>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vc::app {

// Shows a control's tooltip after a delay of its own, as a block of text wrapped to a width, in
// place of the application's tooltip of that control. The tooltip text stays the control's
// toolTip(), so it can change or be read like any other. Lives as a child of the control.
class HelpToolTip : public QObject {
  Q_OBJECT

 public:
  HelpToolTip(QWidget* control, int delay_ms, int width);

  const QTimer& Timer() const { return timer_; }
  int Width() const { return width_; }

  // The text broken into lines at spaces so that no line is wider than the width, unless a
  // single word is; the text's own line breaks are kept.
  static QString Wrapped(const QString& text, const QFontMetrics& metrics, int width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show();

  QPointer<QWidget> control_;
  QTimer timer_;
  int width_;
};

}  // namespace vc::app
