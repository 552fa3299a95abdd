#pragma once

#include <QButtonGroup>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

namespace vc::app {

// A tab control for the side panels whose tab buttons wrap to further lines on a narrow panel
// (a QTabBar scrolls them instead). Every tab's content sits below the strip's header line. The
// first tab added is the current one.
class PanelTabs : public QWidget {
  Q_OBJECT

 public:
  explicit PanelTabs(QWidget* parent = nullptr);

  // Adds a tab at the end; returns its index.
  int AddTab(const QString& title, QWidget* content);
  int Count() const { return pages_->count(); }
  int CurrentIndex() const { return pages_->currentIndex(); }
  void SetCurrentIndex(int index);
  QPushButton* TabButton(int index) const;
  QWidget* TabStrip() const { return strip_; }

 signals:
  void CurrentChanged(int index);

 private:
  QWidget* strip_;
  QStackedWidget* pages_;
  QButtonGroup buttons_;
};

}  // namespace vc::app
