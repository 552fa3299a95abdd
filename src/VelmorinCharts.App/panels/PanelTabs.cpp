/*
 * Ties a row of checkable buttons to a page stack through a shared index: a button's id in the
 * group is the index its page received. Clicks and outside calls both go through SetCurrentIndex,
 * which checks the button, switches the page and announces the change.
 */
#include "VelmorinCharts.App/panels/PanelTabs.h"

#include <QLayout>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/panels/PanelHeaderStyle.h"

namespace vc::app {

namespace {

QString TabButtonStyle() {
  return QStringLiteral(
      "QPushButton { background: transparent; border: none; padding: 5px 10px; color: "
      "#8b949e; }"
      "QPushButton:hover { color: #e6edf3; }"
      "QPushButton:checked { color: #ffffff; border-bottom: 2px solid #2f81f7; }");
}

}  // namespace

PanelTabs::PanelTabs(QWidget* parent)
    : QWidget(parent), strip_(PanelHeaderStyle::TabStrip()), pages_(new QStackedWidget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(strip_);
  layout->addWidget(PanelHeaderStyle::BelowTabStrip(pages_), 1);
  buttons_.setExclusive(true);
  connect(&buttons_, &QButtonGroup::idClicked, this, &PanelTabs::SetCurrentIndex);
}

int PanelTabs::AddTab(const QString& title, QWidget* content) {
  const int index = pages_->addWidget(content);
  auto* button = new QPushButton(title);
  button->setCheckable(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(TabButtonStyle());
  buttons_.addButton(button, index);
  strip_->layout()->addWidget(button);
  // The stack makes its first page current by itself, so that tab's button is checked here and
  // CurrentChanged is not emitted.
  if (index == pages_->currentIndex()) button->setChecked(true);
  return index;
}

void PanelTabs::SetCurrentIndex(int index) {
  if (index < 0 || index >= pages_->count()) return;
  // setChecked does not raise idClicked, so this cannot call back into the method.
  if (QAbstractButton* button = buttons_.button(index)) button->setChecked(true);
  if (index == pages_->currentIndex()) return;
  pages_->setCurrentIndex(index);
  emit CurrentChanged(index);
}

QPushButton* PanelTabs::TabButton(int index) const {
  // An unknown index gives null.
  return qobject_cast<QPushButton*>(buttons_.button(index));
}

}  // namespace vc::app
