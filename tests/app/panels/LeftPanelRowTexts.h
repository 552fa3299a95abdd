#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace vc::test {

// The label texts of one row of a left-panel table (buttons' own labels left out), or its hint.
// Rows replaced by a refresh go first, so only the current ones are read.
inline QStringList LeftPanelRowTexts(QWidget* table, int row) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QLayoutItem* item = table->layout()->itemAt(row);
  if (item == nullptr) return {};
  if (auto* hint = qobject_cast<QLabel*>(item->widget())) return {hint->text()};
  QStringList texts;
  for (const QLabel* label : item->widget()->findChildren<QLabel*>()) {
    if (!qobject_cast<QPushButton*>(label->parentWidget())) texts << label->text();
  }
  return texts;
}

}  // namespace vc::test
